// Small WAV files for sound tests, written byte by byte: a steady tone (or a
// constant level) of a given length, and a file that only looks like a WAV.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

inline void putLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 16-bit PCM, mono. level is the amplitude 0..1; toneHz 0 gives a constant level.
inline void writeWav(const std::filesystem::path& path, double seconds, double level, double toneHz = 0,
                     int rate = 44100) {
    std::filesystem::create_directories(path.parent_path());
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    putLe(out, 36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, static_cast<uint32_t>(rate), 4);
    putLe(out, static_cast<uint32_t>(rate) * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out.write("data", 4);
    putLe(out, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double phase = 2 * 3.14159265358979 * toneHz * i / rate;
        const double v = toneHz > 0 ? level * std::sin(phase) : level;
        putLe(out, static_cast<uint32_t>(static_cast<int16_t>(std::lround(v * 32767))) & 0xFFFF, 2);
    }
}

// A RIFF/WAVE header followed by noise: no sound library can read it.
inline void writeGarbageWav(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF\x10\x00\x00\x00WAVEjunk", 16);
    for (int i = 0; i < 64; ++i) out.put(static_cast<char>(i * 37));
}

}  // namespace testsupport

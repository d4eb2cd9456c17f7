// libFuzzer target: the recording reader, on any bytes. Beyond not crashing,
// leaking or hanging, every answer must be one a player may be shown: a
// refusal is one short line with no control byte, and a recording read is
// one whose frames read back as written.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "kit/recording.h"

namespace rec = kit::recording;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    rec::Tape tape;
    std::string error;
    if (!rec::readTape(in, "fuzz.rec", tape, error)) {
        if (error.empty() || error.size() > 600) __builtin_trap();
        for (const char c : error) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
        }
        return 0;
    }
    if (tape.width < 1 || tape.width > rec::kMaxWindowSide || tape.height < 1 ||
        tape.height > rec::kMaxWindowSide || tape.frames.empty())
        __builtin_trap();
    std::string text = "orrery-drift recording 1\nseed " + std::to_string(tape.seed) + "\nwindow " +
                       std::to_string(tape.width) + " " + std::to_string(tape.height) +
                       (tape.fullscreen ? " fullscreen\n" : " windowed\n");
    for (const rec::Frame& frame : tape.frames) text += rec::formatFrame(frame) + "\n";
    std::istringstream again(text);
    rec::Tape reread;
    if (!rec::readTape(again, "again.rec", reread, error) || reread.frames.size() != tape.frames.size())
        __builtin_trap();
    for (size_t i = 0; i < tape.frames.size(); ++i) {
        if (rec::formatFrame(reread.frames[i]) != rec::formatFrame(tape.frames[i])) __builtin_trap();
    }
    return 0;
}

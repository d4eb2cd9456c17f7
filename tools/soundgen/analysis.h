// Measures a sound the way a player hears it: loudness (BS.1770, gated),
// where its power lies in frequency, its peak, its loop seam, and how much of
// its pitched energy falls on the notes of the key (A minor pentatonic).
#pragma once

#include <string>
#include <vector>

namespace soundcheck {

struct Figures {
    double seconds = 0;
    double lufs = -200;       // integrated loudness
    double peakDb = -200;     // sample peak, dBFS
    double below60 = 0;       // share of power below 60 Hz
    double below100 = 0;      // share of power below 100 Hz
    double above10k = 0;      // share of power above 10 kHz
    double inKey = 0;         // share of pitched energy on the key's notes (0 when nothing is pitched)
    double lowestHz = 0;      // lowest strong spectral peak (within 20 dB of the strongest)
    double lowPeakHz = 0;     // strongest spectral peak below 150 Hz, 0 when there is none
    double attackBright = 0;  // share of the first 100 ms's power above 500 Hz
    double seamStep = 0;      // loops: the step from the last frame to the first
    double seamAround = 0;    // loops: the largest step within 64 frames either side of the seam
};

// Samples in [-1, 1] at 44.1 kHz, mono.
Figures analyse(const std::vector<float>& samples, bool loop);

// Loudness of a mean square of K-weighted samples, in LUFS.
double lufsOf(double gatedPower);

// Cents from the nearest equal-tempered note (A4 = 440 Hz) and whether that
// note is one of A C D E G.
double centsOff(double hz);
bool inKey(double hz);

// Reads a mono 16-bit WAV as samples in [-1, 1]; false when it cannot.
bool readWav(const std::string& path, std::vector<float>& samples, int& rate);
bool writeWav(const std::string& path, const std::vector<float>& samples);

}  // namespace soundcheck

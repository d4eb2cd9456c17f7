// Loudness as a listener hears it (ITU-R BS.1770): K-weighting, a high shelf
// for the head's effect and a high-pass for what small speakers and ears
// barely pass, then the mean power of 400 ms blocks that clear an absolute
// gate of -70 LUFS and a relative one 10 LU under the level of those.
// Plain arithmetic only, so the generator can level its files with it and
// still write the same bytes everywhere.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace soundgen {

// One biquad section, direct form I, in double.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages at 44.1 kHz, from the standard's analogue
// prototypes (shelf: 1681.97 Hz, +4.0 dB; high-pass: 38.14 Hz).
inline Biquad kShelf() {
    return {1.5308412300503478, -2.6509799951547297, 1.169079079921587, -1.6636551132560204,
            0.7125954280732254};
}
inline Biquad kHighPass() { return {1.0, -2.0, 1.0, -1.989169673629796, 0.9891990357870393}; }

constexpr size_t kLoudnessBlock = 17640;  // 400 ms at 44.1 kHz
constexpr size_t kLoudnessStep = 4410;    // blocks overlap by 75 %

// The gated mean square of the K-weighted signal; loudness in LUFS is
// -0.691 + 10 log10 of it. A sound shorter than one block is measured whole,
// ungated. A loop is measured as it plays, the filters already ringing with
// the end of its previous pass.
template <typename Sample>
double gatedPower(const Sample* samples, size_t count, bool loop) {
    if (count == 0) return 0;
    Biquad shelf = kShelf(), highPass = kHighPass();
    if (loop)  // the filters settle within milliseconds: let them hear the loop's last half second
        for (size_t i = count - std::min(count, kLoudnessBlock + kLoudnessBlock / 4); i < count; ++i)
            highPass.run(shelf.run(static_cast<double>(samples[i])));
    // Mean squares of 100 ms steps; a block is four of them.
    const size_t stepLength = count < kLoudnessBlock ? count : kLoudnessStep;
    std::vector<double> steps;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double y = highPass.run(shelf.run(static_cast<double>(samples[i])));
        sum += y * y;
        if ((i + 1) % stepLength == 0) {
            steps.push_back(sum / static_cast<double>(stepLength));
            sum = 0;
        }
    }
    if (count < kLoudnessBlock) return steps.front();
    std::vector<double> blocks;
    for (size_t j = 0; j + 4 <= steps.size(); ++j)
        blocks.push_back(0.25 * (steps[j] + steps[j + 1] + steps[j + 2] + steps[j + 3]));
    auto gatedMean = [&](double threshold) {
        double sum = 0;
        size_t n = 0;
        for (const double z : blocks)
            if (z > threshold) {
                sum += z;
                ++n;
            }
        return n == 0 ? 0.0 : sum / static_cast<double>(n);
    };
    constexpr double kAbsoluteGate = 1.1724653045822981e-07;     // -70 LUFS as a mean square
    const double relativeGate = gatedMean(kAbsoluteGate) * 0.1;  // 10 LU down
    return gatedMean(relativeGate > kAbsoluteGate ? relativeGate : kAbsoluteGate);
}

}  // namespace soundgen

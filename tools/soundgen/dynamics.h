// Dynamics for the drum bus: a compressor that brings the hits' tails up
// under their attacks, and a look-ahead limiter that holds peaks under a
// ceiling without clipping them. A loop is processed as it plays: its last
// second goes through first, so that its start hears its own end.
#pragma once

#include "synth.h"

namespace soundgen {

// The loop with its own last second before it and its first 100 ms after
// it, handed to `process`; the loop part is kept. The dynamics here forget
// within a second and look ahead less than 100 ms, so the loop is processed
// as it sounds on every pass, its ends included.
template <typename Process>
void processAsLoop(Track& track, Process process) {
    const size_t n = track.size();
    const size_t before = std::min(n, static_cast<size_t>(kRate)),
                 after = std::min(n, static_cast<size_t>(kRate / 10));
    Track played(before + n + after);
    std::copy(track.end() - static_cast<long>(before), track.end(), played.begin());
    std::copy(track.begin(), track.end(), played.begin() + static_cast<long>(before));
    std::copy(track.begin(), track.begin() + static_cast<long>(after),
              played.begin() + static_cast<long>(before + n));
    process(played);
    std::copy(played.begin() + static_cast<long>(before), played.begin() + static_cast<long>(before + n),
              track.begin());
}

struct Compressor {
    float threshold = 0.25f;  // linear level where compression begins
    float ratio = 3;
    float attack = 0.004f;  // seconds
    float release = 0.09f;  // seconds
};

// Feed-forward, on a peak follower; the gain is worked out every 16 frames
// and eased between, which is inaudible and spares most of the logarithms.
inline void compress(Track& track, const Compressor& c) {
    const auto attackCoef = static_cast<float>(expOf(-1.0 / (c.attack * kRate)));
    const auto releaseCoef = static_cast<float>(expOf(-1.0 / (c.release * kRate)));
    const double slope = 1.0 / c.ratio - 1.0;
    float follower = 0, gain = 1, target = 1;
    for (size_t i = 0; i < track.size(); ++i) {
        const float level = std::fabs(track[i]);
        const float coef = level > follower ? attackCoef : releaseCoef;
        follower = level + coef * (follower - level);
        if (i % 16 == 0)
            target = follower > c.threshold
                         ? static_cast<float>(exp2Of(slope * log2Of(follower / c.threshold)))
                         : 1.0f;
        gain += 0.125f * (target - gain);
        track[i] *= gain;
    }
}

// Every frame's gain is the least that any frame in the next `ahead` frames
// needs, released slowly, then averaged over `ahead` frames: the gain is down
// in full by the time the peak arrives and never moves in a step.
inline void limit(Track& track, float ceiling, float releaseSeconds = 0.06f) {
    const size_t n = track.size();
    const size_t ahead = 64;  // 1.5 ms
    // What each frame needs, then the least of it over [i, i + ahead), in
    // blocks of `ahead` from both ends (van Herk's running minimum).
    std::vector<float> prefix(n), held(n);
    for (size_t i = 0; i < n; ++i) {
        const float level = std::fabs(track[i]);
        held[i] = level > ceiling ? ceiling / level : 1.0f;
    }
    for (size_t start = 0; start < n; start += ahead) {
        const size_t end = std::min(n, start + ahead);
        prefix[start] = held[start];
        for (size_t i = start + 1; i < end; ++i) prefix[i] = std::min(prefix[i - 1], held[i]);
        for (size_t i = end - 1; i > start; --i)
            held[i - 1] = std::min(held[i], held[i - 1]);  // suffix minima
    }
    for (size_t i = 0; i < n; ++i) held[i] = std::min(held[i], prefix[std::min(n - 1, i + ahead - 1)]);
    const auto releaseCoef = static_cast<float>(expOf(-1.0 / (releaseSeconds * kRate)));
    float gain = 1;
    for (size_t i = 0; i < n; ++i) {
        gain = std::min(held[i], 1 - releaseCoef * (1 - gain));
        held[i] = gain;
    }
    // Averaged over the `ahead` frames up to and including this one.
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += held[i];
        if (i >= ahead) sum -= held[i - ahead];
        track[i] *= static_cast<float>(sum / static_cast<double>(std::min(i + 1, ahead)));
    }
}

}  // namespace soundgen

// Building blocks of the sound set: a seeded random source, envelopes,
// band-limited oscillators, filters and an echo. Everything is plain
// arithmetic (see portable_math.h), so every build renders the same bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "portable_math.h"

namespace soundgen {

constexpr int kRate = 44100;             // frames per second
constexpr int kBeat = kRate * 60 / 140;  // 18900 frames: one beat at 140 BPM, exact
constexpr int kSixteenth = kBeat / 4;    // 4725 frames
constexpr int kBar = kBeat * 4;          // 75600 frames

using Track = std::vector<float>;

// splitmix64: small, fast and the same on every platform.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24); }  // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    bool chance(float p) { return uniform() < p; }
    float noise() { return uniform() * 2.0f - 1.0f; }
};

inline float midiHz(float note) { return static_cast<float>(440.0 * exp2Of((note - 69.0) / 12.0)); }

// Attack, hold at full level, then an exponential-looking release; t and all
// times in seconds. Zero at t = 0 and fading to nothing after the release.
inline float envelope(float t, float attack, float hold, float release) {
    if (t < 0) return 0;
    if (t < attack) {
        const float x = t / attack;
        return x * x * (3 - 2 * x);  // smooth start
    }
    t -= attack;
    if (t < hold) return 1;
    t -= hold;
    if (t >= release) return 0;
    const float x = 1 - t / release;
    return x * x * x;
}

// An exponential fall from 1 with time constant tau seconds, a frame a step;
// it stops at nothing rather than crawling through denormal numbers.
struct Decay {
    float value = 1, factor;
    explicit Decay(float tau) : factor(static_cast<float>(expOf(-1.0 / (tau * kRate)))) {}
    float next() {
        const float out = value;
        value = value > 1e-20f ? value * factor : 0.0f;
        return out;
    }
};

// Percussive, frame by frame: a short smooth attack, then a Decay.
struct Strike {
    int attackFrames, frame = 0;
    Decay decay;
    Strike(float attack, float tau)
        : attackFrames(std::max(1, static_cast<int>(attack * kRate))), decay(tau) {}
    float next() {
        if (frame >= attackFrames) return decay.next();
        const float x = static_cast<float>(frame++) / static_cast<float>(attackFrames);
        return x * x * (3 - 2 * x);
    }
};

// PolyBLEP residual for a naive discontinuity at phase 0 (phase in [0, 1)).
inline float polyBlep(float phase, float step) {
    if (phase < step) {
        const float x = phase / step;
        return x + x - x * x - 1;
    }
    if (phase > 1 - step) {
        const float x = (phase - 1) / step;
        return x * x + x + x + 1;
    }
    return 0;
}

struct Saw {
    float phase = 0;  // in turns
    float next(float hz) {
        const float step = hz / kRate;
        const float out = 2 * phase - 1 - polyBlep(phase, step);
        phase += step;
        if (phase >= 1) phase -= 1;
        return out;
    }
};

// A square wave: two saws half a turn apart.
struct Pulse {
    Saw a, b{0.5f};
    float next(float hz) { return a.next(hz) - b.next(hz); }
};

struct Sine {
    double phase = 0;  // in turns
    float next(float hz) {
        const auto out = static_cast<float>(sinTurns(phase));
        phase += static_cast<double>(hz) / kRate;
        if (phase >= 1) phase -= 1;
        return out;
    }
};

// Topology-preserving state-variable filter: low-, band- and high-pass outputs.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float low = 0, band = 0, high = 0;
    float lastCutoff = -1, g = 0;  // the tangent is costly: kept while the cutoff stays within 0.2%
    void run(float in, float cutoffHz, float resonance) {
        if (std::fabs(cutoffHz - lastCutoff) > 0.002f * cutoffHz) {
            lastCutoff = cutoffHz;
            g = static_cast<float>(tanTurns(0.5 * std::clamp(cutoffHz, 20.0f, 18000.0f) / kRate));
        }
        const float k = 2 - 2 * std::clamp(resonance, 0.0f, 0.95f);
        const float a1 = 1 / (1 + g * (g + k));
        const float v3 = in - ic2;
        const float v1 = a1 * ic1 + g * a1 * v3;
        const float v2 = ic2 + g * v1;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        band = v1;
        high = in - k * v1 - v2;
    }
};

// Mixes src into dst from frame at; frames beyond dst's end are dropped.
inline void mixInto(Track& dst, const Track& src, long at, float gain) {
    for (size_t i = 0; i < src.size(); ++i) {
        const long j = at + static_cast<long>(i);
        if (j >= 0 && j < static_cast<long>(dst.size())) dst[static_cast<size_t>(j)] += gain * src[i];
    }
}

// Folds everything past length back onto the start, so a loop's tails ring
// on into its next pass without a seam.
inline void foldLoop(Track& track, size_t length) {
    for (size_t i = length; i < track.size(); ++i) track[i % length] += track[i];
    track.resize(length);
}

// A feedback echo with a darkening repeat; wet mixed onto the dry signal.
inline void echo(Track& track, int delayFrames, float feedback, float wet) {
    std::vector<float> line(static_cast<size_t>(delayFrames), 0.0f);
    float damp = 0;
    size_t pos = 0;
    for (float& s : track) {
        const float delayed = line[pos];
        damp += 0.35f * (delayed - damp);
        line[pos] = s + feedback * damp;
        s += wet * delayed;
        if (++pos == line.size()) pos = 0;
    }
}

inline void fadeEdges(Track& track, float inSeconds, float outSeconds) {
    const size_t in = std::min(track.size(), static_cast<size_t>(inSeconds * kRate));
    const size_t out = std::min(track.size(), static_cast<size_t>(outSeconds * kRate));
    for (size_t i = 0; i < in; ++i) track[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i)
        track[track.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

// Brings a sound's last moments smoothly down to silence, so that cutting it
// off at its end makes no click.
inline void fadeTail(Track& track, float seconds) {
    const size_t n = std::min(track.size(), static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(n);
        track[track.size() - 1 - i] *= x * x * (3 - 2 * x);
    }
}

inline float peak(const Track& track) {
    float p = 0;
    for (const float s : track) p = std::max(p, std::fabs(s));
    return p;
}

}  // namespace soundgen

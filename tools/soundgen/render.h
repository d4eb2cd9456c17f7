// One finished sound of the set from its kind and number: composed, then
// brought to its kind's loudness as a listener hears it (K-weighted, gated),
// with drums pressed up against the peak limit by a look-ahead limiter and
// every other kind kept under it by its gain alone. No files, no threads:
// a caller writes the samples wherever it likes.
#pragma once

#include <vector>

#include "compose.h"
#include "loudness.h"
#include "sound_set.h"

namespace soundgen {

// Integrated loudness of each kind, LUFS. Beats are loud in their files
// because the game plays them at a tenth of the lead's volume (20 dB down):
// that puts a beat about 10 LU under a lead, heard without crowding it.
inline double targetLufs(Kind kind) {
    switch (kind) {
        case Kind::Beat:
            return -9.5;
        case Kind::Kick:
            return -12;
        case Kind::Hush:
            return -27;
        case Kind::Touch:
            return -25;
        case Kind::Bass:
        case Kind::Lead:
        case Kind::Calm:
        case Kind::Intro:
        case Kind::Explore:
            return -20;
    }
    return -20;
}

constexpr float kPeakLimit = 0.8709636f;  // -1.2 dBFS, a margin under -1 dBFS for rounding

inline Track compose(Kind kind, int number) {
    switch (kind) {
        case Kind::Intro:
            return intro();
        case Kind::Beat:
            return beatLoop(number);
        case Kind::Kick:
            return kickLoop(number);
        case Kind::Bass:
            return bassPhrase(number);
        case Kind::Lead:
            return leadPhrase(number);
        case Kind::Calm:
            return calmLead();
        case Kind::Explore:
            return exploreCue(number);
        case Kind::Hush:
            return hushCue(number == 2);
        case Kind::Touch:
            return touchCue();
    }
    return {};
}

// The gain that brings a sound's gated mean square to the kind's target.
inline float gainToTarget(const Track& track, Kind kind) {
    const double power = gatedPower(track.data(), track.size(), isLoop(kind));
    if (power <= 0) return 1;
    const double wanted = exp2Of((targetLufs(kind) + 0.691) * 0.3321928094887362);  // 10^(L/10)
    return static_cast<float>(std::sqrt(wanted / power));
}

inline void level(Track& track, Kind kind) {
    const float top = peak(track);
    if (top <= 0) return;
    if (!isLoop(kind)) {
        const float gain = std::min(gainToTarget(track, kind), kPeakLimit / top);
        for (float& s : track) s *= gain;
        return;
    }
    // The limiter takes a little loudness away, so aim again after it.
    const Track original = track;
    float gain = gainToTarget(track, kind);
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < track.size(); ++i) track[i] = gain * original[i];
        processAsLoop(track, [](Track& t) { limit(t, kPeakLimit); });
        if (pass < 2) gain *= gainToTarget(track, kind);
    }
}

inline Track renderSound(Kind kind, int number) {
    Track track = compose(kind, number);
    level(track, kind);
    return track;
}

// 16-bit samples, each rounded to the nearest step, halves away from zero.
inline std::vector<short> toPcm(const Track& track) {
    std::vector<short> pcm(track.size());
    for (size_t i = 0; i < track.size(); ++i) {
        const double x = static_cast<double>(std::clamp(track[i], -1.0f, 1.0f) * 32767.0f);
        pcm[i] = static_cast<short>(x < 0 ? x - 0.5 : x + 0.5);
    }
    return pcm;
}

}  // namespace soundgen

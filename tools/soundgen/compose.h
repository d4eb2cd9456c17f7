// The pieces of the sound set, each composed from its number: drum loops,
// kick loops, bass phrases, lead phrases, the galaxy's calm lead, the intro
// and the short cues. Every tonal part is in A minor pentatonic at 140 BPM.
#pragma once

#include <array>

#include "instruments.h"

namespace soundgen {

// A minor pentatonic: A C D E G. Degree 0 is the root at the given base note.
inline float scaleNote(int base, int degree) {
    static constexpr std::array<int, 5> steps{0, 3, 5, 7, 10};
    const int octave = degree >= 0 ? degree / 5 : -((4 - degree) / 5);
    const int index = degree - octave * 5;
    return static_cast<float>(base + 12 * octave + steps[static_cast<size_t>(index)]);
}

constexpr int kA1 = 33, kA2 = 45, kA3 = 57, kA4 = 69;

inline uint64_t seedOf(uint64_t kind, int number) {
    return kind * 1000003ull + static_cast<uint64_t>(number);
}

inline long stepAt(int bar, int step) {
    return static_cast<long>(bar) * kBar + static_cast<long>(step) * kSixteenth;
}

// ---- drums -------------------------------------------------------------------

enum class Groove { FourFloor, Broken, HalfTime, Driving, Dub };

inline bool kickOn(Groove groove, int step, Rng& rng) {
    switch (groove) {
        case Groove::FourFloor:
            return step % 4 == 0;
        case Groove::Broken:
            return step == 0 || step == 6 || step == 10 || (step == 3 && rng.chance(0.4f));
        case Groove::HalfTime:
            return step == 0 || step == 10 || (step == 7 && rng.chance(0.3f));
        case Groove::Driving:
            return step % 4 == 0 || (step == 14 && rng.chance(0.6f));
        case Groove::Dub:
            return step == 0 || step == 11;
    }
    return false;
}

// A drum loop of one, two or four bars: kick, snare, hats and a tom fill.
inline Track beatLoop(int n) {
    Rng rng(seedOf(1, n));
    const int bars = std::array<int, 5>{1, 2, 2, 4, 4}[static_cast<size_t>(rng.below(5))];
    const auto groove = static_cast<Groove>((n + rng.below(2)) % 5);
    const KickTone kickTone{rng.range(44, 52), rng.range(90, 130), rng.range(0.2f, 0.34f)};
    const float snareHz = rng.range(170, 215), snap = rng.range(0.08f, 0.15f);
    const float closed = rng.range(0.018f, 0.04f);
    const bool sixteenths = rng.chance(0.5f);
    const bool openOffbeats = groove == Groove::Driving || rng.chance(0.25f);
    const float hatLevel = rng.range(0.2f, 0.28f);

    const Track kickSound = kick(kickTone);
    Track mix(static_cast<size_t>(bars * kBar + kRate));
    uint64_t noiseSeed = seedOf(11, n);
    for (int bar = 0; bar < bars; ++bar) {
        const bool fillBar = bars > 1 && bar == bars - 1;
        for (int step = 0; step < 16; ++step) {
            const long at = stepAt(bar, step);
            if (kickOn(groove, step, rng)) mixInto(mix, kickSound, at, step == 0 ? 1.0f : 0.85f);
            const bool backbeat = groove == Groove::HalfTime ? step == 8 : (step == 4 || step == 12);
            if (backbeat)
                mixInto(mix, snare(snareHz, snap, 0.9f, ++noiseSeed), at, 1.0f);
            else if (step % 2 == 1 && rng.chance(0.12f))
                mixInto(mix, snare(snareHz, snap * 0.6f, 0.16f, ++noiseSeed), at, 1.0f);
            if (openOffbeats && step % 4 == 2) {
                mixInto(mix, hat(0.09f, hatLevel * 0.9f, ++noiseSeed), at, 1.0f);
            } else if (sixteenths || step % 2 == 0) {
                const float accent = step % 4 == 0 ? 1.0f : (step % 2 == 0 ? 0.75f : 0.45f);
                mixInto(mix, hat(closed, hatLevel * accent * rng.range(0.85f, 1.0f), ++noiseSeed), at, 1.0f);
            }
            if (fillBar && step >= 12 && rng.chance(0.5f)) {
                const int degree = std::array<int, 4>{7, 5, 3, 0}[static_cast<size_t>(step - 12)];
                mixInto(mix, tom(scaleNote(kA2, degree), 0.45f), at, 1.0f);
            }
        }
    }
    foldLoop(mix, static_cast<size_t>(bars * kBar));
    return mix;
}

// A loop of kicks only, one or two bars.
inline Track kickLoop(int k) {
    Rng rng(seedOf(2, k));
    const int bars = k % 2 == 0 ? 2 : 1;
    static constexpr std::array<Groove, 5> grooves{Groove::FourFloor, Groove::Broken, Groove::HalfTime,
                                                   Groove::Driving, Groove::Dub};
    const Groove groove = grooves[static_cast<size_t>((k - 1) % 5)];
    const KickTone tone{rng.range(45, 50), rng.range(100, 130), rng.range(0.25f, 0.35f)};
    const Track kickSound = kick(tone);
    Track mix(static_cast<size_t>(bars * kBar + kRate));
    for (int bar = 0; bar < bars; ++bar)
        for (int step = 0; step < 16; ++step)
            if (kickOn(groove, step, rng))
                mixInto(mix, kickSound, stepAt(bar, step), step % 4 == 0 ? 1.0f : 0.8f);
    foldLoop(mix, static_cast<size_t>(bars * kBar));
    return mix;
}

// ---- melody ------------------------------------------------------------------

struct Note {
    int start = 0;   // sixteenths from the phrase start
    int length = 1;  // sixteenths
    int degree = 0;  // scale degree
    float velocity = 1;
};

// Rhythms of one bar in sixteenths; a negative length is a rest.
inline const std::vector<std::vector<int>>& barRhythms() {
    static const std::vector<std::vector<int>> rhythms{
        {4, 4, 4, 4}, {6, 2, 4, 4}, {3, 3, 2, 4, 4}, {2, 2, 4, 2, 2, 4}, {8, 4, 4},     {4, 2, 2, 8},
        {6, 6, 4},    {4, 4, 8},    {3, 3, 3, 3, 4}, {2, 4, 2, 4, -4},   {-2, 2, 4, 8}, {4, -2, 2, 4, 4}};
    return rhythms;
}

// One bar of melody walking the scale from degree `from`, within [low, high].
inline std::vector<Note> melodyBar(Rng& rng, int bar, int& degree, int low, int high) {
    const auto& rhythms = barRhythms();
    const auto& rhythm = rhythms[static_cast<size_t>(rng.below(static_cast<int>(rhythms.size())))];
    std::vector<Note> notes;
    int at = bar * 16;
    for (const int length : rhythm) {
        if (length > 0) {
            static constexpr std::array<int, 7> moves{-2, -1, -1, 0, 1, 1, 2};
            degree = std::clamp(degree + moves[static_cast<size_t>(rng.below(7))], low, high);
            notes.push_back({at, length, degree, at % 4 == 0 ? 1.0f : 0.8f});
        }
        at += length > 0 ? length : -length;
    }
    return notes;
}

inline Track renderMelody(const std::vector<Note>& notes, LeadVoice voice, int base, float brightness,
                          size_t frames) {
    Track mix(frames);
    const float sixteenth = static_cast<float>(kSixteenth) / kRate;
    for (const Note& n : notes)
        mixInto(
            mix,
            leadNote(voice, scaleNote(base, n.degree), 0.9f * n.length * sixteenth, n.velocity, brightness),
            static_cast<long>(n.start) * kSixteenth, 0.5f);
    return mix;
}

// A lead phrase of four bars: a motif, its answer, a new idea, and a close on the root.
inline Track leadPhrase(int l) {
    Rng rng(seedOf(3, l));
    const auto voice = static_cast<LeadVoice>((l + rng.below(2)) % 3);
    const float brightness = rng.range(0.8f, 1.25f);
    int degree = 5 + rng.below(3);  // A4 to D5 to start
    std::vector<Note> notes = melodyBar(rng, 0, degree, 2, 11);
    // The answer repeats the motif's rhythm a step away, then turns.
    const int shift = rng.chance(0.5f) ? 1 : -1;
    const std::vector<Note> motif = notes;
    for (Note n : motif) {
        n.start += 16;
        n.degree = std::clamp(n.degree + shift, 2, 11);
        notes.push_back(n);
    }
    notes.back().degree = std::clamp(notes.back().degree + (rng.chance(0.5f) ? 1 : -1), 2, 11);
    degree = notes.back().degree;
    const auto third = melodyBar(rng, 2, degree, 2, 11);
    notes.insert(notes.end(), third.begin(), third.end());
    // Cadence: a short lead-in, then the root held to the end of the phrase.
    const int approach = degree > 5 ? 6 : 4;
    notes.push_back({48, 4, approach, 0.85f});
    notes.push_back({52, 4, rng.chance(0.5f) ? 7 : 4, 0.8f});
    notes.push_back({56, 8, 5, 0.95f});

    Track mix = renderMelody(notes, voice, kA3, brightness, static_cast<size_t>(4 * kBar + 1.3f * kRate));
    echo(mix, 3 * kSixteenth, 0.32f, 0.28f);
    fadeEdges(mix, 0.003f, 0.4f);
    return mix;
}

// A bass phrase of one or two bars, answering a companion joining.
inline Track bassPhrase(int b) {
    Rng rng(seedOf(4, b));
    const int bars = rng.chance(0.35f) ? 2 : 1;
    const BassTone tone{rng.range(300, 450), rng.range(600, 1200), rng.range(0.2f, 0.5f),
                        rng.range(0.4f, 0.7f)};
    static const std::vector<std::vector<int>> rhythms{{3, 3, 2, 4, 4}, {2, 2, 2, 2, 4, 4}, {4, 2, 2, 2, 6},
                                                       {6, 2, 8},       {3, 3, 4, 2, 4},    {2, 4, 2, 4, 4}};
    std::vector<Note> notes;
    int degree = 0;
    for (int bar = 0; bar < bars; ++bar) {
        const auto& rhythm = rhythms[static_cast<size_t>(rng.below(static_cast<int>(rhythms.size())))];
        int at = bar * 16;
        for (size_t i = 0; i < rhythm.size(); ++i) {
            const bool last = bar == bars - 1 && i + 1 == rhythm.size();
            if (at == 0)
                degree = 0;
            else if (last)
                degree = rng.chance(0.6f) ? 0 : 3;
            else
                degree = std::clamp(
                    degree + std::array<int, 6>{-2, -1, 1, 2, 3, 5}[static_cast<size_t>(rng.below(6))], -2,
                    7);
            notes.push_back({at, rhythm[i], degree, at % 4 == 0 ? 1.0f : 0.85f});
            at += rhythm[i];
        }
    }
    Track mix(static_cast<size_t>(bars * kBar + 0.4f * kRate));
    const float sixteenth = static_cast<float>(kSixteenth) / kRate;
    for (const Note& n : notes)
        mixInto(mix, bassNote(tone, scaleNote(kA1, n.degree), 0.85f * n.length * sixteenth, n.velocity),
                static_cast<long>(n.start) * kSixteenth, 0.5f);
    fadeEdges(mix, 0.003f, 0.15f);
    return mix;
}

// The galaxy's calm lead: long notes over a soft pad, eight bars.
inline Track calmLead() {
    const std::vector<Note> melody{{0, 12, 7, 0.9f},   {12, 4, 6, 0.7f},  {16, 16, 5, 0.8f},
                                   {32, 8, 4, 0.8f},   {40, 8, 3, 0.7f},  {48, 16, 4, 0.8f},
                                   {64, 12, 5, 0.85f}, {76, 4, 7, 0.7f},  {80, 16, 8, 0.85f},
                                   {96, 8, 7, 0.75f},  {104, 8, 6, 0.7f}, {112, 16, 5, 0.9f}};
    Track mix =
        renderMelody(melody, LeadVoice::SoftSaw, kA3, 0.55f, static_cast<size_t>(8 * kBar + 2.5f * kRate));
    const float bar = static_cast<float>(kBar) / kRate;
    for (int chord = 0; chord < 4; ++chord) {
        static constexpr std::array<std::array<int, 3>, 4> chords{
            {{0, 2, 4}, {1, 3, 5}, {2, 4, 5}, {0, 2, 4}}};
        for (const int d : chords[static_cast<size_t>(chord)])
            mixInto(mix, padNote(scaleNote(kA3, d), 2 * bar, 0.6f, 1.2f, 900), stepAt(chord * 2, 0), 0.12f);
    }
    echo(mix, kBeat, 0.35f, 0.3f);
    fadeEdges(mix, 0.01f, 1.0f);
    return mix;
}

// The intro: a pad swelling through four chords, a drone and a bell arpeggio.
inline Track intro() {
    const int bars = 9;
    Track mix(static_cast<size_t>(bars * kBar + 2 * kRate));
    const float bar = static_cast<float>(kBar) / kRate;
    // Am7, Cadd9, Dsus, Am7 held: all from the pentatonic.
    static constexpr std::array<std::array<int, 4>, 4> chords{
        {{0, 1, 3, 4}, {1, 3, 4, 7}, {2, 4, 5, 6}, {0, 1, 3, 4}}};
    static constexpr std::array<int, 4> chordBars{2, 2, 2, 3};
    int startBar = 0;
    for (size_t c = 0; c < chords.size(); ++c) {
        for (const int d : chords[c])
            mixInto(mix, padNote(scaleNote(kA3, d), static_cast<float>(chordBars[c]) * bar, 0.9f, 1.5f, 1400),
                    stepAt(startBar, 0), 0.16f);
        startBar += chordBars[c];
    }
    mixInto(mix, padNote(static_cast<float>(kA2), static_cast<float>(bars) * bar, 2.0f, 2.0f, 400), 0, 0.25f);
    Rng rng(seedOf(5, 1));
    for (int step = 32; step < bars * 16 - 8; step += 2) {
        const int degree = 5 + (step / 2) % 6 + (rng.chance(0.2f) ? 1 : 0);
        mixInto(mix, leadNote(LeadVoice::Bell, scaleNote(kA3, degree), 0.2f, rng.range(0.35f, 0.55f), 0.8f),
                static_cast<long>(step) * kSixteenth, 0.18f);
    }
    echo(mix, 3 * kSixteenth, 0.4f, 0.3f);
    fadeEdges(mix, 1.5f, 2.5f);
    return mix;
}

// Explore cues: a quick rising bell figure, each number its own shape.
inline Track exploreCue(int e) {
    static constexpr std::array<std::array<int, 5>, 4> figures{
        {{0, 2, 4, 5, 7}, {0, 1, 3, 5, 6}, {2, 4, 5, 7, 9}, {0, 3, 5, 6, 8}}};
    const auto& figure = figures[static_cast<size_t>((e - 1) % 4)];
    Track mix(static_cast<size_t>(1.4f * kRate));
    const float sixteenth = static_cast<float>(kSixteenth) / kRate;
    for (size_t i = 0; i < figure.size(); ++i) {
        const bool last = i + 1 == figure.size();
        mixInto(mix,
                leadNote(LeadVoice::Bell, scaleNote(kA4, figure[i]), last ? 0.5f : sixteenth,
                         last ? 1.0f : 0.8f, 1.3f),
                static_cast<long>(i) * kSixteenth / 2, 0.4f);
    }
    echo(mix, kSixteenth * 3 / 2, 0.3f, 0.25f);
    fadeEdges(mix, 0.002f, 0.2f);
    return mix;
}

// Hush cues: soft breaths, the second lower and darker.
inline Track hushCue(bool second) {
    Track mix = second ? breath(0.55f, 800, static_cast<float>(kA2 - 5), 0.5f, seedOf(6, 2))
                       : breath(0.4f, 1800, static_cast<float>(kA2), 0.3f, seedOf(6, 1));
    fadeEdges(mix, 0.003f, 0.05f);
    return mix;
}

// The touch cue: one soft mallet note.
inline Track touchCue() {
    Track mix(static_cast<size_t>(0.6f * kRate));
    mixInto(mix, leadNote(LeadVoice::Bell, scaleNote(kA4, 3), 0.12f, 0.8f, 0.6f), 0, 0.5f);
    fadeEdges(mix, 0.002f, 0.1f);
    return mix;
}

}  // namespace soundgen

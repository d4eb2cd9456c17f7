// The pieces of the sound set, each composed from its number: drum loops
// with a pitched layer, kick loops, bass chimes, sixteen-bar leads, the
// galaxy's calm lead, the intro and the short cues. Every tonal part is in
// A minor pentatonic at 140 BPM.
#pragma once

#include <array>
#include <map>
#include <set>
#include <tuple>

#include "dynamics.h"
#include "instruments.h"

namespace soundgen {

// A minor pentatonic: A C D E G. Degree 0 is the root at the given base note.
inline float scaleNote(int base, int degree) {
    static constexpr std::array<int, 5> steps{0, 3, 5, 7, 10};
    const int octave = degree >= 0 ? degree / 5 : -((4 - degree) / 5);
    const int index = degree - octave * 5;
    return static_cast<float>(base + 12 * octave + steps[static_cast<size_t>(index)]);
}

constexpr int kC2 = 36, kD2 = 38, kE2 = 40, kA2 = 45, kA3 = 57, kA4 = 69;

inline uint64_t seedOf(uint64_t kind, int number) {
    return kind * 1000003ull + static_cast<uint64_t>(number);
}

inline long stepAt(int bar, int step) {
    return static_cast<long>(bar) * kBar + static_cast<long>(step) * kSixteenth;
}

template <typename T, size_t N>
const T& pick(Rng& rng, const std::array<T, N>& choices) {
    return choices[static_cast<size_t>(rng.below(static_cast<int>(N)))];
}

// Rendered notes by what sets them apart (pitch, length, level): a figure
// that comes back is mixed in again rather than synthesised again. Every
// note starts its oscillators afresh, so a repeat is the same sound.
class NoteCache {
public:
    using Key = std::tuple<float, float, float>;
    template <typename Render>
    const Track& get(Key key, Render render) {
        auto found = notes_.find(key);
        if (found == notes_.end()) found = notes_.emplace(key, render()).first;
        return found->second;
    }

private:
    std::map<Key, Track> notes_;
};

struct Note {
    int start = 0;   // sixteenths from the phrase start
    int length = 1;  // sixteenths
    int degree = 0;  // scale degree
    float velocity = 1;
};

// Notes at the given base, each held for 90 % of its length, at half level.
inline Track renderNotes(const std::vector<Note>& notes, LeadVoice voice, int base, float brightness,
                         size_t frames) {
    Track mix(frames);
    const float sixteenth = static_cast<float>(kSixteenth) / kRate;
    NoteCache cache;
    for (const Note& n : notes) {
        const float pitch = scaleNote(base, n.degree), seconds = 0.9f * n.length * sixteenth;
        mixInto(mix,
                cache.get({pitch, seconds, n.velocity},
                          [&] { return leadNote(voice, pitch, seconds, n.velocity, brightness); }),
                static_cast<long>(n.start) * kSixteenth, 0.5f);
    }
    return mix;
}

// ---- harmony under the beats --------------------------------------------------

// Three-note chords of the key, as degrees above A3, with the bass's root.
struct Chord {
    std::array<int, 3> tones;
    int root;
};
constexpr Chord kAm{{0, 1, 3}, 0}, kC{{1, 3, 4}, 1}, kDsus{{2, 4, 5}, 2}, kEm{{3, 4, 7}, 3},
    kGsus{{4, 6, 7}, 4};

// A chord for every bar of a loop; each loop starts at home on A minor.
inline std::vector<Chord> progression(Rng& rng, int bars) {
    static constexpr std::array<std::array<Chord, 2>, 4> twos{
        {{kAm, kC}, {kAm, kDsus}, {kAm, kGsus}, {kAm, kEm}}};
    static constexpr std::array<std::array<Chord, 4>, 4> fours{
        {{kAm, kC, kDsus, kAm}, {kAm, kGsus, kC, kDsus}, {kAm, kEm, kC, kGsus}, {kAm, kDsus, kEm, kC}}};
    if (bars == 1) return {kAm};
    if (bars == 2) {
        const auto& p = pick(rng, twos);
        return {p.begin(), p.end()};
    }
    const auto& p = pick(rng, fours);
    return {p.begin(), p.end()};
}

enum class Layer { Bass, Arpeggio, Pad };

// The quiet pitched part of a beat: what still plays once an Area's lead
// has ended. Longer than the loop; the caller folds the tail onto the start.
inline Track pitchedLayer(Layer layer, Rng& rng, const std::vector<Chord>& chords, size_t frames) {
    Track mix(frames);
    const float sixteenth = static_cast<float>(kSixteenth) / kRate;
    const float barSeconds = static_cast<float>(kBar) / kRate;
    NoteCache cache;
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        const Chord& chord = chords[bar];
        const int b = static_cast<int>(bar);
        switch (layer) {
            case Layer::Bass: {
                static constexpr std::array<std::array<int, 6>, 3> patterns{
                    {{0, 3, 6, 8, 11, 14}, {0, 4, 6, 8, 10, 14}, {0, 3, 8, 10, 12, 14}}};
                const auto& pattern = patterns[static_cast<size_t>(b % 2 == 0 ? 0 : 1 + rng.below(2))];
                const BassTone tone{520, 700, 0.3f, 0.25f, 0.0f};
                for (size_t i = 0; i < pattern.size(); ++i) {
                    const int degree = i == 3 ? chord.root + 5 : chord.root;  // an octave jump mid-bar
                    const float pitch = scaleNote(kA2, degree), velocity = i == 0 ? 1.0f : 0.8f;
                    mixInto(mix,
                            cache.get({pitch, 0, velocity},
                                      [&] { return bassNote(tone, pitch, 1.6f * sixteenth, velocity); }),
                            stepAt(b, pattern[i]), 0.5f);
                }
                break;
            }
            case Layer::Arpeggio: {
                static constexpr std::array<int, 8> order{0, 1, 2, 3, 2, 1, 3, 4};
                for (int step = 0; step < 16; step += 2) {
                    const int k = order[static_cast<size_t>(step / 2)];
                    const int degree = chord.tones[static_cast<size_t>(k % 3)] + 5 * (k / 3);
                    const float pitch = scaleNote(kA3, degree), velocity = step % 8 == 0 ? 1.0f : 0.75f;
                    mixInto(mix,
                            cache.get({pitch, 0, velocity},
                                      [&] {
                                          return leadNote(LeadVoice::Pluck, pitch, 1.5f * sixteenth, velocity,
                                                          0.6f);
                                      }),
                            stepAt(b, step), 0.4f);
                }
                break;
            }
            case Layer::Pad:
                for (const int d : chord.tones) {
                    const float pitch = scaleNote(kA3, d);
                    mixInto(mix,
                            cache.get({pitch, 0, 0},
                                      [&] { return padNote(pitch, barSeconds - 0.1f, 0.12f, 0.5f, 1300); }),
                            stepAt(b, 0), 0.22f);
                }
                const float root = scaleNote(kA2, chord.root);
                mixInto(mix,
                        cache.get({root, 1, 0},
                                  [&] { return padNote(root, barSeconds - 0.1f, 0.05f, 0.3f, 600); }),
                        stepAt(b, 0), 0.2f);
                break;
        }
    }
    return mix;
}

// ---- drums ---------------------------------------------------------------------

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

// Glues the drums together: hits' tails come up under their attacks.
// then a soft saturation rounds off what still sticks out.
inline void drumBus(Track& loop) {
    processAsLoop(loop, [](Track& t) { compress(t, {0.18f, 3.5f, 0.005f, 0.08f}); });
    const float top = peak(loop);
    if (top <= 0) return;
    const double drive = 2.2, shape = tanhOf(drive);
    for (float& s : loop) s = static_cast<float>(tanhOf(drive * s / top) / shape);
}

// The kick lands on C, D or E, in the key under any lead and high enough
// for small speakers to carry its note.
inline KickTone kickTone(Rng& rng) {
    static constexpr std::array<int, 4> notes{kC2, kD2, kD2, kE2};
    return {static_cast<float>(pick(rng, notes)), rng.range(0.09f, 0.15f), rng.range(0.35f, 0.55f),
            rng.range(1.6f, 2.6f)};
}

// A drum loop of one, two or four bars: kick, snare, hats and a tom fill on
// a compressed bus, and a quiet bass line, arpeggio or pad on the key's chords.
inline Track beatLoop(int n) {
    Rng rng(seedOf(1, n));
    const int bars = std::array<int, 5>{1, 2, 2, 4, 4}[static_cast<size_t>(rng.below(5))];
    const auto groove = static_cast<Groove>((n + rng.below(2)) % 5);
    const KickTone tone = kickTone(rng);
    static constexpr std::array<int, 4> snareNotes{50, 52, 55, 57};  // D3 E3 G3 A3
    const auto snareNote = static_cast<float>(pick(rng, snareNotes));
    const float snap = rng.range(0.07f, 0.13f);
    const float closed = rng.range(0.02f, 0.04f), hatCentre = rng.range(3800, 5000);
    const bool sixteenths = rng.chance(0.5f);
    const bool openOffbeats = groove == Groove::Driving || rng.chance(0.25f);
    const float hatLevel = rng.range(0.45f, 0.55f);

    // One sound of each drum per loop, played at many levels, as a drum machine does.
    const Track kickSound = kick(tone);
    const Track snareSound = snare(snareNote, snap, 0.9f, seedOf(11, n));
    const Track ghostSound = snare(snareNote, snap * 0.6f, 0.2f, seedOf(12, n));
    const std::array<Track, 2> closedHats{hat(closed, hatCentre, hatLevel, seedOf(13, n)),
                                          hat(closed, hatCentre, hatLevel, seedOf(14, n))};
    const Track openHat = hat(0.09f, hatCentre, hatLevel * 0.9f, seedOf(15, n));
    const size_t length = static_cast<size_t>(bars) * kBar;
    Track drums(length + kRate);
    for (int bar = 0; bar < bars; ++bar) {
        const bool fillBar = bars > 1 && bar == bars - 1;
        for (int step = 0; step < 16; ++step) {
            const long at = stepAt(bar, step);
            if (kickOn(groove, step, rng)) mixInto(drums, kickSound, at, step == 0 ? 1.0f : 0.85f);
            const bool backbeat = groove == Groove::HalfTime ? step == 8 : (step == 4 || step == 12);
            if (backbeat)
                mixInto(drums, snareSound, at, 1.0f);
            else if (step % 2 == 1 && rng.chance(0.12f))
                mixInto(drums, ghostSound, at, 1.0f);
            if (openOffbeats && step % 4 == 2) {
                mixInto(drums, openHat, at, 1.0f);
            } else if (sixteenths || step % 2 == 0) {
                const float accent = step % 4 == 0 ? 1.0f : (step % 2 == 0 ? 0.75f : 0.45f);
                mixInto(drums, closedHats[static_cast<size_t>(step % 2)], at,
                        accent * rng.range(0.85f, 1.0f));
            }
            if (fillBar && step >= 12 && rng.chance(0.5f)) {
                const int degree = std::array<int, 4>{7, 5, 3, 0}[static_cast<size_t>(step - 12)];
                mixInto(drums, tom(scaleNote(kA2, degree), 0.45f), at, 1.0f);
            }
        }
    }
    foldLoop(drums, length);
    const float top = peak(drums);
    if (top > 0)
        for (float& s : drums) s /= top;
    drumBus(drums);

    const auto layer = static_cast<Layer>((n + rng.below(3)) % 3);
    Track harmony = pitchedLayer(layer, rng, progression(rng, bars), length + 2 * kRate);
    if (layer == Layer::Arpeggio) echo(harmony, 3 * kSixteenth, 0.3f, 0.3f);
    foldLoop(harmony, length);
    const float harmonyTop = peak(harmony);
    const float harmonyLevel = layer == Layer::Pad ? 0.3f : 0.35f;
    for (size_t i = 0; i < length; ++i) drums[i] += harmonyLevel * harmony[i] / harmonyTop;
    return drums;
}

// A loop of kicks only, one or two bars.
inline Track kickLoop(int k) {
    Rng rng(seedOf(2, k));
    const int bars = k % 2 == 0 ? 2 : 1;
    static constexpr std::array<Groove, 5> grooves{Groove::FourFloor, Groove::Broken, Groove::HalfTime,
                                                   Groove::Driving, Groove::Dub};
    const Groove groove = grooves[static_cast<size_t>((k - 1) % 5)];
    const Track kickSound = kick(kickTone(rng));
    const size_t length = static_cast<size_t>(bars) * kBar;
    Track mix(length + kRate);
    for (int bar = 0; bar < bars; ++bar)
        for (int step = 0; step < 16; ++step)
            if (kickOn(groove, step, rng))
                mixInto(mix, kickSound, stepAt(bar, step), step % 4 == 0 ? 1.0f : 0.8f);
    foldLoop(mix, length);
    drumBus(mix);
    return mix;
}

// ---- leads ---------------------------------------------------------------------

// Rhythms of one bar in sixteenths; a negative length is a rest.
using Rhythm = std::vector<int>;

// A motif opens on the downbeat; answers may breathe first; cadences end
// on a held note and a rest; a closing bar holds its last note to the end.
inline const std::vector<Rhythm>& motifRhythms() {
    static const std::vector<Rhythm> all{{4, 2, 2, 4, 4}, {3, 3, 2, 4, -4},   {2, 2, 4, 2, 2, 4},
                                         {6, 2, 4, 4},    {4, 4, 2, 2, 4},    {3, 3, 4, 2, -2, 2},
                                         {2, 4, 2, 4, 4}, {4, 2, 2, 2, 2, 4}, {6, 2, 2, 2, 4},
                                         {2, 2, 2, 2, 8}, {3, 1, 4, 4, 4},    {4, 3, 3, 2, 4}};
    return all;
}
inline const std::vector<Rhythm>& answerRhythms() {
    static const std::vector<Rhythm> all{{-2, 2, 4, 4, 4}, {4, 4, 8},    {-4, 4, 4, 4},    {2, 2, 4, 8},
                                         {8, 4, 4},        {4, 2, 2, 8}, {-2, 2, 2, 2, 8}, {6, 6, 4},
                                         {4, -2, 2, 8},    {3, 3, 2, 8}};
    return all;
}
inline const std::vector<Rhythm>& cadenceRhythms() {
    static const std::vector<Rhythm> all{{4, 4, 6, -2},  {2, 2, 4, 6, -2}, {4, 2, 2, 6, -2},
                                         {-4, 4, 6, -2}, {2, 4, 2, 6, -2}, {4, 8, -4},
                                         {3, 3, 6, -4},  {2, 2, 2, 6, -4}};
    return all;
}
inline const std::vector<Rhythm>& closingRhythms() {
    static const std::vector<Rhythm> all{{4, 4, 8},  {2, 2, 12},   {4, 12},
                                         {-4, 4, 8}, {2, 2, 4, 8}, {3, 3, 10}};
    return all;
}

inline const Rhythm& pickRhythm(Rng& rng, const std::vector<Rhythm>& rhythms) {
    return rhythms[static_cast<size_t>(rng.below(static_cast<int>(rhythms.size())))];
}

struct Range {
    int low, high;  // scale degrees
    int clamp(int degree) const { return std::clamp(degree, low, high); }
    // A move past an edge turns back from it, so the line does not stick there.
    int fold(int degree) const {
        if (degree > high) degree = 2 * high - degree;
        if (degree < low) degree = 2 * low - degree;
        return clamp(degree);
    }
};

inline float accentAt(int start) { return start % 16 == 0 ? 1.0f : (start % 4 == 0 ? 0.9f : 0.78f); }

// A bar of melody on `rhythm`, moving from `degree` by steps and leaps.
inline std::vector<Note> melodyBar(Rng& rng, const Rhythm& rhythm, int bar, int& degree, Range range,
                                   bool leaps) {
    static constexpr std::array<int, 7> steps{-2, -1, -1, 0, 1, 1, 2};
    static constexpr std::array<int, 8> withLeaps{-4, -3, -2, -1, 1, 2, 3, 4};
    std::vector<Note> notes;
    int at = bar * 16;
    for (const int length : rhythm) {
        if (length > 0) {
            degree = range.fold(degree + (leaps ? pick(rng, withLeaps) : pick(rng, steps)));
            notes.push_back({at, length, degree, accentAt(at)});
        }
        at += length > 0 ? length : -length;
    }
    return notes;
}

// A bar that comes to rest on `goal`: the note before it a step away, the
// ones before that drawing nearer from further off.
inline std::vector<Note> cadenceBar(Rng& rng, const Rhythm& rhythm, int bar, int goal, Range range) {
    static constexpr std::array<int, 4> lastStep{-1, 1, 1, 2};
    static constexpr std::array<int, 5> nearer{-2, -1, 1, 2, 3};
    static constexpr std::array<int, 5> further{-3, -2, 2, 3, 4};
    int notesBefore = -1;
    for (const int length : rhythm) notesBefore += length > 0 ? 1 : 0;
    std::vector<Note> notes;
    int at = bar * 16, index = 0;
    for (const int length : rhythm) {
        if (length > 0) {
            const int fromEnd = notesBefore - index;  // 0 for the goal itself
            int degree = goal;
            if (fromEnd == 1) degree = range.clamp(goal + pick(rng, lastStep));
            if (fromEnd == 2) degree = range.clamp(goal + pick(rng, nearer));
            if (fromEnd >= 3) degree = range.clamp(goal + pick(rng, further));
            notes.push_back({at, length, degree, fromEnd == 0 ? 0.95f : accentAt(at)});
            ++index;
        }
        at += length > 0 ? length : -length;
    }
    return notes;
}

// The notes moved on by whole bars and transposed, the transposition eased
// so that the figure keeps its shape inside the range where it can.
inline std::vector<Note> shifted(std::vector<Note> notes, int bars, int degrees, Range range) {
    if (!notes.empty()) {
        const auto [lowest, highest] = std::minmax_element(
            notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.degree < b.degree; });
        if (range.high - highest->degree >= range.low - lowest->degree)
            degrees = std::clamp(degrees, range.low - lowest->degree, range.high - highest->degree);
    }
    for (Note& n : notes) {
        n.start += 16 * bars;
        n.degree = range.clamp(n.degree + degrees);
    }
    return notes;
}

struct LeadScore {
    LeadVoice voice;
    float brightness;
    std::vector<Note> notes;  // degrees above A4, sixteen bars
};

// One lead in four sections of four bars, A A' B A'': a motif with its answer
// and sequence, closing half-way on E or G; the same again, closing on A;
// a contrasting section an octave from where the first two sat, closing
// half-way on E; the motif once more, closing on A for good.
inline LeadScore composeLead(Rng& rng, int l) {
    LeadScore score{static_cast<LeadVoice>((l + rng.below(2)) % kLeadVoices), rng.range(0.8f, 1.25f), {}};
    auto& notes = score.notes;
    auto add = [&notes](const std::vector<Note>& more) {
        notes.insert(notes.end(), more.begin(), more.end());
    };
    const Range home{-3, 5};  // D4 to A5

    int degree = rng.below(4) - 1;
    const std::vector<Note> motif = melodyBar(rng, pickRhythm(rng, motifRhythms()), 0, degree, home, true);
    const std::vector<Note> answer = melodyBar(rng, pickRhythm(rng, answerRhythms()), 1, degree, home, false);
    const int sequenceStep = pick(rng, std::array<int, 3>{-2, 1, 2});
    const std::vector<Note> sequence = shifted(motif, 2, sequenceStep, home);
    add(motif);
    add(answer);
    add(sequence);
    // Draws that feed one call are made one per statement: the order in which
    // a compiler evaluates a call's arguments is its own.
    const int halfway = rng.chance(0.5f) ? 3 : -1;  // E5 or G4
    add(cadenceBar(rng, pickRhythm(rng, cadenceRhythms()), 3, halfway, home));

    // A': the motif and answer again, the answer's end bent, the sequence moved.
    add(shifted(motif, 4, 0, home));
    std::vector<Note> bent = shifted(answer, 4, 0, home);
    bent.back().degree = home.clamp(bent.back().degree + (rng.chance(0.5f) ? 1 : -1));
    add(bent);
    add(shifted(motif, 6, -sequenceStep, home));
    add(cadenceBar(rng, pickRhythm(rng, cadenceRhythms()), 7, 0, home));  // A4

    // B: new material around a centre, then moved a step, then a half close;
    // all of it set an octave above or below the first half's middle.
    int sum = 0;
    for (const Note& n : notes) sum += n.degree;
    const int middle = sum / static_cast<int>(notes.size());
    const int centre = middle <= 1 ? middle + 5 : middle - 5;
    const Range away{centre - 4, centre + 4};
    degree = centre;
    const std::vector<Note> contrast =
        melodyBar(rng, pickRhythm(rng, answerRhythms()), 8, degree, away, false);
    add(contrast);
    add(melodyBar(rng, pickRhythm(rng, motifRhythms()), 9, degree, away, true));
    add(shifted(contrast, 2, pick(rng, std::array<int, 3>{-1, 1, 2}), away));
    const int halfClose =
        centre - ((centre - 3) % 5 + 5) % 5 + (rng.chance(0.5f) ? 0 : 5);  // an E near the centre
    add(cadenceBar(rng, pickRhythm(rng, cadenceRhythms()), 11, away.clamp(halfClose), away));

    // A'': the motif returns, the answer a step higher, a climb, and home.
    add(shifted(motif, 12, 0, home));
    add(shifted(answer, 12, 1, home));
    degree = 3;
    add(melodyBar(rng, pickRhythm(rng, motifRhythms()), 14, degree, home, true));
    const int ending = rng.chance(0.5f) ? 0 : 5;  // A4 or A5
    add(cadenceBar(rng, pickRhythm(rng, closingRhythms()), 15, ending, home));
    return score;
}

// The notes of one bar, as the bar's own rhythm and pitches.
inline std::vector<int> barSignature(const std::vector<Note>& notes, int bar) {
    std::vector<int> signature;
    for (const Note& n : notes)
        if (n.start / 16 == bar) {
            signature.push_back(n.start % 16);
            signature.push_back(n.length);
            signature.push_back(n.degree);
        }
    return signature;
}

constexpr int kLeads = 49;
constexpr int kLeadBars = 16;

// Every lead's score, composed in number order: a lead that would repeat a
// bar an earlier lead has is composed again from the next seed, so no two
// leads share a bar.
inline const std::vector<LeadScore>& leadScores() {
    static const std::vector<LeadScore> scores = [] {
        std::vector<LeadScore> all;
        std::set<std::vector<int>> taken;
        for (int l = 1; l <= kLeads; ++l) {
            for (uint64_t attempt = 0;; ++attempt) {
                Rng rng(seedOf(3, l) + 7919 * attempt);
                LeadScore score = composeLead(rng, l);
                std::set<std::vector<int>> bars;
                for (int bar = 0; bar < kLeadBars; ++bar) bars.insert(barSignature(score.notes, bar));
                bool fresh = true;
                for (const auto& bar : bars) fresh = fresh && taken.count(bar) == 0;
                if (!fresh) continue;
                taken.insert(bars.begin(), bars.end());
                all.push_back(score);
                break;
            }
        }
        return all;
    }();
    return scores;
}

inline Track leadPhrase(int l) {
    const LeadScore& score = leadScores()[static_cast<size_t>(l - 1)];
    Track mix = renderNotes(score.notes, score.voice, kA4, score.brightness,
                            static_cast<size_t>(kLeadBars * kBar + 1.3f * kRate));
    echo(mix, 3 * kSixteenth, 0.3f, 0.25f);
    fadeEdges(mix, 0.003f, 0.4f);
    return mix;
}

// ---- chimes --------------------------------------------------------------------

// A bass phrase of one or two bars, answering a companion joining: a bell
// struck on every note over a filtered bass, from D2 (73 Hz) up.
inline Track bassPhrase(int b) {
    Rng rng(seedOf(4, b));
    const int bars = rng.chance(0.35f) ? 2 : 1;
    const BassTone tone{rng.range(350, 550), rng.range(1500, 2600), rng.range(0.2f, 0.45f),
                        rng.range(0.25f, 0.45f), rng.range(0.4f, 0.55f)};
    static const std::vector<Rhythm> rhythms{{3, 3, 2, 4, 4}, {2, 2, 2, 2, 4, 4}, {4, 2, 2, 2, 6},
                                             {6, 2, 8},       {3, 3, 4, 2, 4},    {2, 4, 2, 4, 4}};
    std::vector<Note> notes;
    int degree = 0;
    for (int bar = 0; bar < bars; ++bar) {
        const Rhythm& rhythm = pickRhythm(rng, rhythms);
        int at = bar * 16;
        for (size_t i = 0; i < rhythm.size(); ++i) {
            const bool last = bar == bars - 1 && i + 1 == rhythm.size();
            if (at == 0)
                degree = 0;
            else if (last)
                degree = rng.chance(0.6f) ? 0 : 3;
            else
                degree = std::clamp(degree + pick(rng, std::array<int, 6>{-2, -1, 1, 2, 3, 5}), -2, 7);
            notes.push_back({at, rhythm[i], degree, at % 4 == 0 ? 1.0f : 0.85f});
            at += rhythm[i];
        }
    }
    Track mix(static_cast<size_t>(bars * kBar + 0.6f * kRate));
    const float sixteenth = static_cast<float>(kSixteenth) / kRate;
    NoteCache cache;
    for (const Note& n : notes) {
        const float pitch = scaleNote(kA2, n.degree), seconds = 0.85f * n.length * sixteenth;
        mixInto(mix,
                cache.get({pitch, seconds, n.velocity},
                          [&] { return bassNote(tone, pitch, seconds, n.velocity); }),
                static_cast<long>(n.start) * kSixteenth, 0.5f);
    }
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
        renderNotes(melody, LeadVoice::SoftSaw, kA3, 0.55f, static_cast<size_t>(8 * kBar + 2.5f * kRate));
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

// The sound set as a player hears it. First the measuring tool against
// signals whose answers are known, then the generated set against what the
// music must do in the game: beats heard at their volume and tuned to the
// key, leads long and shaped, chimes that speakers can play, every kind at
// one loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "analysis.h"
#include "compose.h"
#include "kit/kit.h"
#include "loudness.h"
#include "sound_set.h"

namespace {

using soundcheck::Figures;

constexpr double kRate = 44100;
constexpr double kBarSeconds = 75600 / kRate;

std::vector<float> tone(double hz, double dbfs, double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    const double amplitude = std::pow(10.0, dbfs / 20);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(amplitude *
                                    std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    return out;
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SoundCheck, LoudnessFollowsTheStandardsReferencesAndGates) {
    struct Case {
        const char* what;
        std::vector<float> samples;
        double lufs;
    };
    const std::vector<Case> cases{
        {"a full-scale 997 Hz tone reads -3.01", tone(997, 0, 5), -3.01},
        {"20 dB down reads 20 LU down", tone(997, -20, 5), -23.01},
        // The three blocks that straddle the change hold 3/4, 1/2 and 1/4 of
        // the tone and count beside the 47 that hold all of it: 0.13 LU down.
        {"silence after it is gated out", joined(tone(997, -20, 5), std::vector<float>(5 * 44100, 0.0f)),
         -23.14},
        {"a part 25 LU down is gated out", joined(tone(997, -20, 5), tone(997, -45, 5)), -23.14},
        {"a part 6 LU down counts", joined(tone(997, -20, 5), tone(997, -26, 5)), -25.05},
        // The weighting's high-pass takes 5.6 dB off 40 Hz; its shelf adds 3.9 dB at 4 kHz.
        {"deep bass counts for less", tone(40, -20, 5), -29.26},
        {"presence counts for more", tone(4000, -20, 5), -19.73},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double measured =
            soundcheck::lufsOf(soundgen::gatedPower(c.samples.data(), c.samples.size(), false));
        EXPECT_NEAR(measured, c.lufs, 0.1) << measured;
    }
}

TEST(SoundCheck, SpectrumSharesPitchesAndSeams) {
    const Figures low = soundcheck::analyse(tone(45, -6, 3), false);
    EXPECT_GT(low.below60, 0.99);
    EXPECT_NEAR(low.lowestHz, 45, 0.5);
    const Figures middle = soundcheck::analyse(tone(80, -6, 3), false);
    EXPECT_LT(middle.below60, 0.01);
    EXPECT_GT(middle.below100, 0.99);

    EXPECT_GT(soundcheck::analyse(tone(440, -6, 3), false).inKey, 0.99) << "A";
    EXPECT_GT(soundcheck::analyse(tone(261.63, -6, 3), false).inKey, 0.99) << "C";
    EXPECT_LT(soundcheck::analyse(tone(466.16, -6, 3), false).inKey, 0.01) << "B flat";
    EXPECT_LT(soundcheck::analyse(tone(452.9, -6, 3), false).inKey, 0.01) << "A, half a semitone sharp";
    EXPECT_GT(soundcheck::analyse(tone(3000, -6, 0.5), false).attackBright, 0.99);
    EXPECT_LT(soundcheck::analyse(tone(110, -6, 0.5), false).attackBright, 0.05);

    // A whole number of cycles wraps smoothly; a cut mid-cycle does not.
    const Figures whole = soundcheck::analyse(tone(441, -6, 1), true);
    EXPECT_LE(whole.seamStep, whole.seamAround * 1.01);
    std::vector<float> cut = tone(441, -6, 1);
    cut.resize(cut.size() - 25);
    const Figures broken = soundcheck::analyse(cut, true);
    EXPECT_GT(broken.seamStep, 2 * broken.seamAround);
}

// ---- the generated set -------------------------------------------------------------

struct Measured {
    std::string name;
    soundgen::Kind kind;
    Figures figures;
};

const std::vector<Measured>& generatedSet() {
    static const std::vector<Measured> all = [] {
        std::vector<Measured> measured;
        for (const soundgen::Family& family : soundgen::families())
            for (const int n : soundgen::numbers(family)) {
                const std::string name = soundgen::fileName(family, n);
                std::vector<float> samples;
                int rate = 0;
                if (!soundcheck::readWav(kit::dataPath("sounds/" + name), samples, rate)) {
                    ADD_FAILURE() << "cannot read " << name;
                    continue;
                }
                measured.push_back(
                    {name, family.kind, soundcheck::analyse(samples, soundgen::isLoop(family.kind))});
            }
        return measured;
    }();
    return all;
}

std::vector<Measured> ofKind(soundgen::Kind kind) {
    std::vector<Measured> out;
    for (const Measured& m : generatedSet())
        if (m.kind == kind) out.push_back(m);
    return out;
}

double medianLeadLufs() {
    std::vector<double> levels;
    for (const Measured& m : ofKind(soundgen::Kind::Lead)) levels.push_back(m.figures.lufs);
    std::sort(levels.begin(), levels.end());
    return levels.empty() ? 0 : levels[levels.size() / 2];
}

TEST(SoundSet, BeatsAreHeardAtTheGamesVolumeAndSitInTheKey) {
    const double leadLufs = medianLeadLufs();
    const auto beats = ofKind(soundgen::Kind::Beat);
    ASSERT_EQ(beats.size(), 63u);
    for (const Measured& m : beats) {
        SCOPED_TRACE(m.name);
        const Figures& f = m.figures;
        const double inGame = f.lufs + 20 * std::log10(0.1);  // the game plays beats at 0.1, leads at 1.0
        EXPECT_LE(leadLufs - inGame, 12.0) << "LU under the median lead";
        EXPECT_LE(f.below60, 0.30);
        EXPECT_LE(f.above10k, 0.02) << "cymbals in the presence range, not hiss";
        EXPECT_GE(f.inKey, 0.8) << "tuned drums and a pitched layer";
        // The strongest low partial, the kick's note or the bass line's, is a note of the key.
        EXPECT_TRUE(soundcheck::inKey(f.lowPeakHz)) << f.lowPeakHz << " Hz";
        EXPECT_LE(std::abs(soundcheck::centsOff(f.lowPeakHz)), 30) << f.lowPeakHz << " Hz";
        EXPECT_GE(f.peakDb, -2.0) << "the drum bus uses its headroom";
    }
    for (const Measured& m : ofKind(soundgen::Kind::Kick)) {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(soundcheck::inKey(m.figures.lowPeakHz)) << m.figures.lowPeakHz << " Hz";
        EXPECT_LE(std::abs(soundcheck::centsOff(m.figures.lowPeakHz)), 30) << m.figures.lowPeakHz << " Hz";
    }
}

TEST(SoundSet, ChimesAreHeardOnSmallSpeakers) {
    const auto chimes = ofKind(soundgen::Kind::Bass);
    ASSERT_EQ(chimes.size(), 52u);
    for (const Measured& m : chimes) {
        SCOPED_TRACE(m.name);
        const Figures& f = m.figures;
        EXPECT_GE(f.lowestHz, 55 * std::pow(2.0, -0.5 / 12)) << "no note below A1";
        EXPECT_LE(f.below100, 0.5);
        EXPECT_GE(f.attackBright, 0.10) << "a bright attack";
        EXPECT_GE(f.inKey, 0.9);
    }
}

TEST(SoundSet, LeadsLastSixteenBarsInTheKey) {
    const auto leads = ofKind(soundgen::Kind::Lead);
    ASSERT_EQ(leads.size(), 49u);
    for (const Measured& m : leads) {
        SCOPED_TRACE(m.name);
        EXPECT_GE(m.figures.seconds, 16 * kBarSeconds);
        EXPECT_LE(m.figures.seconds, 16 * kBarSeconds + 2);
        EXPECT_GE(m.figures.inKey, 0.9);
    }
}

TEST(SoundSet, EveryKindIsLevelledByLoudness) {
    // Drums are pressed against the peak limit, which costs them a little
    // precision; everything else is levelled by its gain alone.
    for (const soundgen::Kind kind : {soundgen::Kind::Beat, soundgen::Kind::Kick, soundgen::Kind::Bass,
                                      soundgen::Kind::Lead, soundgen::Kind::Explore, soundgen::Kind::Hush}) {
        SCOPED_TRACE(soundgen::kindName(kind));
        double quietest = 0, loudest = -200;
        for (const Measured& m : ofKind(kind)) {
            quietest = std::min(quietest, m.figures.lufs);
            loudest = std::max(loudest, m.figures.lufs);
        }
        EXPECT_LE(loudest - quietest, soundgen::isLoop(kind) ? 1.5 : 0.3);
    }
    // The music and the cues that sound over it sit at one level.
    const double leadLufs = medianLeadLufs();
    for (const Measured& m : generatedSet()) {
        const soundgen::Kind kind = m.kind;
        const bool music = kind == soundgen::Kind::Bass || kind == soundgen::Kind::Lead ||
                           kind == soundgen::Kind::Calm || kind == soundgen::Kind::Intro ||
                           kind == soundgen::Kind::Explore;
        if (music) {
            EXPECT_NEAR(m.figures.lufs, leadLufs, 0.5) << m.name;
        }
    }
}

// ---- the leads' scores ----------------------------------------------------------------

// Degree 0 is A4; degrees that are a multiple of five are A.
bool isA(int degree) { return ((degree % 5) + 5) % 5 == 0; }

std::vector<soundgen::Note> barOf(const soundgen::LeadScore& score, int bar) {
    std::vector<soundgen::Note> notes;
    for (const soundgen::Note& n : score.notes)
        if (n.start / 16 == bar) notes.push_back(n);
    return notes;
}

TEST(LeadScores, FourPhrasesWithRestsRegistersAndCadencesAndNoSharedBar) {
    const auto& scores = soundgen::leadScores();
    ASSERT_EQ(scores.size(), 49u);
    std::set<std::vector<int>> seen;
    std::set<int> voices;
    for (size_t l = 0; l < scores.size(); ++l) {
        SCOPED_TRACE("lead " + std::to_string(l + 1));
        const soundgen::LeadScore& score = scores[l];
        voices.insert(static_cast<int>(score.voice));

        std::set<std::vector<int>> own;
        for (int bar = 0; bar < soundgen::kLeadBars; ++bar) {
            ASSERT_FALSE(barOf(score, bar).empty()) << "bar " << bar;
            own.insert(soundgen::barSignature(score.notes, bar));
        }
        for (const auto& bar : own) EXPECT_EQ(seen.count(bar), 0u) << "a bar another lead has";
        seen.insert(own.begin(), own.end());

        // A A' B A'': the motif opens the first, second and last phrases.
        EXPECT_EQ(soundgen::barSignature(score.notes, 4), soundgen::barSignature(score.notes, 0));
        EXPECT_EQ(soundgen::barSignature(score.notes, 12), soundgen::barSignature(score.notes, 0));

        // Phrases end on a held note and the middle ones then rest.
        for (const int bar : {3, 7, 11}) {
            const auto notes = barOf(score, bar);
            const soundgen::Note& last = notes.back();
            EXPECT_LT(last.start % 16 + last.length, 16) << "a rest closes bar " << bar;
            EXPECT_GE(last.length, 6);
        }
        // Half closes away from A, full closes on A.
        EXPECT_FALSE(isA(barOf(score, 3).back().degree));
        EXPECT_TRUE(isA(barOf(score, 7).back().degree));
        EXPECT_FALSE(isA(barOf(score, 11).back().degree));
        EXPECT_TRUE(isA(barOf(score, 15).back().degree));

        // The middle phrase moves to another register.
        double home = 0, away = 0;
        int homeCount = 0, awayCount = 0;
        for (const soundgen::Note& n : score.notes) {
            const int bar = n.start / 16;
            if (bar < 8) {
                home += n.degree;
                ++homeCount;
            } else if (bar < 12) {
                away += n.degree;
                ++awayCount;
            }
        }
        EXPECT_GE(std::abs(away / awayCount - home / homeCount), 1.5)
            << "the middle phrase sits at least a third away";
    }
    EXPECT_GE(voices.size(), 4u) << "leads differ in timbre too";
}

}  // namespace

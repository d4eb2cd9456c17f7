// The shell in front of the game on the headless kit: its keys never reach
// the game's handler, a pause holds every frame, clock and sound and goes on
// exactly where it stood, the master level leaves the game's volumes alone,
// and its notes are drawn over the frame, never by the game.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/globals.h"
#include "kit/headless.h"
#include "kit/recording.h"
#include "summary/summary.h"

namespace {

namespace hl = kit::headless;
constexpr double kFrameMs = 1000.0 / 60.0;

struct ShelledGame {
    std::unique_ptr<ofApp> app;
    std::unique_ptr<Shell> shell;
};

ShelledGame startShelled(unsigned seed, bool overlay = false) {
    hl::reset();
    resetProcessState();
    kit::srand(seed);
    ShelledGame g;
    g.app = std::make_unique<ofApp>();
    g.shell = std::make_unique<Shell>(*g.app, *g.app);
    g.shell->state.overlay = overlay;
    hl::runSetup(*g.shell);
    return g;
}

std::string bodiesHash(const ofApp& app) { return simSummary(app, 0, false)["bodiesHash"]; }

bool drewText(const std::string& part) {
    return std::any_of(hl::drawCalls().begin(), hl::drawCalls().end(), [&](const hl::DrawCall& c) {
        return c.kind == hl::DrawKind::FontText && c.text.find(part) != std::string::npos;
    });
}

TEST(ShellKeys, AreTakenBeforeTheGameAndTheGameKeepsItsOwn) {
    for (const int key :
         {int{'p'}, int{'P'}, int{'m'}, int{'M'}, int{'-'}, int{'='}, int{'+'}, 256 + 333, 256 + 334})
        EXPECT_NE(findShellKey(key), nullptr) << key;
    // The game's five keys, and keys nobody uses, stay the game's.
    for (const int key : {int{' '}, int{'f'}, int{'g'}, int{'k'}, int{'l'}, int{'q'}, int{'F'}, 27})
        EXPECT_EQ(findShellKey(key), nullptr) << key;

    auto g = startShelled(5);
    g.shell->keyReleased('l');  // the game's: its volumes go to 0
    EXPECT_EQ(mainVolume, 0.0f);
    resetProcessState();
    g.shell->keyReleased('m');
    g.shell->keyReleased('-');
    EXPECT_EQ(mainVolume, 1.0f) << "the shell's keys leave the game's volumes alone";
}

TEST(ShellPause, HoldsEveryFrameAndGoesOnExactlyWhereItStood) {
    auto plain = startShelled(7);
    hl::runFrames(*plain.shell, 150, kFrameMs);
    const std::string expected = bodiesHash(*plain.app);
    const uint64_t expectedClock = kit::lastElapsedMillis();

    auto paused = startShelled(7);
    hl::runFrames(*paused.shell, 60, kFrameMs);
    paused.shell->keyReleased('p');
    ASSERT_TRUE(kit::paused());
    const std::string held = bodiesHash(*paused.app);
    const uint64_t heldClock = kit::lastElapsedMillis();
    hl::runFrames(*paused.shell, 500, kFrameMs);
    hl::advanceClock(12345);
    EXPECT_EQ(bodiesHash(*paused.app), held);
    EXPECT_EQ(kit::lastElapsedMillis(), heldClock);
    paused.shell->keyReleased('p');
    ASSERT_FALSE(kit::paused());
    EXPECT_EQ(kit::elapsedMillis(), heldClock) << "the game's clock goes on from where it stood";
    hl::runFrames(*paused.shell, 90, kFrameMs);
    EXPECT_EQ(bodiesHash(*paused.app), expected);
    EXPECT_EQ(kit::lastElapsedMillis(), expectedClock);
}

TEST(ShellPause, TakesTheGamesInputAndAClickGoesOn) {
    auto g = startShelled(3);
    hl::runFrames(*g.shell, 10, kFrameMs);
    g.shell->keyReleased('p');
    const int px = pointerX;
    g.shell->keyReleased('k');
    g.shell->mouseMoved(700, 500);
    EXPECT_EQ(pointerX, px) << "nothing of the game moves while paused";
    for (size_t i = 1; i < g.app->bodies.size(); ++i) {
        if (g.app->bodies[i].team > 0) {
            EXPECT_TRUE(g.app->bodies[i].canBirth);
        }
    }
    g.shell->mousePressed(700, 500, 0);
    EXPECT_FALSE(kit::paused());
    EXPECT_EQ(pointerX, 700) << "going on, the craft heads for the pointer as it is now";
    EXPECT_EQ(pointerY, 500);
    g.shell->mouseReleased(700, 500, 0);
    EXPECT_FALSE(kit::paused());
}

TEST(ShellPause, LosingTheFocusOrMinimisingPauses) {
    auto g = startShelled(3);
    g.shell->windowFocused(false);
    EXPECT_FALSE(kit::paused()) << "a focus never had is not lost";
    g.shell->windowFocused(true);
    g.shell->windowFocused(false);
    EXPECT_TRUE(kit::paused());
    g.shell->windowFocused(true);
    EXPECT_TRUE(kit::paused()) << "it does not go on by itself";
    g.shell->keyReleased('p');
    g.shell->state.settings.pauseOnFocusLoss = false;
    g.shell->windowFocused(false);
    EXPECT_FALSE(kit::paused());
    g.shell->windowMinimised(true);
    EXPECT_TRUE(kit::paused());
}

TEST(ShellPause, HoldsTheSoundsWhereTheyAre) {
    auto g = startShelled(3);
    hl::runFrames(*g.shell, 2, kFrameMs);
    // The intro sounds for several seconds from set-up.
    ASSERT_TRUE(g.app->introPlayer.isPlaying());
    const int voices = hl::soundingVoices();
    g.shell->keyReleased('p');
    // Ten minutes of the wall clock, as the real window would see them.
    hl::setClock(hl::clock() + 10 * 60 * 1000.0);
    EXPECT_EQ(hl::soundingVoices(), voices);
    g.shell->keyReleased('p');
    EXPECT_TRUE(g.app->introPlayer.isPlaying()) << "after ten minutes' pause the intro goes on";
}

TEST(ShellLevel, MuteAndVolumeScaleTheOutputInTenths) {
    auto g = startShelled(3);
    EXPECT_FLOAT_EQ(hl::outputGain(), 1.0f);
    g.shell->keyReleased('-');
    g.shell->keyReleased(256 + 333);
    EXPECT_FLOAT_EQ(hl::outputGain(), 0.8f);
    g.shell->keyReleased('m');
    EXPECT_FLOAT_EQ(hl::outputGain(), 0.0f);
    g.shell->keyReleased('=');
    EXPECT_FLOAT_EQ(hl::outputGain(), 0.0f) << "muted stays muted";
    g.shell->keyReleased('m');
    EXPECT_FLOAT_EQ(hl::outputGain(), 0.9f);
    for (int i = 0; i < 5; ++i) g.shell->keyReleased('+');
    EXPECT_EQ(g.shell->state.settings.volume, 100);
    for (int i = 0; i < 15; ++i) g.shell->keyReleased('-');
    EXPECT_EQ(g.shell->state.settings.volume, 0);
    EXPECT_FLOAT_EQ(hl::outputGain(), 0.0f);
}

TEST(ShellNotes, AreDrawnOverTheFrameAndNeverByTheGame) {
    auto g = startShelled(3, true);
    // A store that keeps the settings in memory: the first start shows the card.
    std::string kept;
    SettingsStore store;
    store.name = "memory";
    store.read = [&kept](std::string& text, std::string&) {
        text = kept;
        return !kept.empty();
    };
    store.write = [&kept](const std::string& text, std::string&) {
        kept = text;
        return true;
    };
    g.shell->keepSettings(store, loadSettings(store));
    g.shell->setup();
    EXPECT_TRUE(g.shell->state.cardShowing);
    std::string problem;
    EXPECT_TRUE(parseSettings(kept, problem).controlsCardShown) << "the card is shown once";

    hl::clearRecords();
    g.app->draw();
    EXPECT_FALSE(drewText("pause")) << "the game's own draw knows nothing of the card";
    hl::clearRecords();
    g.shell->draw();
    EXPECT_TRUE(drewText("p pause"));

    // The craft destroyed: a word of how to begin again, from the shell only.
    g.shell->state.cardShowing = false;
    g.app->bodies[0].size = 0.5f;
    hl::clearRecords();
    g.app->draw();
    EXPECT_FALSE(drewText("begin again"));
    hl::clearRecords();
    g.shell->draw();
    EXPECT_TRUE(drewText("begin again"));

    // Paused: the frame dimmed and a word of how to go on.
    g.shell->keyReleased('p');
    hl::clearRecords();
    g.shell->draw();
    EXPECT_TRUE(drewText("paused"));
    EXPECT_TRUE(std::any_of(hl::drawCalls().begin(), hl::drawCalls().end(),
                            [](const hl::DrawCall& c) { return c.kind == hl::DrawKind::Rectangle; }));
}

TEST(ShellNotes, FitAPhoneHeldUprightLosingNoWord) {
    auto g = startShelled(3, true);
    g.app->bodies[0].size = 0.5f;  // the restart's word shows too
    g.shell->state.cardShowing = true;
    g.shell->state.cardShownAt = kit::wallMillis();
    const auto wordsOf = [](const std::vector<std::string>& lines) {
        std::string words;
        for (const std::string& line : lines) {
            for (const char c : line) {
                if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
            }
            if (!words.empty() && words.back() != ' ') words += ' ';
        }
        return words;
    };
    // Drawn in this order: the restart's word, then the card.
    std::vector<std::string> expected = {g.shell->state.restartWord};
    expected.insert(expected.end(), g.shell->state.cardLines.begin(), g.shell->state.cardLines.end());

    for (const int width : {1024, 390}) {
        hl::setWindowSize(width, 844);
        hl::clearRecords();
        g.shell->draw();
        std::vector<std::string> drawn;
        for (const hl::DrawCall& c : hl::drawCalls()) {
            if (c.kind != hl::DrawKind::FontText || c.color.r != 235) continue;  // not the shadows
            drawn.push_back(c.text);
            EXPECT_GE(c.x, 0.0f) << c.text;
            EXPECT_LE(c.x + g.shell->font.stringWidth(c.text), static_cast<float>(width)) << c.text;
        }
        EXPECT_EQ(wordsOf(drawn), wordsOf(expected)) << width;
        if (width == 1024) {
            EXPECT_EQ(drawn.size(), expected.size()) << "a wide window breaks no line";
        } else {
            EXPECT_GT(drawn.size(), expected.size());
        }
    }
}

TEST(ShellNotes, LeaveTheGamesDrawingStateAsItWas) {
    // Two frames of a game with a destroyed craft, with and without the notes:
    // the second frame's game drawing must be the same call for call.
    std::vector<hl::DrawCall> frames[2];
    for (const bool overlay : {false, true}) {
        auto g = startShelled(3, overlay);
        g.app->bodies[0].size = 0.5f;
        hl::runFrames(*g.shell, 1, kFrameMs);
        hl::clearRecords();
        hl::runFrames(*g.shell, 1, kFrameMs);
        frames[overlay] = hl::drawCalls();
    }
    ASSERT_GT(frames[1].size(), frames[0].size()) << "the notes are drawn after the game's frame";
    const std::vector<hl::DrawCall> gamePart(
        frames[1].begin(), frames[1].begin() + static_cast<std::ptrdiff_t>(frames[0].size()));
    EXPECT_EQ(hashDrawCalls(gamePart), hashDrawCalls(frames[0]));
}

TEST(ShellNotes, AReplayShowsTheLevelWhereItsRecordingChangedIt) {
    namespace rec = kit::recording;
    rec::Tape tape;
    std::string error;
    ASSERT_TRUE(rec::loadTape(std::string(ORRERY_TEST_DATA) + "/pause-and-level.rec", tape, error)) << error;
    hl::reset(tape.width, tape.height);
    resetProcessState();
    kit::srand(tape.seed);
    rec::startReplay(tape, rec::Pace::AsFastAsDrawn);
    auto app = std::make_unique<ofApp>();
    Shell shell(*app, rec::front(*app));
    shell.state.overlay = true;
    hl::runSetup(shell);
    // The recording turns the level to 50 % in frame 278 and mutes it in 341.
    hl::clearRecords();
    hl::runFrames(shell, 277, kFrameMs);
    EXPECT_FALSE(drewText("volume")) << "the level the run started at needs no note";
    hl::clearRecords();
    hl::runFrames(shell, 1, kFrameMs);
    EXPECT_TRUE(drewText("volume 50 %"));
    hl::runFrames(shell, 62, kFrameMs);
    hl::clearRecords();
    hl::runFrames(shell, 1, kFrameMs);
    EXPECT_TRUE(drewText("muted"));
    EXPECT_FALSE(drewText("(m)")) << "the viewer's key cannot unmute a replay";
    rec::stop();
}

}  // namespace

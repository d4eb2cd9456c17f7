// The shell in front of the game on the headless kit: its keys never reach
// the game's handler, a pause holds every frame, clock and sound and goes on
// exactly where it stood, the master level leaves the game's volumes alone,
// and its notes are drawn over the frame, never by the game.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// pointer: where the player's pointer is, if the kit knows (as a desktop window does).
ShelledGame startShelled(unsigned seed, bool overlay = false,
                         std::optional<std::pair<int, int>> pointer = std::nullopt) {
    hl::reset();
    if (pointer) hl::setPointer(pointer->first, pointer->second);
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

// The game's new game points its pointer at a corner of its own; the shell
// hands the game a move to where the player points, so the craft heads there.
TEST(ShellPointer, FromTheFirstFrameTheCraftHeadsWhereThePlayerPoints) {
    struct Case {
        std::optional<std::pair<int, int>> pointer;
        int x, y;    // the game's pointer after set-up
        bool stays;  // the craft stays where it began for two seconds
    };
    for (const Case& c : {Case{std::pair{512, 384}, 512, 384, true},
                          // Nothing known (a touch screen before the first touch): nothing handed.
                          Case{std::nullopt, 100, 100, false}}) {
        auto g = startShelled(9, false, c.pointer);
        EXPECT_EQ(pointerX, c.x);
        EXPECT_EQ(pointerY, c.y);
        hl::runFrames(*g.shell, 120, kFrameMs);
        const float flown = std::hypot(g.app->galaxyOffset.x, g.app->galaxyOffset.y);
        if (c.stays) {
            EXPECT_LT(flown, 10.0f);
        } else {
            EXPECT_GT(flown, 200.0f);
        }
    }
}

TEST(ShellPointer, ANewGameAndTheFocusRegainedHandTheGameThePointer) {
    auto g = startShelled(9, false, std::pair{512, 384});
    // Space on a destroyed craft begins a new game: the move follows at once.
    g.app->bodies[0].size = 0;
    hl::setPointer(800, 200);
    g.shell->keyReleased(' ');
    ASSERT_EQ(g.app->bodies[0].size, 20);
    EXPECT_EQ(pointerX, 800);
    EXPECT_EQ(pointerY, 200);

    // The countdown begins one in the game's update: the move comes as the next frame's input.
    g.app->bodies[0].size = 0;
    hl::setPointer(300, 600);
    int frames = 0;
    while (g.app->bodies[0].size < 1 && frames < 400) {
        hl::runFrames(*g.shell, 1, kFrameMs);
        ++frames;
    }
    ASSERT_EQ(g.app->bodies[0].size, 20) << "no new game after " << frames << " frames";
    EXPECT_EQ(pointerX, 100) << "the game's own start, until its next frame";
    hl::runFrames(*g.shell, 1, kFrameMs);
    EXPECT_EQ(pointerX, 300);
    EXPECT_EQ(pointerY, 600);

    // The focus regained: at once, or where a pause for its loss goes on.
    g.shell->windowFocused(true);
    g.shell->windowFocused(false);
    ASSERT_TRUE(kit::paused());
    hl::setPointer(10, 20);
    g.shell->windowFocused(true);
    EXPECT_EQ(pointerX, 300) << "nothing reaches a paused game";
    g.shell->keyReleased('p');
    EXPECT_EQ(pointerX, 10);
    EXPECT_EQ(pointerY, 20);
    g.shell->state.settings.pauseOnFocusLoss = false;
    g.shell->windowFocused(false);
    hl::setPointer(30, 40);
    g.shell->windowFocused(true);
    EXPECT_EQ(pointerX, 30);
    EXPECT_EQ(pointerY, 40);
}

// The arrows and the keypad's, as the kit hands presses of keys that type nothing.
constexpr int kRightKey = 256 + 262, kLeftKey = 256 + 263, kDownKey = 256 + 264, kUpKey = 256 + 265;
constexpr int kPad2 = 256 + 322, kPad4 = 256 + 324, kPad6 = 256 + 326, kPad8 = 256 + 328;

TEST(ShellKeySteering, HeldKeysSteerTheCraftThatWayAndLettingGoEasesBack) {
    struct Case {
        std::vector<int> keys;
        int x, y;  // the pointer once the keys have held it out (window 1024 by 768)
    };
    for (const Case& c : {Case{{kRightKey}, 632, 384}, Case{{kLeftKey}, 392, 384}, Case{{kUpKey}, 512, 264},
                          Case{{kDownKey}, 512, 504}, Case{{kPad8, kPad4}, 427, 299},
                          Case{{kPad2, kPad6}, 597, 469}, Case{{kLeftKey, kRightKey}, 512, 384}}) {
        auto g = startShelled(9, false, std::pair{512, 384});
        for (const int key : c.keys) g.shell->keyPressed(key);
        EXPECT_EQ(pointerX, 512) << "a press moves nothing until the frame begins";
        hl::runFrames(*g.shell, 6, kFrameMs);  // 100 ms: halfway out
        EXPECT_NEAR(std::hypot(pointerX - 512, pointerY - 384),
                    std::hypot(c.x - 512, c.y - 384) == 0 ? 0 : 60, 1.5);
        hl::runFrames(*g.shell, 30, kFrameMs);
        EXPECT_EQ(pointerX, c.x);
        EXPECT_EQ(pointerY, c.y);
        const auto before = g.app->galaxyOffset;
        hl::runFrames(*g.shell, 30, kFrameMs);
        const float fx = g.app->galaxyOffset.x - before.x, fy = g.app->galaxyOffset.y - before.y;
        // At full speed, 4 px a world tick, a tick a frame: 120 px in 30 frames, the way the keys point.
        const float wanted = std::hypot(static_cast<float>(c.x - 512), static_cast<float>(c.y - 384));
        if (wanted == 0) {
            EXPECT_LT(std::hypot(fx, fy), 1.0f);
        } else {
            EXPECT_NEAR(std::hypot(fx, fy), 120.0f, 2.0f);
            EXPECT_NEAR(fx / std::hypot(fx, fy), static_cast<float>(c.x - 512) / wanted, 0.02f);
            EXPECT_NEAR(fy / std::hypot(fx, fy), static_cast<float>(c.y - 384) / wanted, 0.02f);
        }
        for (const int key : c.keys) g.shell->keyReleased(key);
        hl::runFrames(*g.shell, 6, kFrameMs);
        EXPECT_NEAR(std::hypot(pointerX - 512, pointerY - 384), wanted == 0 ? 0 : 60, 1.5)
            << "on its way back";
        hl::runFrames(*g.shell, 8, kFrameMs);
        EXPECT_EQ(pointerX, 512);
        EXPECT_EQ(pointerY, 384);
        const auto stopped = g.app->galaxyOffset;
        hl::runFrames(*g.shell, 30, kFrameMs);
        EXPECT_LT(std::hypot(g.app->galaxyOffset.x - stopped.x, g.app->galaxyOffset.y - stopped.y), 1.0f)
            << "the craft has stopped";
    }
}

TEST(ShellKeySteering, TheMouseAndTheKeysTakeThePointerFromEachOtherWithoutAJump) {
    auto g = startShelled(9, false, std::pair{512, 384});
    g.shell->keyPressed(kRightKey);
    hl::runFrames(*g.shell, 30, kFrameMs);
    ASSERT_EQ(pointerX, 632);
    // The mouse moved last: it steers, though the key is still held.
    g.shell->mouseMoved(300, 300);
    hl::runFrames(*g.shell, 10, kFrameMs);
    EXPECT_EQ(pointerX, 300);
    EXPECT_EQ(pointerY, 300);
    g.shell->keyReleased(kRightKey);
    // The keys' point starts where the pointer is, and moves at the keys' pace.
    g.shell->keyPressed(kDownKey);
    hl::runFrames(*g.shell, 1, kFrameMs);
    EXPECT_LE(std::hypot(pointerX - 300, pointerY - 300), 11.0) << pointerX << "," << pointerY;
    EXPECT_GT(pointerY, 300);
    hl::runFrames(*g.shell, 60, kFrameMs);
    EXPECT_EQ(pointerX, 512);
    EXPECT_EQ(pointerY, 504);
    // Going on from a pause, the keys' point stays the pointer.
    g.shell->keyReleased('p');
    g.shell->keyReleased(kDownKey);
    g.shell->keyPressed(kUpKey);
    g.shell->keyReleased('p');
    EXPECT_EQ(pointerY, 504) << "going on, the pointer is the keys' point";
    hl::runFrames(*g.shell, 1, kFrameMs);
    EXPECT_LT(pointerY, 504);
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
    const Settings loaded = loadSettings(store);
    g.shell->keepSettings(store, loaded);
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
    // Drawn in this order: the card, then the destroyed craft's words.
    std::vector<std::string> expected = g.shell->state.cardLines;
    expected.push_back(g.shell->destroyedWord());
    expected.push_back(g.shell->state.restartWord);

    for (const int width : {1024, 390}) {
        hl::setWindowSize(width, 844);
        hl::clearRecords();
        g.shell->draw();
        std::vector<std::string> drawn;
        for (const hl::DrawCall& c : hl::drawCalls()) {
            if (c.kind != hl::DrawKind::FontText) continue;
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

// Each line on a dark panel; no panel over the meter's bar (as tall as a
// twentieth of the window, centred on its twentieth line, as wide as the
// window when full) or over another, in windows wide, narrow and low.
TEST(ShellNotes, StandOnPanelsClearOfTheMeterAndOfEachOther) {
    struct Box {
        float left, top, right, bottom;
    };
    for (const auto& [width, height] : {std::pair{1024, 768}, {390, 844}, {1280, 400}, {640, 360}}) {
        for (const bool paused : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (paused ? " paused" : ""));
            auto g = startShelled(3, true);
            hl::setWindowSize(width, height);
            g.app->bodies[0].size = 0;
            g.shell->state.cardShowing = true;
            g.shell->state.cardShownAt = kit::wallMillis();
            g.shell->stepVolume(-1);
            if (paused) g.shell->keyReleased('p');
            hl::clearRecords();
            g.shell->draw();
            std::vector<Box> panels;
            std::vector<hl::DrawCall> texts;
            for (const hl::DrawCall& c : hl::drawCalls()) {
                if (c.kind == hl::DrawKind::FontText) texts.push_back(c);
                const bool dimming =
                    c.width >= static_cast<float>(width) && c.height >= static_cast<float>(height);
                if (c.kind == hl::DrawKind::Rectangle && c.color.r == 0 && !dimming)
                    panels.push_back({c.x, c.y, c.x + c.width, c.y + c.height});
            }
            ASSERT_EQ(panels.size(), 3u) << "the card, the level and the destroyed or paused words";
            ASSERT_GE(texts.size(), 5u);
            for (const hl::DrawCall& t : texts) {
                const float right = t.x + g.shell->font.stringWidth(t.text);
                EXPECT_TRUE(std::any_of(panels.begin(), panels.end(),
                                        [&](const Box& p) {
                                            return p.left < t.x && right < p.right &&
                                                   p.top < t.y - kNoteFontPixels * 0.7f &&
                                                   t.y + kNoteFontPixels * 0.2f < p.bottom;
                                        }))
                    << "off its panel: " << t.text;
            }
            const float meterTop = static_cast<float>(height) * 0.025f;
            const float meterBottom = static_cast<float>(height) * 0.075f;
            for (size_t i = 0; i < panels.size(); ++i) {
                EXPECT_TRUE(panels[i].top > meterBottom || panels[i].bottom < meterTop) << i;
                for (size_t j = i + 1; j < panels.size(); ++j) {
                    const Box& a = panels[i];
                    const Box& b = panels[j];
                    EXPECT_TRUE(a.bottom <= b.top || b.bottom <= a.top || a.right <= b.left ||
                                b.right <= a.left)
                        << i << " and " << j;
                }
            }
        }
    }
}

TEST(ShellNotes, AGameThatStartsMutedSaysSo) {
    for (const bool muted : {true, false}) {
        auto g = startShelled(3, true);
        SettingsStore store;
        store.name = "memory";
        store.read = [muted](std::string& text, std::string&) {
            text = muted ? "mute = yes\ncontrols-card-shown = yes\n" : "controls-card-shown = yes\n";
            return true;
        };
        store.write = [](const std::string&, std::string&) { return true; };
        g.shell->keepSettings(store, loadSettings(store));
        g.shell->setup();
        hl::clearRecords();
        g.shell->draw();
        EXPECT_EQ(drewText("muted (m)"), muted);
        EXPECT_FALSE(drewText("volume")) << "a level the player hears needs no note";
    }
}

// Only the creatures' tribes wear the craft down: the destroyed craft's words
// name what touched it as it shrank the last time, when the shell saw it.
TEST(ShellNotes, ADestroyedCraftSaysWhatHitItLast) {
    struct Case {
        int alpha;  // a creature's or an explosion's
        const char* said;
    };
    for (const Case& c :
         {Case{230, "a creature or its shot hit it last"}, Case{80, "an explosion hit it last"}}) {
        auto g = startShelled(3);
        hl::runFrames(*g.shell, 120, kFrameMs);  // past the new game's grace for contacts
        ASSERT_FALSE(g.shell->craftDestroyed());
        Body hitter;
        hitter.team = 12;
        hitter.size = 6;
        hitter.radius = 15;
        hitter.damage = 50;
        hitter.life = -1;
        hitter.alpha = c.alpha;
        hitter.pos = g.app->bodies[0].pos;
        g.app->bodies.push_back(hitter);
        hl::runFrames(*g.shell, 1, kFrameMs);
        ASSERT_TRUE(g.shell->craftDestroyed());
        // It stays said while the craft lies destroyed, whatever drifts off.
        for (Body& b : g.app->bodies)
            if (b.team == 12) b.pos.x += 2000;
        hl::runFrames(*g.shell, 5, kFrameMs);
        EXPECT_NE(g.shell->destroyedWord().find(c.said), std::string::npos) << g.shell->destroyedWord();
    }
    // Shrunk by nothing the shell saw touch it: no guess.
    auto g = startShelled(3);
    hl::runFrames(*g.shell, 1, kFrameMs);
    g.app->bodies[0].size = 0;
    hl::runFrames(*g.shell, 1, kFrameMs);
    EXPECT_EQ(g.shell->destroyedWord(), "your craft is destroyed");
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

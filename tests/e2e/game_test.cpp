// The built game as a player meets it: its window, the first frames, the
// mouse steering the craft, the keys, its sound and the ways it ends.
#include <gtest/gtest.h>

#include <memory>

#include "e2e/game_run.h"

namespace e2e {
namespace {

class Game : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    }
};

// The median colour of a small patch, so a mote or a star on the spot does not decide.
Rgb patchColor(const Image& img, int cx, int cy) {
    std::vector<int> r, g, b;
    for (int y = cy - 4; y <= cy + 4; ++y)
        for (int x = cx - 4; x <= cx + 4; ++x) {
            const Rgb c = img.at(x, y);
            r.push_back(c.r), g.push_back(c.g), b.push_back(c.b);
        }
    auto median = [](std::vector<int>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {median(r), median(g), median(b)};
}

std::string show(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST_F(Game, OpensItsWindowAtFullSizeUnderItsNameAndShowsTheGalaxy) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().describeEnd() << "\n" << game.process().err();

    EXPECT_EQ(windowName(game.window()), "Orrery Drift");
    const Geometry g = game.geometry();
    EXPECT_EQ(g.width, 1024);
    EXPECT_EQ(g.height, 768);

    const Image shot = screenshot();
    ASSERT_FALSE(shot.empty());
    // The pale sky, darkened toward the corners by the gradient; a star or
    // planet may lie over one corner.
    int skyCorners = 0;
    std::string corners;
    for (const auto& [x, y] :
         {std::pair{g.x + 6, g.y + 6}, std::pair{g.x + g.width - 7, g.y + 6},
          std::pair{g.x + 6, g.y + g.height - 7}, std::pair{g.x + g.width - 7, g.y + g.height - 7}}) {
        const Rgb c = patchColor(shot, x, y);
        skyCorners += near(c, kSkyAtCorner, 4);
        corners += " (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + show(c);
    }
    EXPECT_GE(skyCorners, 3) << corners;
    // The craft in its colour at the centre; the names of the stars in dark ink.
    EXPECT_TRUE(game.craftShown(shot));
    EXPECT_GE(inkPoints(shot, g, game.centre()).size(), 20u);
}

// The stars and motes drift as the world scrolls: measures the drift
// between two screenshots taken a little apart. `inGalaxy` turns false when
// either shot shows another sky: the craft has flown into a star on the way.
struct Drift {
    Shift shift;
    bool inGalaxy = true;
};

Drift driftOver(GameRun& game, std::vector<std::pair<int, int>> crossHairs, std::chrono::milliseconds gap) {
    const Geometry g = game.geometry();
    const Image first = screenshot();
    std::this_thread::sleep_for(gap);
    const Image second = screenshot();
    return {sceneShift(detailPoints(first, g, crossHairs), detailPoints(second, g, crossHairs)),
            galaxySkyShown(first, g) && galaxySkyShown(second, g)};
}

std::string show(const Shift& s) {
    return "(" + std::to_string(s.dx) + ", " + std::to_string(s.dy) + ") by " + std::to_string(s.votes) +
           " points";
}

// What one flight measured; `complete` is false when a star got in the way.
struct Steering {
    bool complete = false;
    Shift still, toLeft, toRight;
    bool turnedLeft = false, turnedRight = false;
    std::vector<Shift> held;
};

Steering steerRightThenDragLeft(GameRun& game) {
    Steering m;
    const auto [cx, cy] = game.centre();
    auto measure = [&](std::vector<std::pair<int, int>> crossHairs, std::chrono::milliseconds gap,
                       Shift& into) {
        const Drift d = driftOver(game, crossHairs, gap);
        into = d.shift;
        return d.inGalaxy;
    };

    // Pointer on the craft: nothing scrolls.
    game.pointerAt(cx, cy);
    std::this_thread::sleep_for(200ms);
    if (!measure({{cx, cy}}, 300ms, m.still)) return m;

    // 150 pixels right: the world streams left, and stays level.
    const std::pair right{cx + 150, cy};
    game.pointerAt(right.first, right.second);
    bool galaxy = true;
    m.turnedLeft = waitFor(
        [&] { return !(galaxy = measure({right}, 150ms, m.toLeft)) || m.toLeft.dx <= -10; }, 30s, 10ms);
    if (!galaxy) return m;

    // A button held while the pointer moves to the left of the craft: a drag,
    // so the craft keeps its heading and the world keeps streaming left.
    xdotool({"mousedown", "1"});
    const std::pair left{cx - 150, cy};
    xdotool({"mousemove", std::to_string(left.first), std::to_string(left.second)});
    std::this_thread::sleep_for(100ms);
    // Three drifts that show the world moving. A pair of screenshots with no
    // shift at all saw no new frame in between (a slow frame on a busy
    // machine) or only what stays put on the screen (the feed, a quote); it
    // says nothing of the heading and is taken again.
    for (int tries = 0; tries < 12 && m.held.size() < 3; ++tries) {
        Shift held;
        galaxy = measure({left, right}, 150ms, held);  // the cross-hair stays right
        if (!galaxy) break;
        if (held.dx != 0 || held.dy != 0) m.held.push_back(held);
    }
    xdotool({"mouseup", "1"});
    if (!galaxy) return m;

    // Without a button the same move turns the craft round: the world now streams right.
    game.pointerAt(left.first + 1, left.second);
    m.turnedRight = waitFor(
        [&] { return !(galaxy = measure({left}, 150ms, m.toRight)) || m.toRight.dx >= 10; }, 30s, 10ms);
    m.complete = galaxy;
    return m;
}

// The player's pointer rests at the centre as the game starts: the game
// learns it without a move of the mouse, so the craft stays where it is
// instead of diving for the top left corner, and the recording holds it.
TEST_F(Game, StartedWithThePointerAtTheCentreTheCraftStaysThere) {
    const TempFolder dir;
    const std::string recording = dir.file("still.rec");
    // No window manager here: the window opens at the screen's top left.
    xdotool({"mousemove", "512", "384"});
    GameRun game(std::vector<std::string>{"--seed", "20", "--record", recording});
    ASSERT_TRUE(waitFor([] { return !findWindow(kTitle).empty(); }, 30s, 20ms)) << game.process().err();
    const Geometry g = geometry(findWindow(kTitle));
    ASSERT_EQ(g.x, 0);
    ASSERT_EQ(g.y, 0);
    // The first frame, however slow the build: before it the window is blank.
    ASSERT_TRUE(waitFor(
        [&] {
            return countNear(screenshot(), g.x + g.width / 2, g.y + g.height / 2, 3, kCraftColor, 6) >= 40;
        },
        30s, 50ms))
        << game.process().err();
    std::this_thread::sleep_for(300ms);
    const Image first = screenshot();
    std::this_thread::sleep_for(2s);
    const Image later = screenshot();
    const Shift s =
        sceneShift(detailPoints(first, g, {{512, 384}}), detailPoints(later, g, {{512, 384}}), 200);
    EXPECT_GE(s.votes, 50);
    EXPECT_LE(std::abs(s.dx) + std::abs(s.dy), 12)
        << "the world scrolled by (" << s.dx << ", " << s.dy << ")";
    game.tap("Escape");
    ASSERT_TRUE(game.process().wait(30s));
    EXPECT_NE(summaryOf(game.process()).find("\"pointer\":[512,384]"), std::string::npos)
        << summaryOf(game.process());
}

TEST_F(Game, PointerRightOfTheCraftScrollsTheWorldLeftAndAHeldButtonKeepsTheHeading) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().err();
    const Steering m = steerRightThenDragLeft(game);
    EXPECT_TRUE(game.process().running()) << game.process().describeEnd() << "\n" << game.process().err();
    ASSERT_TRUE(m.complete) << "the flight through open space met a star";
    EXPECT_LE(std::abs(m.still.dx), 2) << show(m.still);
    EXPECT_TRUE(m.turnedLeft) << "last drift " << show(m.toLeft);
    EXPECT_LE(std::abs(m.toLeft.dy), 3) << show(m.toLeft);
    EXPECT_EQ(m.held.size(), 3u) << "the world did not move in most drifts with the button held";
    for (const Shift& held : m.held) EXPECT_LE(held.dx, -10) << "with the button held: " << show(held);
    EXPECT_TRUE(m.turnedRight) << "last drift " << show(m.toRight);
}

TEST_F(Game, ReleasingFFillsTheScreenAndGBringsTheWindowBackDrawingFollowing) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().err();
    const auto screen = lines(xdotool({"getdisplaygeometry"}));
    ASSERT_FALSE(screen.empty());
    int screenW = 0, screenH = 0;
    ASSERT_EQ(std::sscanf(screen[0].c_str(), "%d %d", &screenW, &screenH), 2);

    game.tap("f");
    EXPECT_TRUE(game.waitForSize(screenW, screenH)) << "full screen did not come";
    game.pointerAtCentre();
    game.tap("g");
    EXPECT_TRUE(game.waitForSize(1024, 768)) << "the window did not come back";

    // Shift+F is F, not f: no full screen.
    game.pointerAtCentre();
    xdotool({"keydown", "shift"});
    game.tap("f");
    xdotool({"keyup", "shift"});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(game.geometry().width, 1024);

    // Back and forth many times, quicker than frames come: the game keeps
    // drawing at whatever size it ends with.
    for (int i = 0; i < 12; ++i) {
        game.pointerAtCentre();
        game.tap(i % 2 == 0 ? "f" : "g");
    }
    EXPECT_TRUE(game.waitForSize(1024, 768));
    game.pointerAtCentre();
    game.tap("f");
    EXPECT_TRUE(game.waitForSize(screenW, screenH));
    EXPECT_TRUE(game.process().running()) << game.process().describeEnd() << "\n" << game.process().err();
}

TEST_F(Game, AWindowResizedByTheWindowSystemIsDrawnAtItsNewSize) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().err();
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1200, 900}, std::pair{320, 200}}) {
        xdotool({"windowsize", game.window(), std::to_string(w), std::to_string(h)});
        EXPECT_TRUE(game.waitForSize(w, h)) << w << " by " << h;
    }
    EXPECT_TRUE(game.process().running()) << game.process().describeEnd() << "\n" << game.process().err();
}

TEST_F(Game, SpaceKAndLOnALiveCraftLeaveTheGalaxyWhereItIs) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().err();
    const auto pointer = game.centre();
    const Geometry g = game.geometry();
    std::this_thread::sleep_for(200ms);
    const Image first = screenshot();
    const auto before = inkPoints(first, g, pointer);
    ASSERT_GE(before.size(), 20u);

    // The level note m brings, at the window's top right, first shows in a
    // frame drawn after the game took the keys that came before it.
    constexpr Rgb kNoteText{235, 235, 240};
    auto noteInk = [&](const Image& shot) {
        return countNear(shot, g.x + g.width - 105, g.y + 86, 17, kNoteText, 10);
    };
    const int noteInkBefore = noteInk(first);

    // A new game would bring a new galaxy with other stars and names.
    for (const char* key : {"space", "k", "l", "a", "F", "m"}) game.tap(key);
    ASSERT_TRUE(waitFor([&] { return noteInk(screenshot()) >= noteInkBefore + 20; }, 30s, 50ms))
        << "the keys were not taken";
    // Then it fades, and leaves the stars to be compared.
    ASSERT_TRUE(waitFor([&] { return noteInk(screenshot()) <= noteInkBefore + 5; }, 30s, 50ms));
    const auto after = inkPoints(screenshot(), g, pointer);
    const Shift shift = sceneShift(before, after);
    EXPECT_LE(std::abs(shift.dx), 2);
    EXPECT_LE(std::abs(shift.dy), 2);
    EXPECT_GE(shift.votes, static_cast<int>(before.size()) * 8 / 10) << "the stars changed";
    EXPECT_TRUE(game.craftShown(screenshot()));
    EXPECT_TRUE(game.process().running());
}

TEST_F(Game, PlaysItsMusicFromTheStart) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().err();
    int channels = 0, rate = 0;
    // Two seconds of output, however slowly the machine runs.
    ASSERT_TRUE(waitFor(
        [&] {
            const auto samples = readWaveSamples(game.wavePath(), &channels, &rate);
            return rate > 0 && channels > 0 && samples.size() >= static_cast<size_t>(2 * rate * channels);
        },
        30s, 100ms));
    const auto samples = readWaveSamples(game.wavePath(), &channels, &rate);
    // Every half second of the first two carries sound.
    const size_t half = static_cast<size_t>(rate * channels / 2);
    for (size_t part = 0; part < 4; ++part) {
        double sum = 0;
        float peak = 0;
        for (size_t i = part * half; i < (part + 1) * half; ++i) {
            sum += static_cast<double>(samples[i]) * samples[i];
            peak = std::max(peak, std::abs(samples[i]));
        }
        const double rms = std::sqrt(sum / static_cast<double>(half));
        EXPECT_GT(rms, 0.01) << "half second " << part;
        EXPECT_LE(peak, 1.0f) << "half second " << part << " clips";
    }
}

TEST_F(Game, FlyingIntoAStarEntersItsSystemWithItsOwnSkyAndTheMusicPlaysOn) {
    GameRun game(kStarNearby);
    ASSERT_TRUE(game.open()) << game.process().err();
    ASSERT_TRUE(flyIntoAStar(game)) << "the star beside the craft was not reached";
    EXPECT_TRUE(game.craftShown(screenshot()));
    const size_t soFar = readWaveSamples(game.wavePath()).size();
    EXPECT_TRUE(waitFor(
        [&] {
            const auto samples = readWaveSamples(game.wavePath());
            if (samples.size() < soFar + 44100) return false;
            double sum = 0;
            for (size_t i = soFar; i < samples.size(); ++i)
                sum += static_cast<double>(samples[i]) * samples[i];
            return std::sqrt(sum / static_cast<double>(samples.size() - soFar)) > 0.01;
        },
        30s, 100ms));
    EXPECT_TRUE(game.process().running());
}

// A game that ignores Esc or the window's close plays on for ever; one that
// takes them ends with status 0. How soon it ends is the machine's business:
// the bound only ends a hang.
TEST_F(Game, EscapeEndsTheGame) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().err();
    game.tap("Escape");
    ASSERT_TRUE(game.process().wait(30s)) << "Esc did not end the game";
    EXPECT_EQ(game.process().exitCode(), 0) << game.process().describeEnd() << "\n" << game.process().err();
}

TEST_F(Game, ClosingTheWindowEndsTheGame) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().err();
    int code = -1;
    capture({closeToolPath(), game.window()}, &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(game.process().wait(30s)) << "the window's close did not end the game";
    EXPECT_EQ(game.process().exitCode(), 0) << game.process().describeEnd() << "\n" << game.process().err();
}

}  // namespace
}  // namespace e2e

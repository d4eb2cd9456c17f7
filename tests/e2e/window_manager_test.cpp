// The game under a window manager, as players run it: openbox, on a display
// of the test's own (Xvfb), so that nothing it leaves on a display reaches
// the other tests. Full screen switched by f and g faster than the window
// manager answers ends as the last key said, and the settings keep it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "e2e/game_run.h"

namespace e2e {
namespace {

// A window manager says so on the root window, naming a window of its own.
bool windowManagerRuns() {
    const std::string out = capture({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    return out.find("window id # ") != std::string::npos;
}

class UnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
        ASSERT_TRUE(fs::exists("/usr/bin/openbox"))
            << "openbox is a test dependency (scripts/install-deps.sh)";
        shared_ = std::getenv("DISPLAY");
        // A free display's number, as the server itself finds it.
        xvfb_ = std::make_unique<Process>(std::vector<std::string>{
            "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        std::string number;
        ASSERT_TRUE(waitFor(
            [&] {
                number = lines(xvfb_->out()).empty() ? "" : lines(xvfb_->out())[0];
                return !number.empty() || !xvfb_->running();
            },
            30s, 20ms));
        ASSERT_FALSE(number.empty()) << xvfb_->err();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        // Its own settings folder: the defaults, whatever this machine's user
        // keeps. Openbox names itself on the root window early in its start,
        // but a window mapped between then and the end of its start can wait
        // unseen in its queue until some other event wakes it: the game
        // starts once openbox has run its start-up command, its last step.
        const std::string ready = dir_.file("openbox-ready");
        openbox_ = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/openbox", "--startup", "/usr/bin/touch " + ready},
            Process::Env{{"XDG_CONFIG_HOME", dir_.file("openbox-config")}});
        ASSERT_TRUE(waitFor([&] { return fs::exists(ready) || !openbox_->running(); }, 30s, 20ms));
        ASSERT_TRUE(fs::exists(ready)) << openbox_->err();
        ASSERT_TRUE(windowManagerRuns()) << openbox_->err();
    }
    void TearDown() override {
        // Each ends by itself, the server removing its lock and socket.
        for (auto* p : {&openbox_, &xvfb_}) {
            if (!*p) continue;
            kill((*p)->pid(), SIGTERM);
            EXPECT_TRUE((*p)->wait(30s));
            p->reset();
        }
        if (!shared_.empty()) setenv("DISPLAY", shared_.c_str(), 1);
    }

    TempFolder dir_;
    std::string shared_;
    std::unique_ptr<Process> xvfb_, openbox_;
};

TEST_F(UnderAWindowManager, FullScreenMashedEndsAsTheLastKeySaidAndIsKept) {
    const auto screen = lines(xdotool({"getdisplaygeometry"}));
    ASSERT_FALSE(screen.empty());
    int screenW = 0, screenH = 0;
    ASSERT_EQ(std::sscanf(screen[0].c_str(), "%d %d", &screenW, &screenH), 2);

    for (const bool endFull : {false, true}) {
        SCOPED_TRACE(endFull ? "f last" : "g last");
        const std::string settings = dir_.file(endFull ? "full" : "windowed");
        // A window manager starting up may move the focus once: no pause for it here.
        std::ofstream(settings) << "controls-card-shown = yes\npause-on-focus-loss = no\n";
        GameRun game({"--seed", "20", "--settings", settings});
        ASSERT_TRUE(game.open()) << game.process().err();
        game.pointerAtCentre();
        // Twenty times f then g, five milliseconds apart, then f or not.
        std::vector<std::string> mash{"/usr/bin/timeout", "-k",  "2",       "10",
                                      "/usr/bin/xdotool", "key", "--delay", "5"};
        for (int i = 0; i < 20; ++i) mash.insert(mash.end(), {"f", "g"});
        if (endFull) mash.push_back("f");
        int code = -1;
        capture(mash, &code, 15s);
        ASSERT_EQ(code, 0);

        const int width = endFull ? screenW : 1024;
        const int height = endFull ? screenH : 768;
        EXPECT_TRUE(game.waitForSize(width, height))
            << "ended at " << game.geometry().width << " x " << game.geometry().height;
        // And stays there: no late step of the window manager moves it.
        std::this_thread::sleep_for(2s);
        EXPECT_EQ(game.geometry().width, width);
        EXPECT_EQ(game.geometry().height, height);
        const std::string kept = endFull ? "fullscreen = yes" : "fullscreen = no";
        EXPECT_NE(readFile(settings).find(kept), std::string::npos) << readFile(settings);

        game.tap("Escape");
        ASSERT_TRUE(game.process().wait(30s));
        EXPECT_EQ(game.process().exitCode(), 0) << game.process().err();
        EXPECT_NE(readFile(settings).find(kept), std::string::npos)
            << "as the game closed: " << readFile(settings);
    }
}

// Full screen kept from the last run: the window manager takes the new
// window through sizes of its own on the way, and every pixel of the screen
// is the game's once it is there. g then brings back a window whose title
// bar is on the screen.
TEST_F(UnderAWindowManager, FullScreenKeptFromTheLastRunFillsTheScreenAndGBringsBackAWholeWindow) {
    const auto screen = lines(xdotool({"getdisplaygeometry"}));
    ASSERT_FALSE(screen.empty());
    int screenW = 0, screenH = 0;
    ASSERT_EQ(std::sscanf(screen[0].c_str(), "%d %d", &screenW, &screenH), 2);
    const std::string settings = dir_.file("kept-full");
    std::ofstream(settings) << "controls-card-shown = yes\npause-on-focus-loss = no\nfullscreen = yes\n";
    GameRun game({"--seed", "20", "--settings", settings});
    ASSERT_TRUE(game.open()) << game.process().err();
    ASSERT_TRUE(game.waitForSize(screenW, screenH));
    // Long enough for any late step of the window manager.
    std::this_thread::sleep_for(4s);
    const Image shot = screenshot();
    ASSERT_EQ(shot.width, screenW);
    // The galaxy's sky is pale everywhere; nothing of it is black.
    int unpainted = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if ((y < 40 || x >= shot.width - 8) && near(shot.at(x, y), Rgb{0, 0, 0}, 8)) ++unpainted;
    EXPECT_EQ(unpainted, 0) << "pixels of the screen's top rows and right columns left black";

    game.tap("g");
    ASSERT_TRUE(game.waitForSize(1024, 768));
    const Geometry g = game.geometry();
    EXPECT_GE(g.y, 15) << "the title bar above the window is off the screen";
    EXPECT_GE(g.x, 0);
    EXPECT_LE(g.x + g.width, screenW);
    EXPECT_LE(g.y + g.height, screenH);
    game.tap("Escape");
    ASSERT_TRUE(game.process().wait(30s));
    EXPECT_EQ(game.process().exitCode(), 0) << game.process().err();
}

}  // namespace
}  // namespace e2e

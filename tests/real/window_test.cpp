// The real window: its size and context, input events as the app receives
// them (sent through the X server with xdotool), the paced run loop, full
// screen, and the game's program without a display and closed with Esc.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.h"
#include "kit/real/render_stats.h"
#include "support/real_window.h"
#include "support/temp_file.h"

namespace {

// Records what the window hands to the app.
struct RecordingApp : ofBaseApp {
    std::vector<int> pressed, released;
    std::vector<std::pair<int, int>> moved, dragged;
    int buttonsPressed = 0, buttonsReleased = 0;
    std::vector<std::pair<int, int>> resized;
    int setups = 0, updates = 0, draws = 0, exits = 0;
    int closeAfterUpdates = -1;

    void setup() override { ++setups; }
    void update() override {
        ++updates;
        if (updates == closeAfterUpdates) kit::real::requestClose();
    }
    void draw() override { ++draws; }
    void exit() override { ++exits; }
    void keyPressed(int key) override { pressed.push_back(key); }
    void keyReleased(int key) override { released.push_back(key); }
    void mouseMoved(int x, int y) override { moved.emplace_back(x, y); }
    void mouseDragged(int x, int y, int) override { dragged.emplace_back(x, y); }
    void mousePressed(int, int, int) override { ++buttonsPressed; }
    void mouseReleased(int, int, int) override { ++buttonsReleased; }
    void windowResized(int w, int h) override { resized.emplace_back(w, h); }
};

// Focuses the window of process pid and runs xdotool's commands on it.
// Both --sync waits last for ever when the window never shows or never takes
// the focus (a game that ended meanwhile, a loaded server), so the whole
// command has a time limit and the test fails instead of hanging.
int xdotool(pid_t pid, const std::string& commands) {
    // Only a mapped window can take the focus.
    const std::string line = "timeout -k 2 30 xdotool search --sync --onlyvisible --all --pid " +
                             std::to_string(pid) + " --name . windowfocus --sync " + commands +
                             " >/dev/null 2>&1";
    return std::system(line.c_str());
}

void xdo(const std::string& commands) { ASSERT_EQ(xdotool(getpid(), commands), 0) << commands; }

struct ProgramRun {
    int status = -1;     // exit status, or -1 if it did not end by itself in time
    std::string errors;  // what it printed on stderr
};

// Starts the game's program, without DISPLAY if asked, sends keys to its
// window once it shows (if any are given) and waits for its end. On a busy
// machine keys that come while the game is still starting up can go
// unnoticed, so they are sent again each second until the program ends.
ProgramRun runGame(bool withDisplay, const std::string& keysOnceShown, int seconds) {
    const std::string program = realtest::programFolder() + "/orrery-drift";
    const TempFolder folder("kit-game");
    const std::string errors = folder.file("stderr");
    const pid_t child = fork();
    if (child == 0) {
        if (!withDisplay) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
#ifdef __SANITIZE_ADDRESS__
        // The system's OpenGL driver leaves a few blocks behind when GLFW
        // unloads it (a bare GLFW window opened and closed shows the same), and
        // the leak check would turn that into exit status 1. The game's own
        // leaks are checked by the headless tests.
        const char* asan = getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
        if (!std::freopen(errors.c_str(), "w", stderr)) _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ProgramRun run;
    if (child < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto nextKeys = std::chrono::steady_clock::now();
    int raw = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        if (!keysOnceShown.empty() && std::chrono::steady_clock::now() >= nextKeys) {
            xdotool(child, "key " + keysOnceShown);
            nextKeys = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == child) {
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    } else {
        kill(child, SIGKILL);
        waitpid(child, &raw, 0);
    }
    if (FILE* f = std::fopen(errors.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, f)) run.errors += buffer;
        std::fclose(f);
    }
    return run;
}

}  // namespace

TEST_F(RealWindow, OpensAtTheRequestedSizeWithOpenGL21) {
    EXPECT_EQ(kit::windowWidth(), 1024);
    EXPECT_EQ(kit::windowHeight(), 768);
    EXPECT_GE(epoxy_gl_version(), 21);
    const auto image = realtest::drawFrame([] {});
    EXPECT_EQ(image.width / image.scaleX, 1024) << "the viewport covers the whole window";
}

TEST_F(RealWindow, KeyReleasesArriveAsTheirCharacters) {
    RecordingApp app;
    xdo("key f key shift+f key space key g key k key l");
    ASSERT_TRUE(
        realtest::pumpUntil(app, [&] { return !app.released.empty() && app.released.back() == 'l'; }));
    // Keys without a character (shift here) come as 256 and above.
    auto characters = [](const std::vector<int>& keys) {
        std::vector<int> out;
        for (int k : keys) {
            if (k < 256) out.push_back(k);
        }
        return out;
    };
    EXPECT_EQ(characters(app.released), (std::vector<int>{'f', 'F', ' ', 'g', 'k', 'l'}));
    EXPECT_EQ(app.released.size(), 7u) << "and the shift key itself";
    EXPECT_EQ(app.pressed, app.released) << "presses reach the app too";
}

TEST_F(RealWindow, MotionWithAButtonHeldIsADragNotAMove) {
    RecordingApp app;
    xdo("mousemove --window %1 100 200");
    ASSERT_TRUE(realtest::pumpUntil(
        app, [&] { return !app.moved.empty() && app.moved.back() == std::pair(100, 200); }));
    realtest::pumpUntil(
        app, [] { return false; }, 100);  // whatever else the move brought
    EXPECT_TRUE(app.dragged.empty());

    app.moved.clear();
    xdo("mousedown 1 mousemove --window %1 300 250 mouseup 1");
    ASSERT_TRUE(realtest::pumpUntil(app, [&] { return app.buttonsReleased == 1; }));
    EXPECT_EQ(app.buttonsPressed, 1);
    ASSERT_FALSE(app.dragged.empty());
    EXPECT_EQ(app.dragged.back(), std::make_pair(300, 250));
    EXPECT_TRUE(app.moved.empty()) << "a drag must not move the pointer the craft steers by";
}

TEST_F(RealWindow, EscapeAsksTheWindowToClose) {
    RecordingApp app;
    ASSERT_FALSE(kit::real::closeRequested());
    xdo("key Escape");
    EXPECT_TRUE(realtest::pumpUntil(app, [] { return kit::real::closeRequested(); }));
    // Let the next test's loop run.
    kit::real::keepWindowAfterRun(true);
    app.closeAfterUpdates = 1;
    EXPECT_EQ(kit::runApp(app), 0);
    EXPECT_FALSE(kit::real::closeRequested());
}

TEST_F(RealWindow, RunLoopSetsUpOnceThenUpdatesAndDrawsAtMostSixtyTimesASecond) {
    RecordingApp app;
    app.closeAfterUpdates = 30;
    kit::real::keepWindowAfterRun(true);
    const auto start = std::chrono::steady_clock::now();
    const int status = kit::runApp(app);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(app.setups, 1);
    EXPECT_EQ(app.updates, 30);
    EXPECT_EQ(app.draws, 30);
    EXPECT_EQ(app.exits, 1);
    // 29 frame periods at least lie between the first and the thirtieth frame,
    // even where vertical sync is ignored.
    EXPECT_GE(elapsed, std::chrono::milliseconds(29 * 1000 / 60 - 5));
}

TEST_F(RealWindow, ResizeReachesTheAppAndTheViewFollows) {
    RecordingApp app;
    xdo("windowsize %1 800 600");
    ASSERT_TRUE(realtest::pumpUntil(
        app, [&] { return !app.resized.empty() && app.resized.back() == std::pair(800, 600); }));
    EXPECT_EQ(kit::windowWidth(), 800);
    EXPECT_EQ(kit::windowHeight(), 600);
    kit::background(0, 0, 0, 255, false);
    auto image = realtest::drawFrame([] {
        kit::setColor(255, 0, 0);
        kit::drawCircle(790, 590, 5);  // near the new corner
    });
    EXPECT_EQ(image.width / image.scaleX, 800);
    EXPECT_TRUE(realtest::near(image.at(790, 590), Color(255, 0, 0)));

    xdo("windowsize %1 1024 768");
    ASSERT_TRUE(realtest::pumpUntil(app, [&] { return app.resized.back() == std::pair(1024, 768); }));
    image = realtest::drawFrame([] {});
    EXPECT_EQ(image.width / image.scaleX, 1024);
}

TEST_F(RealWindow, ElapsedMillisecondsFollowTheSteadyClock) {
    const uint64_t before = kit::elapsedMillis();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t after = kit::elapsedMillis();
    EXPECT_GE(after - before, 50u);
    EXPECT_LT(after - before, 5000u);
}

TEST_F(RealWindow, FullScreenFillsTheMonitorAndWindowedRestoresTheSize) {
    RecordingApp app;
    kit::setFullscreen(true);
    // The test display is 1280 by 1024.
    EXPECT_TRUE(
        realtest::pumpUntil(app, [] { return kit::windowWidth() > 1024 && kit::windowHeight() > 768; }))
        << kit::windowWidth() << " by " << kit::windowHeight();
    kit::setFullscreen(true);  // again: nothing changes
    kit::setFullscreen(false);
    EXPECT_TRUE(
        realtest::pumpUntil(app, [] { return kit::windowWidth() == 1024 && kit::windowHeight() == 768; }))
        << kit::windowWidth() << " by " << kit::windowHeight();
    const auto image = realtest::drawFrame([] {});
    EXPECT_EQ(image.width / image.scaleX, 1024) << "the view follows the window back";
}

TEST(GameProgram, WithoutADisplaySaysSoInOneLineAndFails) {
    const ProgramRun run = runGame(false, "", 20);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, -1) << "it should end by itself";
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    EXPECT_NE(run.errors.find("no display could be opened"), std::string::npos) << run.errors;
}

TEST(GameProgram, EscapeClosesItsWindowAndItEndsWithStatusZero) {
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display";
    const ProgramRun run = runGame(true, "Escape", 60);
    EXPECT_EQ(run.status, 0) << run.errors;
}

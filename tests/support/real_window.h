// Real-window tests: the one window of the test process, opened at first use
// and kept for every later test, and frames drawn by hand and read back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "kit/kit.h"
#include "kit/real/render_stats.h"

namespace realtest {

inline bool windowOpen() {
    // GLFW opens one window cleanly per process, so it stays for the whole run.
    static const bool open = kit::openWindow(1024, 768, kit::WindowMode::Windowed, "kit window test");
    return open;
}

// Drawing state back to the kit's defaults, as a fresh frame of a new app.
inline void resetDrawing() {
    kit::setColor(255, 255, 255, 255);
    kit::fill();
    kit::setLineWidth(1);
    kit::setSphereResolution(20);
    kit::real::setOneCallPerPrimitive(false);
}

// One frame: cleared to the background, drawn by draw, read back, presented.
inline kit::real::FrameImage drawFrame(const std::function<void()>& draw) {
    return kit::real::drawAndGrabFrame(draw);
}

// Channels within tolerance of each other.
inline ::testing::AssertionResult near(Color actual, Color expected, int tolerance = 2) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", "
                                             << int(actual.b) << "), expected (" << int(expected.r) << ", "
                                             << int(expected.g) << ", " << int(expected.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

// Polls the window's events into app until done() holds or the time passes;
// the default only ends a hang, as a loaded X server can be slow to deliver.
inline bool pumpUntil(ofBaseApp& app, const std::function<bool()>& done, int milliseconds = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        kit::real::pollEvents(app);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The folder of the test program; the game's program is built beside it.
inline std::string programFolder() {
    char buffer[4096] = {};
    const auto n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.find_last_of('/'));
}

}  // namespace realtest

// Every real-window test case opens (or reuses) the window first.
class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(realtest::windowOpen())
            << "no window under DISPLAY=" << (getenv("DISPLAY") ? getenv("DISPLAY") : "");
        realtest::resetDrawing();
    }
    void TearDown() override {
        realtest::resetDrawing();
        kit::real::unpinClock();
    }
};

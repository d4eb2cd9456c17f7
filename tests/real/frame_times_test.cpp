// The frame-time log: one line per presented frame, the time since the frame
// before and the CPU time the program spent in between.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/real/render_stats.h"
#include "support/real_window.h"

namespace {

// A file of this test process's own, removed again at the end.
struct OwnFile {
    std::string path = ::testing::TempDir() + "frame_times_" + std::to_string(getpid()) + ".txt";
    ~OwnFile() { std::remove(path.c_str()); }
};

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

}  // namespace

TEST_F(RealWindow, EveryPresentedFrameAfterTheFirstLogsItsIntervalAndCpuTime) {
    OwnFile log;
    ASSERT_TRUE(kit::logFrameTimes(log.path));
    constexpr int kFrames = 6;
    for (int i = 0; i < kFrames; ++i) {
        kit::real::beginFrame();
        kit::drawCircularGradient(Color(255, 255, 255, 80), Color(0, 0, 0, 80));
        kit::real::endFrame();
        kit::real::presentFrame();
    }
    ASSERT_TRUE(kit::logFrameTimes("")) << "ending the log closes the file";

    const auto logged = lines(log.path);
    ASSERT_EQ(logged.size(), static_cast<size_t>(kFrames - 1)) << "the first frame has none before it";
    double wallSum = 0;
    for (const std::string& line : logged) {
        std::istringstream fields(line);
        double interval = -1, cpu = -1;
        std::string rest;
        ASSERT_TRUE(fields >> interval >> cpu) << line;
        EXPECT_FALSE(fields >> rest) << "two numbers a line: " << line;
        EXPECT_GT(interval, 0) << line;
        EXPECT_GE(cpu, 0) << line;
        wallSum += interval;
    }
    EXPECT_GT(wallSum, 0);
}

TEST_F(RealWindow, AFrameTimeLogThatCannotBeWrittenIsRefused) {
    EXPECT_FALSE(kit::logFrameTimes("/nonexistent-folder/frame_times.txt"));
}

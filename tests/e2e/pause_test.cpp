// A game the player can put down, in its real window: p freezes the picture
// and the process goes quiet, p again moves the world on from where it stood;
// m silences the output and the choice is there at the next start; a damaged
// or unwritable settings file never stops the game.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "e2e/game_run.h"

namespace e2e {
namespace {

class Pause : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    }
};

// CPU seconds the process has spent, all its threads, from /proc.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The window's pixels alone.
std::vector<uint8_t> windowPixels(const Image& shot, const Geometry& g) {
    std::vector<uint8_t> out;
    for (int y = std::max(0, g.y); y < std::min(shot.height, g.y + g.height); ++y)
        for (int x = std::max(0, g.x); x < std::min(shot.width, g.x + g.width); ++x) {
            const Rgb c = shot.at(x, y);
            out.insert(out.end(),
                       {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)});
        }
    return out;
}

float peakOf(const std::vector<float>& samples, size_t from) {
    float peak = 0;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

TEST_F(Pause, PFreezesThePictureAndTheProcessGoesQuietThenTheWorldMovesOn) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().err();
    const auto [cx, cy] = game.centre();
    game.pointerAt(cx + 200, cy);  // the world scrolls left
    std::this_thread::sleep_for(500ms);
    game.tap("p");
    std::this_thread::sleep_for(700ms);
    const Geometry g = game.geometry();
    const auto first = windowPixels(screenshot(), g);
    const double cpuBefore = cpuSeconds(game.process().pid());
    std::this_thread::sleep_for(2s);
    const double cpuAfter = cpuSeconds(game.process().pid());
    const auto second = windowPixels(screenshot(), g);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "the picture moved while paused";
    const double share = (cpuAfter - cpuBefore) / 2.0;
    std::cout << "paused: " << share * 100 << " % of a core\n";
    EXPECT_LT(share, 0.02) << "paused, the game spends " << share * 100 << " % of a core";

    game.tap("p");
    std::this_thread::sleep_for(700ms);
    const Image going = screenshot();
    EXPECT_TRUE(windowPixels(going, g) != second) << "the world did not move on";
    EXPECT_TRUE(game.craftShown(going)) << "no longer dimmed";
    EXPECT_TRUE(game.process().running()) << game.process().describeEnd() << "\n" << game.process().err();
}

TEST_F(Pause, AnotherWindowTakingTheFocusPauses) {
    GameRun game(kOpenSpace);
    ASSERT_TRUE(game.open()) << game.process().err();
    ASSERT_TRUE(game.craftShown(screenshot()));
    xdotool({"windowfocus", "--sync", game.window()});
    std::this_thread::sleep_for(300ms);
    // The focus goes elsewhere (the screen's root window, as when another
    // program's window takes it): the game has lost it.
    const auto root = lines(xdotool({"search", "--maxdepth", "0", "--name", ""}));
    ASSERT_FALSE(root.empty());
    xdotool({"windowfocus", root[0]});
    EXPECT_TRUE(waitFor([&] { return !game.craftShown(screenshot()); }, 5s, 100ms))
        << "the game did not pause (its frame is not dimmed)";
    game.tap("p");
    EXPECT_TRUE(waitFor([&] { return game.craftShown(screenshot()); }, 5s, 100ms));
}

TEST_F(Pause, MSilencesTheOutputAndTheSettingSurvivesARestart) {
    TempFolder dir;
    const std::string settings = dir.file("settings");
    {
        GameRun game(std::vector<std::string>{"--seed", "20", "--settings", settings});
        ASSERT_TRUE(game.open()) << game.process().err();
        game.tap("m");
        std::this_thread::sleep_for(500ms);  // OpenAL glides to the new gain
        size_t from = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                from = readWaveSamples(game.wavePath()).size();
                return from > 0;
            },
            5s, 100ms));
        int channels = 0, rate = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                return readWaveSamples(game.wavePath(), &channels, &rate).size() >=
                       from + static_cast<size_t>(rate * channels);
            },
            15s, 100ms));
        EXPECT_EQ(peakOf(readWaveSamples(game.wavePath()), from), 0.0f) << "a second after m is not silent";
        EXPECT_NE(readFile(settings).find("mute = yes"), std::string::npos) << readFile(settings);
        xdotool({"key", "Escape"});
        EXPECT_TRUE(waitFor([&] { return !game.process().running(); }, 5s, 100ms));
    }
    GameRun again(std::vector<std::string>{"--seed", "20", "--settings", settings});
    ASSERT_TRUE(again.open()) << again.process().err();
    int channels = 0, rate = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            return readWaveSamples(again.wavePath(), &channels, &rate).size() >=
                       static_cast<size_t>(2 * rate * channels) &&
                   rate > 0;
        },
        15s, 100ms));
    EXPECT_EQ(peakOf(readWaveSamples(again.wavePath()), 0), 0.0f) << "the second start was not silent";
}

TEST_F(Pause, ADamagedOrUnwritableSettingsFileNeverStopsTheGame) {
    TempFolder dir;
    const std::string damaged = dir.file("damaged");
    std::ofstream(damaged) << "volume = much\n\x01\x02\nmute = no\n";
    const std::string blocker = dir.file("blocker");
    std::ofstream(blocker) << "";
    for (const std::string& path : {damaged, blocker + "/settings"}) {
        SCOPED_TRACE(path);
        GameRun game(std::vector<std::string>{"--seed", "20", "--settings", path});
        ASSERT_TRUE(game.open()) << game.process().err();
        game.tap("minus");
        game.tap("m");
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(game.process().running()) << game.process().describeEnd() << "\n" << game.process().err();
        // One line, however many changes failed to be kept.
        const auto said = lines(game.process().err());
        EXPECT_EQ(
            std::count_if(said.begin(), said.end(),
                          [](const std::string& l) { return l.find("settings:") != std::string::npos; }),
            1)
            << game.process().err();
    }
    EXPECT_NE(readFile(damaged).find("volume = 90"), std::string::npos) << "rewritten on the change";
}

}  // namespace
}  // namespace e2e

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
    // Paused once the frame is dimmed, however long the key took to arrive.
    ASSERT_TRUE(waitFor([&] { return !game.craftShown(screenshot()); }, 30s, 100ms)) << "p did not pause";
    std::this_thread::sleep_for(300ms);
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
    // A loop that goes on drawing while paused spends tens of per cent here.
    // The quiet game's own share, the line printed above, is 1 to 1.5 %, and
    // 2 % under the sanitizers: counted in the clock's 10 ms ticks, so near
    // it is no line to fail on. The bound stays well above it and far below
    // a drawing loop.
    EXPECT_LT(share, 0.10) << "paused, the game spends " << share * 100 << " % of a core";

    game.tap("p");
    Image going;
    EXPECT_TRUE(waitFor(
        [&] {
            going = screenshot();
            return game.craftShown(going) && windowPixels(going, g) != second;
        },
        30s, 100ms))
        << "the world did not move on, or stayed dimmed";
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
    EXPECT_TRUE(waitFor([&] { return !game.craftShown(screenshot()); }, 30s, 100ms))
        << "the game did not pause (its frame is not dimmed)";
    game.tap("p");
    EXPECT_TRUE(waitFor([&] { return game.craftShown(screenshot()); }, 30s, 100ms));
}

TEST_F(Pause, MSilencesTheOutputAndTheSettingSurvivesARestart) {
    TempFolder dir;
    const std::string settings = dir.file("settings");
    {
        GameRun game(std::vector<std::string>{"--seed", "20", "--settings", settings});
        ASSERT_TRUE(game.open()) << game.process().err();
        game.tap("m");
        // The game has taken the key once it keeps the choice; then OpenAL glides to the new gain.
        ASSERT_TRUE(waitFor([&] { return readFile(settings).find("mute = yes") != std::string::npos; }, 30s))
            << readFile(settings);
        std::this_thread::sleep_for(500ms);
        size_t from = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                from = readWaveSamples(game.wavePath()).size();
                return from > 0;
            },
            30s, 100ms));
        int channels = 0, rate = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                return readWaveSamples(game.wavePath(), &channels, &rate).size() >=
                       from + static_cast<size_t>(rate * channels);
            },
            30s, 100ms));
        EXPECT_EQ(peakOf(readWaveSamples(game.wavePath()), from), 0.0f) << "a second after m is not silent";
        EXPECT_NE(readFile(settings).find("mute = yes"), std::string::npos) << readFile(settings);
        xdotool({"key", "Escape"});
        EXPECT_TRUE(waitFor([&] { return !game.process().running(); }, 30s, 100ms));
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
        30s, 100ms));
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
        // m is taken after minus, and only then does the output fall silent:
        // by then both changes have been tried. The music never rests this long.
        int channels = 0, rate = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                const auto samples = readWaveSamples(game.wavePath(), &channels, &rate);
                const size_t half = static_cast<size_t>(rate * channels / 2);
                return rate > 0 && samples.size() >= 4 * half &&
                       peakOf(samples, samples.size() - half) == 0.0f;
            },
            30s, 100ms))
            << "the output never fell silent after m";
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

// The paused stretches a recording holds, in ms, in their order.
std::vector<int64_t> pausedStretches(const std::string& recording) {
    std::vector<int64_t> out;
    for (size_t at = recording.find(" P"); at != std::string::npos; at = recording.find(" P", at + 2))
        out.push_back(std::stoll(recording.substr(at + 2)));
    return out;
}

// The window's pixels but for the level note's corner, where a level changed
// within a pause shows and fades while the picture under it holds.
std::vector<uint8_t> pixelsBesideTheLevelNote(const Image& shot, const Geometry& g) {
    Image rest = shot;
    for (int y = std::max(0, g.y); y < std::min(shot.height, g.y + 120); ++y)
        for (int x = std::max(0, g.x + g.width - 260); x < std::min(shot.width, g.x + g.width); ++x)
            std::fill_n(rest.rgb.begin() + (static_cast<long>(y) * shot.width + x) * 3, 3, 0);
    return windowPixels(rest, g);
}

long long msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

TEST_F(Pause, ARecordedPauseAndLevelReplayTheSameInTheRunnerAndInAWindowWhereThePauseShows) {
    TempFolder dir;
    const std::string recording = dir.file("run.rec");
    std::string recorded;
    // The pause as the test saw it: it began between the p and the dimmed
    // frame, and ended between the second p and the frame drawn again.
    Clock::time_point pSent, pauseSeen, goOnSent, goingSeen;
    {
        GameRun game({"--seed", "20", "--record", recording});
        ASSERT_TRUE(game.open()) << game.process().err();
        const auto [cx, cy] = game.centre();
        game.pointerAt(cx + 150, cy + 60);
        std::this_thread::sleep_for(600ms);
        pSent = Clock::now();
        game.tap("p");
        ASSERT_TRUE(waitFor([&] { return !game.craftShown(screenshot()); }, 30s, 20ms)) << "p did not pause";
        pauseSeen = Clock::now();
        std::this_thread::sleep_for(1500ms);
        game.tap("minus");  // within the pause
        std::this_thread::sleep_for(500ms);
        game.pointerAt(cx - 120, cy - 90);
        goOnSent = Clock::now();
        game.tap("p");
        ASSERT_TRUE(waitFor([&] { return game.craftShown(screenshot()); }, 30s, 20ms)) << "p did not go on";
        goingSeen = Clock::now();
        std::this_thread::sleep_for(600ms);
        game.tap("minus");
        std::this_thread::sleep_for(300ms);
        game.tap("Escape");
        ASSERT_TRUE(game.process().wait(30s));
        EXPECT_EQ(game.process().exitCode(), 0) << game.process().err();
        recorded = summaryOf(game.process());
    }
    ASSERT_EQ(recorded.rfind("{\"frame\":", 0), 0u) << recorded;
    const std::string file = readFile(recording);
    EXPECT_NE(file.find("\n0 V100,0 "), std::string::npos) << "the level the run started at";
    EXPECT_NE(file.find(" V90,0 P"), std::string::npos) << "the level changed within the pause";
    EXPECT_NE(file.find(" V80,0 "), std::string::npos);
    const std::vector<int64_t> stretches = pausedStretches(file);
    ASSERT_EQ(stretches.size(), 2u) << file.substr(0, 300);
    const int64_t pausedMs = stretches[0] + stretches[1];
    // Whole milliseconds of the game's clock: one either way.
    EXPECT_GE(pausedMs, msBetween(pauseSeen, goOnSent) - 1) << "shorter than the pause was held";
    EXPECT_LE(pausedMs, msBetween(pSent, goingSeen) + 1) << "longer than the keys were apart";

    Process sim({simPath(), "--replay", recording});
    ASSERT_TRUE(sim.wait(30s));
    EXPECT_EQ(sim.exitCode(), 0) << sim.err();
    EXPECT_EQ(summaryOf(sim), recorded) << "the runner passes over the pause to the same summary";

    // In a window the pause shows as it did: the picture held, dimmed, for
    // the pause's length.
    GameRun replay({"--replay", recording});
    ASSERT_TRUE(waitFor([&] { return !findWindow(kTitle).empty() || !replay.process().running(); }, 30s));
    const std::string window = findWindow(kTitle);
    ASSERT_FALSE(window.empty()) << replay.process().err();
    const Geometry g = e2e::geometry(window);
    const auto dimmed = [&](const Image& shot) {
        return countNear(shot, g.x + g.width / 2, g.y + g.height / 2, 3, kCraftColor, 6) < 40;
    };
    ASSERT_TRUE(waitFor([&] { return !dimmed(screenshot()); }, 30s, 20ms))
        << "the replay never showed the craft";
    // The pause began after the last picture without it was taken.
    Clock::time_point lastPlaying = Clock::now();
    Image first;
    ASSERT_TRUE(waitFor(
        [&] {
            const auto taking = Clock::now();
            first = screenshot();
            if (dimmed(first)) return true;
            lastPlaying = taking;
            return false;
        },
        30s, 20ms))
        << "the replay never paused";
    int heldPictures = 0;
    bool moved = false;
    ASSERT_TRUE(waitFor(
        [&] {
            const Image shot = screenshot();
            if (!dimmed(shot)) return true;
            ++heldPictures;
            moved = moved || pixelsBesideTheLevelNote(shot, g) != pixelsBesideTheLevelNote(first, g);
            return false;
        },
        30s, 20ms))
        << "the replay never went on";
    // At least as long as it showed: the frame drawn again came before this.
    const long long shownMs = msBetween(lastPlaying, Clock::now());
    EXPECT_GE(heldPictures, 1) << "no second picture within the pause to compare";
    EXPECT_FALSE(moved) << "the picture moved during the pause";
    EXPECT_GE(shownMs, pausedMs - 300) << "shown for " << shownMs << " ms of " << pausedMs;
    ASSERT_TRUE(replay.process().wait(60s));
    EXPECT_EQ(replay.process().exitCode(), 0) << replay.process().err();
    EXPECT_EQ(summaryOf(replay.process()), recorded);
}

}  // namespace
}  // namespace e2e

// The game's command line as a player uses it: help and version, refusals,
// chosen galaxies, full screen and silence, and a run recorded under the test
// display, replayed by the runner and in a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "e2e/game_run.h"

namespace e2e {
namespace {

struct BadCommand {
    const char* name;
    std::vector<std::string> args;  // "@" stands for a file holding `file`
    std::string file;
    std::vector<std::string> words;  // the message names these
};

void PrintTo(const BadCommand& c, std::ostream* os) { *os << c.name; }

class GameBadCommand : public ::testing::TestWithParam<BadCommand> {};

// Refused before any window opens: without a display a window would fail
// with status 1 and its own message.
TEST_P(GameBadCommand, IsRefusedWithOneLinePointingAtHelpAndStatusTwo) {
    const BadCommand& c = GetParam();
    TempFolder dir;
    const std::string file = dir.file("given.rec");
    if (!c.file.empty()) std::ofstream(file) << c.file;
    std::vector<std::string> argv{gamePath()};
    for (const auto& a : c.args) argv.push_back(a == "@" ? file : a);

    Process game(argv, {{"DISPLAY", std::nullopt}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_TRUE(game.wait(20s));
    EXPECT_EQ(game.exitCode(), 2) << game.describeEnd() << "\n" << game.err();
    EXPECT_EQ(game.out(), "");
    const auto message = lines(game.err());
    ASSERT_EQ(message.size(), 1u) << game.err();
    EXPECT_EQ(message[0].rfind("orrery-drift: ", 0), 0u) << message[0];
    EXPECT_NE(message[0].find("--help"), std::string::npos) << message[0];
    for (const auto& word : c.words) EXPECT_NE(message[0].find(word), std::string::npos) << message[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameBadCommand,
    ::testing::Values(
        BadCommand{"UnknownOption", {"--speed", "3"}, "", {"\"--speed\""}},
        BadCommand{"NotAnOption", {"galaxy"}, "", {"\"galaxy\""}},
        BadCommand{"SeedMissing", {"--seed"}, "", {"--seed"}},
        BadCommand{"SeedNotANumber", {"--seed", "4x"}, "", {"\"4x\""}},
        BadCommand{"SeedTooBig", {"--seed", "4294967296"}, "", {"\"4294967296\""}},
        BadCommand{"FlagWithAValue", {"--mute=yes"}, "", {"--mute"}},
        BadCommand{"RecordingMissingItsFile", {"--record"}, "", {"--record"}},
        BadCommand{
            "RecordingInAMissingFolder", {"--record", "/nonexistent/run.rec"}, "", {"/nonexistent/run.rec"}},
        BadCommand{"RecordingOnAFullDisk", {"--record", "/dev/full"}, "", {"/dev/full"}},
        BadCommand{"NoRecordingToReplay", {"--replay", "/nonexistent/run.rec"}, "", {"/nonexistent/run.rec"}},
        BadCommand{"ReplayOfGarbage", {"--replay", "@"}, "GIF89a\x01\x02\n", {"line 1"}},
        BadCommand{"ReplayWithAMalformedLine",
                   {"--replay", "@"},
                   "orrery-drift recording 1\nseed 4\nwindow 1024 768 windowed\n0 p0\n1 t17 q\n",
                   {"line 5"}},
        BadCommand{
            "RecordAndReplay", {"--record", "a.rec", "--replay", "b.rec"}, "", {"--record", "--replay"}},
        BadCommand{"VideoWithoutAReplay", {"--video", "run.mp4"}, "", {"--video", "--replay"}},
        BadCommand{
            "VideoOfAnUnknownKind", {"--replay", "@", "--video", "run.avi"}, "", {"\"run.avi\"", ".mp4"}},
        BadCommand{"VideoSizeOdd",
                   {"--replay", "@", "--video", "run.mp4", "--video-size", "1023x768"},
                   "",
                   {"\"1023x768\""}},
        BadCommand{"VideoSizeNotASize",
                   {"--replay", "@", "--video", "run.mp4", "--video-size=big"},
                   "",
                   {"\"big\""}},
        BadCommand{"QualityUnknown",
                   {"--replay", "@", "--video", "run.mp4", "--quality", "ultra"},
                   "",
                   {"\"ultra\""}},
        BadCommand{
            "QualityWithoutAVideo", {"--replay", "@", "--quality", "best"}, "", {"--quality", "--video"}},
        BadCommand{"SettingsThatAreNoFile",
                   {"--settings", "/dev/null"},
                   "",
                   {"\"/dev/null\"", "not a regular file"}},
        BadCommand{"FrameTimesIntoADevice",
                   {"--frame-times", "/dev/zero"},
                   "",
                   {"\"/dev/zero\"", "not a regular file"}},
        BadCommand{"RecordingOverAFolder", {"--record", "/tmp"}, "", {"\"/tmp\"", "not a regular file"}},
        BadCommand{
            "VideoMaxWithoutAVideo", {"--replay", "@", "--video-max", "7"}, "", {"--video-max", "--video"}},
        // What a terminal would act on is shown escaped.
        BadCommand{"QualityWithATerminalsControls",
                   {"--replay", "@", "--video", "run.mp4", "--quality", "\x1b]0;owned\a\x1b[2J"},
                   "",
                   {"\"\\x1b]0;owned\\x07\\x1b[2J\""}},
        BadCommand{"FrameTimesInAMissingFolder",
                   {"--frame-times", "/nonexistent/times.txt"},
                   "",
                   {"--frame-times", "/nonexistent/times.txt"}}),
    [](const ::testing::TestParamInfo<BadCommand>& info) { return info.param.name; });

TEST(GameCommandLine, HelpListsEveryOptionAndKeyAndVersionNamesTheGame) {
    Process help({gamePath(), "--help"}, {{"DISPLAY", std::nullopt}});
    ASSERT_TRUE(help.wait(20s));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_EQ(help.out().rfind("Usage: orrery-drift [options]", 0), 0u) << help.out();
    for (const char* option :
         {"--seed N", "--fullscreen", "--mute", "--record FILE", "--replay FILE", "--frame-times FILE",
          "--video FILE", "--video-size WxH", "--quality Q", "--video-frames DIR", "-h, --help", "--version"})
        EXPECT_NE(help.out().find(option), std::string::npos) << option;
    // Every key the game and the shell around it take.
    for (const char* key : {"space", "arrow keys", "f and g", "k lines", "l silences", "p pauses", "m mutes",
                            "- and =", "(or +", "keypad's", "F12 or Print", "Esc"})
        EXPECT_NE(help.out().find(key), std::string::npos) << key;
    Process shortHelp({gamePath(), "-h"}, {{"DISPLAY", std::nullopt}});
    ASSERT_TRUE(shortHelp.wait(20s));
    EXPECT_EQ(shortHelp.exitCode(), 0);
    EXPECT_EQ(shortHelp.out(), help.out());

    Process version({gamePath(), "--version"}, {{"DISPLAY", std::nullopt}});
    ASSERT_TRUE(version.wait(20s));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(version.out().rfind("Orrery Drift ", 0), 0u) << version.out();
}

class GameWithOptions : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    }
};

// The stars' names where the first frames show them, the pointer on the craft.
std::vector<std::pair<int, int>> firstGalaxy(const std::vector<std::string>& args) {
    GameRun game(args);
    EXPECT_TRUE(game.open()) << game.process().err();
    std::this_thread::sleep_for(300ms);
    return inkPoints(screenshot(), game.geometry(), game.centre());
}

TEST_F(GameWithOptions, TheSameSeedShowsTheSameGalaxyAndAnotherSeedAnother) {
    const auto first = firstGalaxy({"--seed", "20"});
    const auto again = firstGalaxy({"--seed", "20"});
    const auto other = firstGalaxy({"--seed", "24"});
    ASSERT_GE(first.size(), 20u);
    // The craft may drift a few pixels before the pointer reaches it, and the
    // stars drift on their own for as long as the first frame takes: most of
    // the names, not all, agree on one shift (seen: 65 to 100 percent). Names
    // of another galaxy agree by chance (seen: 6 percent).
    const Shift same = sceneShift(first, again, 20);
    EXPECT_LE(std::abs(same.dx), 20);
    EXPECT_GE(same.votes, static_cast<int>(first.size()) * 4 / 10) << "the same seed showed other names";
    const Shift differ = sceneShift(first, other, 20);
    EXPECT_LT(differ.votes, static_cast<int>(first.size()) * 15 / 100)
        << "another seed showed the same names";
}

TEST_F(GameWithOptions, FullscreenOpensAtTheScreensSize) {
    const auto screen = lines(xdotool({"getdisplaygeometry"}));
    ASSERT_FALSE(screen.empty());
    int screenW = 0, screenH = 0;
    ASSERT_EQ(std::sscanf(screen[0].c_str(), "%d %d", &screenW, &screenH), 2);
    GameRun game({"--fullscreen", "--seed", "20"});
    ASSERT_TRUE(game.open()) << game.process().err();
    EXPECT_TRUE(game.waitForSize(screenW, screenH));
}

// --mute silences one run, with the sound device open, so that m can bring the
// sound back; the kept setting is not touched by it.
TEST_F(GameWithOptions, MuteStartsSilentAndMBringsTheSoundBack) {
    TempFolder dir;
    const std::string settings = dir.file("settings");
    GameRun game({"--mute", "--seed", "20", "--settings", settings});
    ASSERT_TRUE(game.open()) << game.process().err();
    int channels = 0, rate = 0;
    auto samples = [&] { return readWaveSamples(game.wavePath(), &channels, &rate); };
    // A second and a half of output, the intro and the galaxy's beat in it.
    ASSERT_TRUE(
        waitFor([&] { return samples().size() >= static_cast<size_t>(rate * channels * 3 / 2) && rate > 0; },
                30s, 100ms));
    const std::vector<float> silent = samples();
    EXPECT_EQ(*std::max_element(silent.begin(), silent.end()), 0.0f) << "--mute was heard";
    EXPECT_EQ(*std::min_element(silent.begin(), silent.end()), 0.0f) << "--mute was heard";

    game.tap("m");
    // However late the key is taken, the music comes back after it.
    const size_t from = samples().size();
    float peak = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            const std::vector<float> heard = samples();
            for (size_t i = from; i < heard.size(); ++i) peak = std::max(peak, std::abs(heard[i]));
            return peak > 0.01f;
        },
        30s, 100ms))
        << "m after --mute brought no sound back";
    EXPECT_EQ(readFile(settings).find("mute = yes"), std::string::npos) << readFile(settings);

    game.tap("Escape");
    ASSERT_TRUE(game.process().wait(30s));
    EXPECT_EQ(game.process().exitCode(), 0);
    EXPECT_EQ(game.process().err().find("sound"), std::string::npos) << game.process().err();
}

// Every frame the window shows after the first gets its line: two numbers,
// the milliseconds since the frame before and the CPU milliseconds spent.
TEST_F(GameWithOptions, FrameTimesLogsALinePerFrameShown) {
    TempFolder dir;
    const std::string log = dir.file("times.txt");
    const std::string recording = dir.file("run.rec");
    {
        // The recording tells how many frames have run, however slowly they come.
        GameRun game({"--seed", "20", "--frame-times", log, "--record", recording});
        ASSERT_TRUE(game.open()) << game.process().err();
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(waitFor([&] { return lastFrameRecorded(recording, game.process().pid()) > 12; }, 30s));
        game.tap("Escape");
        ASSERT_TRUE(game.process().wait(30s));
        EXPECT_EQ(game.process().exitCode(), 0) << game.process().err();
    }
    const auto logged = lines(readFile(log));
    // More than 12 frames run, in 1.5 s or more at up to 60 a second.
    EXPECT_GE(logged.size(), 10u);
    EXPECT_LE(logged.size(), 60u * 10);
    double shown = 0;
    for (const auto& line : logged) {
        double interval = -1, cpu = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &interval, &cpu), 2) << line;
        EXPECT_GT(interval, 0) << line;
        EXPECT_GE(cpu, 0) << line;
        shown += interval;
    }
    // The frames follow one another: together they span the run, no more.
    EXPECT_GE(shown, 1000) << "milliseconds between the first frame and the last";
    EXPECT_LE(shown, 60000);
}

TEST_F(GameWithOptions, ARecordedRunReplaysToTheSameSummaryInTheRunnerAndInAWindow) {
    TempFolder dir;
    const std::string recording = dir.file("run.rec");
    std::string recorded;
    {
        GameRun game({"--seed", "20", "--record", recording});
        ASSERT_TRUE(game.open()) << game.process().err();
        const auto [cx, cy] = game.centre();
        for (const auto& [dx, dy] : {std::pair{150, 0}, {150, 120}, {-100, 80}, {-160, -40}, {0, -150}}) {
            game.pointerAt(cx + dx, cy + dy);
            std::this_thread::sleep_for(400ms);
        }
        game.tap("k");
        std::this_thread::sleep_for(300ms);
        game.tap("Escape");
        ASSERT_TRUE(game.process().wait(30s));
        EXPECT_EQ(game.process().exitCode(), 0) << game.process().err();
        recorded = summaryOf(game.process());
    }
    ASSERT_EQ(recorded.rfind("{\"frame\":", 0), 0u) << recorded;
    const std::string file = readFile(recording);
    EXPECT_NE(file.find("\nsummary " + recorded + "\n"), std::string::npos);
    EXPECT_NE(file.find(" r107 "), std::string::npos) << "the k key is in the recording";

    Process sim({simPath(), "--replay", recording});
    ASSERT_TRUE(sim.wait(30s));
    EXPECT_EQ(sim.exitCode(), 0) << sim.err();
    EXPECT_EQ(summaryOf(sim), recorded);

    // In a window the player's own pointer does nothing, and the window
    // closes by itself at the end.
    GameRun replay({"--replay", recording});
    ASSERT_TRUE(waitFor([&] { return !findWindow(kTitle).empty() || !replay.process().running(); }, 30s));
    for (int i = 0; i < 6; ++i) {
        xdotool({"mousemove", std::to_string(100 + 150 * i), "200"});
        std::this_thread::sleep_for(150ms);
    }
    ASSERT_TRUE(replay.process().wait(60s));
    EXPECT_EQ(replay.process().exitCode(), 0) << replay.process().err();
    EXPECT_EQ(summaryOf(replay.process()), recorded);
}

// The first frames of a real recording, then frames whose clock reads a
// moment 31 years on, and no summary.
std::string farOffRecording() {
    std::istringstream real(readFile(std::string(ORRERY_TEST_DATA) + "/wander.rec"));
    std::string text;
    std::string line;
    for (int n = 0; n < 7 && std::getline(real, line); ++n) {
        // Three lines of header, frames 0 and 1 as recorded, 2 and 3 moved on.
        if (n < 5) {
            text += line + "\n";
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        text += word;
        while (words >> word)
            text += word[0] == 't' ? " t" + std::to_string(1000000000000 + std::stoll(word.substr(1)))
                                   : " " + word;
        text += "\n";
    }
    return text;
}

// A replay that sleeps through its wait instead of answering Esc would not
// end for 31 years; the bound below only ends that hang.
TEST_F(GameWithOptions, AReplayWaitingForAFarOffMomentEndsOnEsc) {
    TempFolder dir;
    const std::string recording = dir.file("far.rec");
    std::ofstream(recording) << farOffRecording();
    GameRun replay({"--replay", recording});
    // The first picture a replay shows is its frame 1, drawn once the frame's
    // recorded moment has come; the wait for frame 2's far-off one follows.
    ASSERT_TRUE(replay.open()) << replay.process().describeEnd() << "\n" << replay.process().err();
    replay.tap("Escape");
    ASSERT_TRUE(replay.process().wait(30s)) << "the replay did not answer Esc";
    EXPECT_EQ(replay.process().exitCode(), 0) << replay.process().err();
    EXPECT_NE(replay.process().err().find("replay stopped at frame 2 of 3"), std::string::npos)
        << replay.process().err();

    // The runner plays the same recording through at once. The leap in time
    // sends the game another way than the recording took (fewer clock
    // readings in frame 3), which it reports.
    Process sim({simPath(), "--replay", recording});
    ASSERT_TRUE(sim.wait(30s));
    EXPECT_EQ(sim.exitCode(), 1) << sim.describeEnd() << sim.err();
    EXPECT_EQ(summaryOf(sim).rfind("{\"frame\":3,", 0), 0u) << sim.out();
    EXPECT_EQ(lines(sim.err()).size(), 1u) << sim.err();
}

// An existing file at the recording's place stays as it was until the run
// ends; a run killed on the way leaves a recording that replays.
TEST_F(GameWithOptions, ARecordingKilledMidRunLeavesTheOldFileAndReplaysToItsLastWholeFrame) {
    TempFolder dir;
    const std::string target = dir.file("existing.rec");
    const std::string earlier = readFile(std::string(ORRERY_TEST_DATA) + "/wander.rec");
    std::ofstream(target) << earlier;
    GameRun game({"--seed", "20", "--record", target});
    ASSERT_TRUE(game.open()) << game.process().err();
    game.pointerAt(game.centre().first + 150, game.centre().second);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(readFile(target), earlier);
    kill(game.process().pid(), SIGKILL);
    ASSERT_TRUE(game.process().wait(30s));

    EXPECT_EQ(readFile(target), earlier);
    std::vector<std::string> parts;
    for (const auto& entry : fs::directory_iterator(dir.path))
        if (entry.path().filename().string().rfind("existing.rec.part-", 0) == 0)
            parts.push_back(entry.path());
    ASSERT_EQ(parts.size(), 1u);
    Process sim({simPath(), "--replay", parts[0]});
    ASSERT_TRUE(sim.wait(30s));
    EXPECT_EQ(sim.exitCode(), 0) << sim.err();
    EXPECT_EQ(sim.out().rfind("{\"frame\":", 0), 0u) << sim.out();
    EXPECT_NE(sim.err().find("cut short"), std::string::npos) << sim.err();
}

// A desktop logging out, a terminal's Ctrl-C or a kill: the run ends as Esc
// ends it, its recording whole under its name with the summary printed and
// appended, the player's settings file kept, and the signal's status.
TEST_F(GameWithOptions, ASignalWhileRecordingFinishesTheRunAsEscDoes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder dir;
        const std::string recording = dir.file("run.rec"), settings = dir.file("settings");
        const std::string kept = "# the player's note\ncontrols-card-shown = yes\nfuture-key = 7\n";
        std::ofstream(settings) << kept;
        GameRun game({"--seed", "20", "--record", recording, "--settings", settings});
        ASSERT_TRUE(game.open()) << game.process().err();
        ASSERT_TRUE(waitFor([&] { return lastFrameRecorded(recording, game.process().pid()) > 12; }, 30s));
        kill(game.process().pid(), signal);
        ASSERT_TRUE(game.process().wait(30s));
        EXPECT_EQ(game.process().exitCode(), 128 + signal) << game.process().err();
        const std::string summary = summaryOf(game.process());
        ASSERT_EQ(summary.rfind("{\"frame\":", 0), 0u) << game.process().out();
        EXPECT_NE(readFile(recording).find("\nsummary " + summary + "\n"), std::string::npos);
        EXPECT_EQ(readFile(settings), kept);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"run.rec", "settings"}));
    }
}

}  // namespace
}  // namespace e2e

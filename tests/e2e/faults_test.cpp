// Faults the built game meets on a player's machine: its data folder empty or
// full of garbage, no sound device, no display. It says what went wrong once
// and plays on, or, with no display, says so and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "e2e/game_run.h"

namespace e2e {
namespace {

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    }
};

// A copy of the game beside a data folder of our own; the game looks for its
// data beside itself, wherever it is started from.
struct GameCopy {
    TempFolder dir;
    std::string binary;
    GameCopy() {
        binary = dir.file("orrery-drift");
        fs::copy_file(gamePath(), binary);
        fs::create_directories(dir.path / "data" / "sounds");
    }
    std::string data(const std::string& name) const { return (dir.path / "data" / name).string(); }
};

std::vector<std::string> soundNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(binDir() + "/data/sounds"))
        if (entry.path().extension() == ".wav") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string garbage(size_t bytes, unsigned seed) {
    std::mt19937 gen(seed);
    std::string text(bytes, '\0');
    for (char& c : text) c = static_cast<char>(gen() & 0xff);
    return text;
}

// Runs the copy with sound to nowhere, plays until a star system is reached
// (so the feed shows a name and the next Area's sounds load), then presses
// Esc. Returns the game's log, or a failure.
struct PlayedRun {
    std::string log;
    bool reachedAStar = false;
    int exitCode = -1;
};

PlayedRun playUntilAStarThenQuit(const std::string& binary) {
    PlayedRun run;
    GameRun game(kStarNearby, Process::Env{{"ALSOFT_DRIVERS", "null"}}, binary);
    EXPECT_TRUE(game.open()) << game.process().describeEnd() << "\n" << game.process().err();
    run.reachedAStar = flyIntoAStar(game);
    std::this_thread::sleep_for(300ms);  // a few frames of the system
    EXPECT_TRUE(game.process().running()) << game.process().describeEnd() << "\n" << game.process().err();
    game.pointerAtCentre();
    game.tap("Escape");
    EXPECT_TRUE(game.process().wait(30s));
    run.exitCode = game.process().exitCode();
    run.log = game.process().err();
    return run;
}

// What a run without usable data must have logged: each failed load in the
// kit's words, every load of the same file once.
void expectEachLoadFailureLoggedOnce(const PlayedRun& run, const GameCopy& copy) {
    const auto log = lines(run.log);
    auto count = [&log](const std::string& text) {
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // The feed's font, the quote font and the notes the program draws over
    // the frame: three loads of one file.
    EXPECT_EQ(count("loadFont(): couldn't load font \"" + copy.data("spartan.ttf") + "\""), 3) << run.log;
    EXPECT_EQ(count("drawBitmapString(): couldn't load the fixed-width font"), 1) << run.log;
    for (const char* cue : {"introVORNAL", "hush", "hush2", "medtouch", "leaving1"}) {
        EXPECT_EQ(count(std::string("loadSound(): could not load \"sounds/") + cue + ".wav\""), 1)
            << cue << "\n"
            << run.log;
    }
    // Two Areas' beat, kick, bass and lead at least.
    EXPECT_GE(count("loadSound(): could not load \"sounds/"), 5 + 2 * 4 - 1) << run.log;
    // The star's name in the feed, drawn with no font.
    if (run.reachedAStar) {
        EXPECT_GE(count("drawString(): font not allocated"), 1) << run.log;
    }
    // Every line of the log says what failed; nothing else went wrong.
    for (const auto& line : log) {
        const bool known = line.find("couldn't load") != std::string::npos ||
                           line.find("could not load") != std::string::npos ||
                           line.find("font not allocated") != std::string::npos ||
                           line.rfind("[notice] ", 0) == 0;
        EXPECT_TRUE(known) << line;
    }
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(Faults, WithEveryDataFileMissingTheGameLogsEachLoadAndPlaysOn) {
    GameCopy copy;
    const PlayedRun run = playUntilAStarThenQuit(copy.binary);
    EXPECT_TRUE(run.reachedAStar);
    expectEachLoadFailureLoggedOnce(run, copy);
}

TEST_F(Faults, WithGarbageInPlaceOfTheFontsAndSoundsTheGameLogsEachLoadAndPlaysOn) {
    GameCopy copy;
    unsigned seed = 1;
    std::ofstream(copy.data("spartan.ttf"), std::ios::binary) << garbage(70000, seed++);
    std::ofstream(copy.data("DejaVuSansMono.ttf"), std::ios::binary) << garbage(300000, seed++);
    for (const auto& name : soundNames()) {
        // Some with a WAV header in front of the garbage, some empty.
        std::string bytes = seed % 3 == 0 ? std::string() : garbage(4000 + seed * 17, seed);
        if (seed % 3 == 1) bytes.replace(0, 12, std::string("RIFF\x10\0\0\0WAVE", 12));
        std::ofstream(copy.data("sounds/" + name), std::ios::binary) << bytes;
        ++seed;
    }
    const PlayedRun run = playUntilAStarThenQuit(copy.binary);
    EXPECT_TRUE(run.reachedAStar);
    expectEachLoadFailureLoggedOnce(run, copy);
}

TEST_F(Faults, WithNoSoundDeviceTheGameSaysSoOnceAndPlaysInSilence) {
    GameRun game(kOpenSpace, Process::Env{{"ALSOFT_DRIVERS", "nosuchdevice"}});
    ASSERT_TRUE(game.open()) << game.process().describeEnd() << "\n" << game.process().err();
    // It keeps drawing: the world scrolls when steered (or the craft flies
    // into a star on the way, which shows play goes on just as well).
    const auto [cx, cy] = game.centre();
    game.pointerAt(cx, cy + 150);
    const Geometry g = game.geometry();
    Shift moved;
    EXPECT_TRUE(waitFor(
        [&] {
            const Image first = screenshot();
            std::this_thread::sleep_for(150ms);
            const Image second = screenshot();
            if (!galaxySkyShown(second, g)) return true;
            moved = sceneShift(detailPoints(first, g, {game.pointer()}),
                               detailPoints(second, g, {game.pointer()}));
            return moved.dy <= -10;
        },
        30s, 10ms));
    game.pointerAtCentre();
    game.tap("Escape");
    ASSERT_TRUE(game.process().wait(30s));
    EXPECT_EQ(game.process().exitCode(), 0);
    const auto log = lines(game.process().err());
    const auto sound = std::count_if(
        log.begin(), log.end(), [](const std::string& l) { return l.find("sound") != std::string::npos; });
    EXPECT_EQ(sound, 1) << game.process().err();
    EXPECT_NE(game.process().err().find("no sound device"), std::string::npos) << game.process().err();
}

TEST(GameWithoutDisplay, SaysSoInOneLineAndEndsWithAFailureStatus) {
    Process game({gamePath()},
                 {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"ALSOFT_DRIVERS", "null"}});
    ASSERT_TRUE(game.wait(20s));
    ASSERT_TRUE(game.exitedNormally()) << game.describeEnd();
    EXPECT_NE(game.exitCode(), 0);
    const auto log = lines(game.err());
    ASSERT_EQ(log.size(), 1u) << game.err();
    EXPECT_NE(log[0].find("no display"), std::string::npos) << log[0];
    EXPECT_EQ(game.out(), "");
}

// A recording asked for over an existing file leaves it as it was when the
// run never starts, and nothing beside it.
TEST(GameWithoutDisplay, LeavesAnExistingRecordingAsItWas) {
    TempFolder dir;
    const std::string target = dir.file("existing.rec");
    const std::string earlier = readFile(std::string(ORRERY_TEST_DATA) + "/wander.rec");
    std::ofstream(target) << earlier;
    Process game({gamePath(), "--record", target},
                 {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"ALSOFT_DRIVERS", "null"}});
    ASSERT_TRUE(game.wait(20s));
    EXPECT_EQ(game.exitCode(), 1) << game.describeEnd();
    EXPECT_EQ(readFile(target), earlier);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(GameWithoutOpenGl21, SaysSoInOneLineAndEndsWithAFailureStatus) {
    // Mesa can be told to offer an older OpenGL than the game asks for.
    Process game(
        {gamePath()},
        {{"MESA_GL_VERSION_OVERRIDE", "1.4"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"ALSOFT_DRIVERS", "null"}});
    ASSERT_TRUE(game.wait(20s));
    ASSERT_TRUE(game.exitedNormally()) << game.describeEnd();
    EXPECT_NE(game.exitCode(), 0);
    const auto log = lines(game.err());
    ASSERT_EQ(log.size(), 1u) << game.err();
    EXPECT_NE(log[0].find("OpenGL 2.1"), std::string::npos) << log[0];
    EXPECT_EQ(game.out(), "");
}

}  // namespace
}  // namespace e2e

// The screenshot key in the built game under the test display: the picture
// in the pictures folder is the window's own pixels, the note over the frame
// is not in it, and the run plays on as if the key had not been pressed.
#include <gtest/gtest.h>

#include "e2e/game_run.h"

namespace e2e {
namespace {

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    }
};

// The window's part of a picture of the whole screen.
Image windowPart(const Image& screen, const Geometry& g) {
    Image part;
    part.width = g.width;
    part.height = g.height;
    for (int y = g.y; y < g.y + g.height; ++y)
        for (int x = g.x; x < g.x + g.width; ++x) {
            const Rgb c = screen.at(x, y);
            part.rgb.insert(part.rgb.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                             static_cast<uint8_t>(c.b)});
        }
    return part;
}

// The finished pictures in a folder; a picture being written has a hidden
// temporary name until it is whole.
std::vector<fs::path> picturesIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().filename().string()[0] != '.') found.push_back(entry.path());
    return found;
}

size_t filesIn(const fs::path& folder) {
    std::error_code ignored;
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder, ignored), fs::directory_iterator{}));
}

// The frame of the recording in which the key went up.
int64_t frameOfKey(const std::string& recording, const std::string& token) {
    for (const auto& line : lines(readFile(recording)))
        if (line.find(" " + token) != std::string::npos) return std::atoll(line.c_str());
    return -1;
}

long differingPixels(const Image& a, const Image& b) {
    long n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}

TEST_F(Screenshot, F12SavesTheWindowsPixelsInThePicturesFolderAndTheRunPlaysOnUnchanged) {
    TempFolder home;
    const std::string recording = home.file("run.rec");
    GameRun game({"--seed", "20", "--record", recording},
                 {{"HOME", home.path.string()}, {"XDG_CONFIG_HOME", std::nullopt}});
    ASSERT_TRUE(game.open()) << game.process().err();
    // With the pointer on the craft the galaxy stands almost still once the
    // opening warp is over, 120 world ticks at most one a frame, however
    // slowly the frames come (and the first start's card, which the pointer's
    // move fades in a second, is long gone): only the craft's outline stirs.
    ASSERT_TRUE(waitFor([&] { return lastFrameRecorded(recording, game.process().pid()) > 150; }, 60s, 100ms))
        << "the game did not get past its opening";
    const Image before = windowPart(screenshot(), game.geometry());

    game.tap("F12");
    // The note shows for two seconds of the clock on the wall: the window is
    // watched for it at once (it covers some 4000 pixels; the craft's outline
    // stirs a few hundred).
    Image withNote;
    ASSERT_TRUE(waitFor(
        [&] {
            withNote = windowPart(screenshot(), game.geometry());
            return differingPixels(withNote, before) > 2000;
        },
        30s))
        << "no note showed";
    const fs::path folder = home.path / "Pictures" / "Orrery Drift";
    ASSERT_TRUE(waitFor([&] { return picturesIn(folder).size() == 1; }, 30s));
    const fs::path picture = picturesIn(folder).front();
    EXPECT_EQ(picture.filename().string().rfind("orrery-drift-", 0), 0u) << picture;
    EXPECT_EQ(picture.extension(), ".png");
    // The note says where it went, and the log says it too.
    ASSERT_TRUE(
        waitFor([&] { return game.process().err().find("screenshot: saved") != std::string::npos; }, 30s));
    EXPECT_NE(game.process().err().find(picture.string()), std::string::npos) << game.process().err();
    // Print does the same, under a name of its own, while the first note
    // still shows: the second picture holds no note either.
    game.tap("Print");
    ASSERT_TRUE(waitFor([&] { return picturesIn(folder).size() == 2; }, 30s));
    std::this_thread::sleep_for(300ms);

    TempFolder work;
    int code = -1;
    capture({"/usr/bin/convert", picture.string(), "ppm:" + work.file("shot.ppm")}, &code);
    ASSERT_EQ(code, 0);
    const Image saved = parsePpm(readFile(work.file("shot.ppm")));
    ASSERT_EQ(saved.width, before.width) << "the window's own size";
    ASSERT_EQ(saved.height, before.height);
    // The window as imported just before: the same but for the craft's
    // outline, and no note; the window with the note shows it low down.
    std::cout << "pixels differing from the picture before: " << differingPixels(saved, before) << " saved, "
              << differingPixels(withNote, before) << " with the note\n";
    EXPECT_LT(differingPixels(saved, before), 1000);
    EXPECT_GT(differingPixels(withNote, before), differingPixels(saved, before) + 500)
        << "the note is not in it";

    game.tap("Escape");
    ASSERT_TRUE(game.process().wait(30s));
    EXPECT_EQ(game.process().exitCode(), 0) << game.process().err();
    EXPECT_EQ(filesIn(folder), 2u) << "no temporary file is left";
    const std::string summary = lines(game.process().out()).back();
    const int64_t keyFrame = frameOfKey(recording, "r557");
    ASSERT_GT(keyFrame, 0) << "F12 is recorded like any key";
    Process sim({simPath(), "--replay", recording});
    ASSERT_TRUE(sim.wait(60s));
    EXPECT_EQ(sim.exitCode(), 0) << sim.err();
    EXPECT_EQ(sim.out(), summary + "\n") << "the replay, keys and all, ends as the run did";

    // Pixel for pixel: the frames the window showed when the keys went up,
    // as the window replay of the recording draws them again.
    if (!fs::exists(binDir() + "/real_frame_shots"))
        GTEST_SKIP() << "needs real_frame_shots (built with the benchmarks)";
    const int64_t printFrame = frameOfKey(recording, "r539");
    ASSERT_GT(printFrame, keyFrame);
    Process shots({binDir() + "/real_frame_shots", "replay", recording, work.file("shots"),
                   std::to_string(keyFrame), std::to_string(printFrame)});
    ASSERT_TRUE(shots.wait(300s));
    ASSERT_EQ(shots.exitCode(), 0) << shots.err();
    const auto pictures = picturesIn(folder);
    ASSERT_EQ(pictures.size(), 2u);
    const std::pair<int64_t, fs::path> taken[] = {
        {keyFrame, picture}, {printFrame, pictures[0] == picture ? pictures[1] : pictures[0]}};
    for (const auto& [frame, file] : taken) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06lld.ppm", static_cast<long long>(frame));
        const Image shown = parsePpm(readFile(work.file("shots") + name));
        capture({"/usr/bin/convert", file.string(), "ppm:" + work.file("taken.ppm")}, &code);
        const Image kept = parsePpm(readFile(work.file("taken.ppm")));
        ASSERT_EQ(shown.rgb.size(), kept.rgb.size()) << file;
        EXPECT_EQ(differingPixels(kept, shown), 0)
            << file << ": pixels that differ from the window's frame " << frame;
    }
}

// Paused, F12 still saves the game's frame: the one that stands in the
// window, without the shell's dimming and words over it. The key reaches
// neither the game nor the recording, which replays, pause and all.
TEST_F(Screenshot, F12WhilePausedSavesTheStandingFrameWithoutThePauseOverIt) {
    TempFolder home;
    const std::string recording = home.file("run.rec");
    GameRun game({"--seed", "20", "--record", recording},
                 {{"HOME", home.path.string()}, {"XDG_CONFIG_HOME", std::nullopt}});
    ASSERT_TRUE(game.open()) << game.process().err();
    std::this_thread::sleep_for(1s);
    game.tap("p");
    ASSERT_TRUE(waitFor([&] { return !game.craftShown(screenshot()); }, 30s, 100ms)) << "not paused";
    std::this_thread::sleep_for(300ms);
    const Image paused = windowPart(screenshot(), game.geometry());

    game.tap("F12");
    const fs::path folder = home.path / "Pictures" / "Orrery Drift";
    ASSERT_TRUE(waitFor([&] { return picturesIn(folder).size() == 1; }, 30s)) << game.process().err();
    TempFolder work;
    int code = -1;
    capture({"/usr/bin/convert", picturesIn(folder).front().string(), "ppm:" + work.file("shot.ppm")}, &code);
    ASSERT_EQ(code, 0);
    const Image saved = parsePpm(readFile(work.file("shot.ppm")));
    ASSERT_EQ(saved.width, paused.width) << "the window's own size";
    ASSERT_EQ(saved.height, paused.height);
    // The pause lays black at 140 of 255 over the frame, and two lines of
    // words on a panel at the middle: the window is the picture darkened
    // so, but where the words are.
    long notDarkened = 0;
    for (size_t i = 0; i + 2 < saved.rgb.size(); i += 3) {
        const int x = static_cast<int>(i / 3) % saved.width, y = static_cast<int>(i / 3) / saved.width;
        if (std::abs(x - saved.width / 2) < 160 && y > saved.height / 2 - 30 && y < saved.height / 2 + 70)
            continue;
        bool off = false;
        for (size_t c = i; c < i + 3; ++c)
            off = off ||
                  std::abs((saved.rgb[c] * (255 - 140) + 127) / 255 - static_cast<int>(paused.rgb[c])) > 2;
        notDarkened += off;
    }
    const long pixels = static_cast<long>(saved.rgb.size() / 3);
    std::cout << "pixels: " << notDarkened << " not the picture darkened, " << differingPixels(saved, paused)
              << " differing, of " << pixels << "\n";
    EXPECT_LT(notDarkened, pixels / 100) << "the picture is not the frame under the pause";
    EXPECT_GT(differingPixels(saved, paused), pixels / 2) << "the pause is in the picture";

    game.tap("p");
    EXPECT_TRUE(waitFor([&] { return game.craftShown(screenshot()); }, 30s, 100ms))
        << "the game did not go on";
    game.tap("Escape");
    ASSERT_TRUE(game.process().wait(30s));
    EXPECT_EQ(game.process().exitCode(), 0) << game.process().err();
    EXPECT_EQ(frameOfKey(recording, "r557"), -1) << "the game heard F12 during the pause";
    Process sim({simPath(), "--replay", recording});
    ASSERT_TRUE(sim.wait(60s));
    EXPECT_EQ(sim.exitCode(), 0) << sim.err();
    EXPECT_EQ(sim.out(), lines(game.process().out()).back() + "\n") << "the replay ends as the run did";
}

TEST_F(Screenshot, AFolderThatCannotBeWrittenIsLoggedInOneLineAndTheGamePlaysOn) {
    TempFolder home;
    std::ofstream(home.file("Pictures")) << "a file where the folder would be\n";
    GameRun game({"--seed", "20"}, {{"HOME", home.path.string()}, {"XDG_CONFIG_HOME", std::nullopt}});
    ASSERT_TRUE(game.open()) << game.process().err();
    game.tap("F12");
    ASSERT_TRUE(waitFor([&] { return game.process().err().find("screenshot:") != std::string::npos; }, 30s));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(game.process().running()) << game.process().describeEnd();
    std::vector<std::string> said;
    for (const auto& line : lines(game.process().err()))
        if (line.find("screenshot") != std::string::npos) said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << game.process().err();
    EXPECT_EQ(said[0].rfind("[error] screenshot: cannot write", 0), 0u) << said[0];
    EXPECT_TRUE(game.craftShown(screenshot())) << "the game plays on";
    game.tap("Escape");
    ASSERT_TRUE(game.process().wait(30s));
}

}  // namespace
}  // namespace e2e

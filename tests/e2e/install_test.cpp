// The game installed with cmake --install under a prefix of its own: every
// file where a desktop expects it, and the program finding its data under
// share/ from wherever it is started. A copy with no data folder at all says
// where it looked, in one line, and plays on.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/game_run.h"

#ifndef ORRERY_BUILD_DIR
#error "ORRERY_BUILD_DIR must name the build folder"
#endif

namespace e2e {
namespace {

size_t wavCount(const fs::path& folder) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == ".wav";
    return count;
}

std::vector<std::string> errorLines(const std::string& log) {
    std::vector<std::string> errors;
    for (const auto& line : lines(log))
        if (line.rfind("[notice] ", 0) != 0) errors.push_back(line);
    return errors;
}

// Opens the game, waits for its first frame with the craft, presses Esc.
void playFirstFrameAndQuit(GameRun& game) {
    ASSERT_TRUE(game.open()) << game.process().describeEnd() << "\n" << game.process().err();
    game.tap("Escape");
    ASSERT_TRUE(game.process().wait(30s));
    EXPECT_EQ(game.process().exitCode(), 0) << game.process().describeEnd();
}

TEST(Install, PutsEveryFileInTheUsualLayoutAndTheProgramFindsItsData) {
    TempFolder prefix;
    Process install({CMAKE_COMMAND, "--install", ORRERY_BUILD_DIR, "--prefix", prefix.path.string()});
    ASSERT_TRUE(install.wait(120s));
    ASSERT_EQ(install.exitCode(), 0) << install.out() << install.err();

    const fs::path root = prefix.path;
    const fs::path data = root / "share/orrery-drift";
    for (const char* file :
         {"bin/orrery-drift", "share/orrery-drift/spartan.ttf", "share/orrery-drift/DejaVuSansMono.ttf",
          "share/applications/io.github.orrerydrift.OrreryDrift.desktop",
          "share/metainfo/io.github.orrerydrift.OrreryDrift.metainfo.xml",
          "share/icons/hicolor/scalable/apps/orrery-drift.svg",
          "share/icons/hicolor/16x16/apps/orrery-drift.png",
          "share/icons/hicolor/256x256/apps/orrery-drift.png", "share/man/man6/orrery-drift.6.gz",
          "share/doc/orrery-drift/copyright"}) {
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    }
    // The whole generated sound set, and not the build's stamp beside it.
    EXPECT_EQ(wavCount(data / "sounds"), wavCount(fs::path(binDir()) / "data/sounds"));
    EXPECT_GT(wavCount(data / "sounds"), 100u);
    EXPECT_FALSE(fs::exists(data / "sounds/.generated"));
    EXPECT_FALSE(fs::exists(root / "bin/data"));
    // Both fonts' licences reach the copyright file.
    const std::string copyright = readFile((root / "share/doc/orrery-drift/copyright").string());
    EXPECT_NE(copyright.find("License: OFL-1.1"), std::string::npos);
    EXPECT_NE(copyright.find("License: bitstream-vera"), std::string::npos);

    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    GameRun game(Process::Env{{"ALSOFT_DRIVERS", "null"}}, (root / "bin/orrery-drift").string());
    playFirstFrameAndQuit(game);
    // Every font and sound loaded from share/: nothing but notices logged.
    EXPECT_EQ(errorLines(game.process().err()), std::vector<std::string>{});
}

TEST(Install, AProgramWithNoDataFolderSaysWhereItLookedOnceAndPlaysOn) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    TempFolder prefix;
    fs::create_directories(prefix.path / "games");
    const std::string binary = prefix.file("games/orrery-drift");
    fs::copy_file(gamePath(), binary);

    GameRun game(Process::Env{{"ALSOFT_DRIVERS", "null"}}, binary);
    playFirstFrameAndQuit(game);

    const auto errors = errorLines(game.process().err());
    ASSERT_FALSE(errors.empty());
    const std::string beside = prefix.file("games/data/");
    EXPECT_EQ(errors.front(), "[error] no data folder in \"" + beside + "\" or \"" +
                                  prefix.file("share/orrery-drift/") +
                                  "\": playing on without fonts and sounds");
    EXPECT_EQ(
        std::count_if(errors.begin(), errors.end(),
                      [](const std::string& l) { return l.find("no data folder") != std::string::npos; }),
        1);
    // Then each load fails on its own, naming the file it missed beside the program.
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "[error] loadFont(): couldn't load font \"" + beside + "spartan.ttf\""),
              errors.end())
        << game.process().err();
}

}  // namespace
}  // namespace e2e

// The settings' text and file: every value checked, a damaged line costing
// only its own value and one log line, writes that leave no half-written
// file, and a place that cannot be written that stops nothing.
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/headless.h"
#include "support/temp_file.h"

namespace {

// A missing file and an empty one both come back as "", so a test that must tell them apart has to
// check that the file exists by other means.
std::string readWhole(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The unnamed stream closes at the end of the statement, so the text is in the file before the
// caller's next line. Earlier content is truncated; a missing folder is not made.
void writeWhole(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A folder of the test's own, removed with it.
struct TempFolder {
    std::string path;
    TempFolder() {
        // mkdtemp needs the six X at the end and writes the chosen name over them in place, so
        // path then holds the real folder name.
        path = testing::TempDir() + "orrery-settings-XXXXXX";
        // An empty path marks the failure, since a constructor has no result to return. SetUp
        // checks for it, and remove_all on an empty path removes nothing.
        if (mkdtemp(path.data()) == nullptr) path.clear();
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

// Each of the five values set here differs from its default, so a field forgotten in either the
// writing or the reading shows up as an inequality.
TEST(SettingsText, ReadsWhatItWrites) {
    Settings s;
    s.volume = 30;
    s.muted = true;
    s.fullscreen = true;
    s.pauseOnFocusLoss = false;
    s.controlsCardShown = true;
    std::string problem;
    EXPECT_EQ(parseSettings(formatSettings(s), problem), s);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(parseSettings(formatSettings(Settings{}), problem), Settings{});
}

TEST(SettingsText, ADamagedLineCostsOnlyItsOwnValue) {
    struct Case {
        const char* text;
        int volume;
        bool muted;
        // Only the start of the message is given, so its later wording can change without breaking
        // a case.
        const char* problemStart;  // "" when all reads
    };
    const Case cases[] = {
        {"volume = 40\nmute = yes\n", 40, true, ""},
        {"  volume=0  \r\n# a comment\n\nmute =no", 0, false, ""},
        {"volume = 45\nmute = yes\n", 100, true, "line 1 \"volume = 45\""},
        {"volume = 110\nmute = yes\n", 100, true, "line 1"},
        {"volume = -10\n", 100, false, "line 1"},
        {"volume = loud\nmute = yes\n", 100, true, "line 1"},
        {"volume = 40\nmute = maybe\n", 40, false, "line 2 \"mute = maybe\""},
        {"volume 40\nmute = yes\n", 100, true, "line 1"},
        {"\x01\xff\xfe garbage\nvolume = 20\n", 20, false, "line 1"},
        // A later version's keys are passed over.
        {"volume = 20\ncolour = blue\n", 20, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        const Settings s = parseSettings(c.text, problem);
        EXPECT_EQ(s.volume, c.volume);
        EXPECT_EQ(s.muted, c.muted);
        // No case names this key, so it must keep its default whatever else the text holds.
        EXPECT_TRUE(s.pauseOnFocusLoss);
        // Every string starts with "", so the prefix check below would accept any message here; a
        // clean text needs the exact comparison.
        if (std::string(c.problemStart).empty()) {
            EXPECT_EQ(problem, "");
        } else {
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(problem.rfind(c.problemStart, 0), 0u) << problem;
        }
    }
}

// GoogleTest builds a new fixture for each test, so each one gets its own folder and an emptied
// log.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::reset();
        // A fatal failure in SetUp keeps the test body from running, so no test builds its paths
        // on an empty folder name.
        ASSERT_FALSE(folder.path.empty());
    }
    TempFolder folder;
};

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsQuietly) {
    // The folder "none" is missing as well as the file; neither counts as a problem worth a log
    // line.
    SettingsStore store = settingsFile(folder.path + "/none/settings");
    const Settings s = loadSettings(store);
    EXPECT_EQ(s, Settings{});
    EXPECT_TRUE(kit::headless::logLines().empty());
}

TEST_F(SettingsFile, IsWrittenWholeUnderATemporaryNameAndFoldersAreMade) {
    const std::string path = folder.path + "/orrery-drift/settings";
    Settings s;
    s.volume = 70;
    SettingsStore store = settingsFile(path);
    ASSERT_TRUE(saveSettings(store, s));
    EXPECT_EQ(readWhole(path), formatSettings(s));
    // A second store has nothing from the first save, so the values compared must come from the
    // file.
    SettingsStore again = settingsFile(path);
    EXPECT_EQ(loadSettings(again), s);
    // Nothing but the file itself is left in its folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path + "/orrery-drift"))
        ++entries;
    // A temporary file left behind would make this 2.
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(kit::headless::logLines().empty());
}

TEST_F(SettingsFile, ADamagedFileGivesDefaultsForWhatCannotBeReadAndOneLogLine) {
    const std::string path = folder.path + "/settings";
    writeWhole(path, "volume = 60\nmute = perhaps\nfullscreen = yes\n");
    SettingsStore store = settingsFile(path);
    const Settings s = loadSettings(store);
    EXPECT_EQ(s.volume, 60);
    EXPECT_FALSE(s.muted);
    EXPECT_TRUE(s.fullscreen);
    ASSERT_EQ(kit::headless::logLines().size(), 1u);
    EXPECT_NE(kit::headless::logLines()[0].text.find("line 2"), std::string::npos);
    // The next change writes it whole again.
    ASSERT_TRUE(saveSettings(store, s));
    std::string problem;
    // Only the message matters here: "mute = perhaps" must have been replaced by a value that
    // reads.
    parseSettings(readWhole(path), problem);
    EXPECT_EQ(problem, "");
}

// What the game cannot read it does not write over: the player's file, too
// large or not a file at all, is left as it is, and the log says so once.
TEST_F(SettingsFile, WhatCannotBeReadIsRefusedAtOnceAndNeverWrittenOver) {
    const std::string path = folder.path + "/settings";
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        const char* why;
    };
    // The first file is 12 + 70 * 1024 = 71692 bytes, over the bound of 65536. Its first line is
    // valid on purpose: if any of it were read, the volume would be 20 and not the default 100.
    const Case cases[] = {
        {"larger than the bound",
         [](const std::string& p) { writeWhole(p, "volume = 20\n" + std::string(70 * 1024, '#')); },
         "larger than 64 KiB"},
        {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a device",
         [](const std::string& p) { ASSERT_EQ(mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0); },
         "not a regular file"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::headless::reset();
        // All cases use the same path, and making a pipe, for one, fails where something already
        // exists.
        std::filesystem::remove_all(path);
        c.make(path);
        const auto before = std::filesystem::status(path).type();
        // Only a regular file is read for the later comparison; opening the pipe for reading would
        // wait for a writer that never comes.
        const std::string text = before == std::filesystem::file_type::regular ? readWhole(path) : "";
        SettingsStore store = settingsFile(path);
        // A pipe with no writer would hold the start here.
        EXPECT_EQ(loadSettings(store), Settings{});
        ASSERT_EQ(kit::headless::logLines().size(), 1u);
        const std::string line = kit::headless::logLines()[0].text;
        EXPECT_NE(line.find(c.why), std::string::npos) << line;
        EXPECT_NE(line.find("will not be kept this run"), std::string::npos) << line;
        Settings changed;
        changed.volume = 30;
        // The same store that failed to load must refuse the save, even though the values have
        // changed.
        EXPECT_FALSE(saveSettings(store, changed));
        EXPECT_EQ(kit::headless::logLines().size(), 1u) << "said once";
        EXPECT_EQ(std::filesystem::status(path).type(), before);
        if (before == std::filesystem::file_type::regular) {
            EXPECT_EQ(readWhole(path), text);
        }
        // One entry means that the refused save left no temporary file beside the original.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// A rewrite changes the game's own lines only: the player's comments, a
// later version's keys and lines the game cannot read stay where they were.
TEST(SettingsText, ARewriteKeepsEveryLineTheGameDoesNotOwn) {
    Settings s;
    s.volume = 30;
    s.muted = true;
    // In the last case the first volume line is rewritten where it stands and keeps its CR LF, the
    // second is dropped, and the commented one is not the game's. The four missing keys follow
    // with plain LF.
    const struct {
        const char* kept;
        const char* written;
    } cases[] = {
        {"",
         "# orrery-drift settings: key = value, written by the game\nvolume = 30\nmute = yes\n"
         "fullscreen = no\npause-on-focus-loss = yes\ncontrols-card-shown = no\n"},
        {"# mine\nfuture-key = 7\n  volume=80  \n\nmute = no\nfullscreen = no\npause-on-focus-loss = yes\n"
         "controls-card-shown = no\n# the end",
         "# mine\nfuture-key = 7\nvolume = 30\n\nmute = yes\nfullscreen = no\npause-on-focus-loss = yes\n"
         "controls-card-shown = no\n# the end\n"},
        // Own keys missing are added at the end; a later line of the same key goes; CR LF stays.
        {"volume = loud\r\nno equals sign\r\nvolume = 10\r\n# volume = 50\r\n",
         "volume = 30\r\nno equals sign\r\n# volume = 50\r\nmute = yes\nfullscreen = no\n"
         "pause-on-focus-loss = yes\ncontrols-card-shown = no\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        const std::string written = updateSettingsText(c.kept, s);
        EXPECT_EQ(written, c.written);
        std::string problem;
        // Only the values are compared: a kept line such as "no equals sign" is still reported as
        // a problem.
        EXPECT_EQ(parseSettings(written, problem), s);
    }
}

TEST_F(SettingsFile, KeepsThePlayersLinesAndItsLinkAcrossRewrites) {
    const std::string real = folder.path + "/dotfiles-settings", path = folder.path + "/settings";
    writeWhole(real, "# my own note\nvolume = 50\nfuture-key = 7\n");
    // Renaming a new file over the link would replace the link itself, so the save has to reach
    // the file it points to.
    std::filesystem::create_symlink(real, path);
    SettingsStore store = settingsFile(path);
    Settings s = loadSettings(store);
    EXPECT_EQ(s.volume, 50);
    s.volume = 60;
    ASSERT_TRUE(saveSettings(store, s));
    s.muted = true;
    // The second save, with no load between, must build on the first one's result: the mute line
    // added then is changed in place, not added again.
    ASSERT_TRUE(saveSettings(store, s));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // Read through the real name, since reading through path would also succeed if the link had
    // become a file.
    EXPECT_EQ(readWhole(real),
              "# my own note\nvolume = 60\nfuture-key = 7\nmute = yes\nfullscreen = no\n"
              "pause-on-focus-loss = yes\ncontrols-card-shown = no\n");
    EXPECT_TRUE(kit::headless::logLines().empty());
}

TEST_F(SettingsFile, AnUnwritablePlaceLogsOneLineAndLeavesNothing) {
    // A regular file where a folder should be: no one, root included, can write under it.
    const std::string blocker = folder.path + "/blocker";
    writeWhole(blocker, "");
    SettingsStore store = settingsFile(blocker + "/orrery-drift/settings");
    EXPECT_FALSE(saveSettings(store, Settings{}));
    ASSERT_EQ(kit::headless::logLines().size(), 1u);
    EXPECT_EQ(kit::headless::logLines()[0].level, kit::LogLevel::Error);
    // A repeated failure on the same store adds no second line, with the third argument given as
    // well.
    EXPECT_FALSE(saveSettings(store, Settings{}, true));
    EXPECT_EQ(kit::headless::logLines().size(), 1u);
    EXPECT_EQ(loadSettings(store), Settings{});
}

TEST(SettingsPath, FollowsXdgConfigHomeElseHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied now, because the setenv calls below may invalidate the pointer that getenv returned.
    const std::string keptXdg = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(defaultSettingsPath(), "/somewhere/config/orrery-drift/settings");
    unsetenv("XDG_CONFIG_HOME");
    // The expected paths are built from HOME, so it needs a value; one already set is kept.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(defaultSettingsPath(), std::string(std::getenv("HOME")) + "/.config/orrery-drift/settings");
    // A relative XDG_CONFIG_HOME is to be ignored.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(defaultSettingsPath(), std::string(std::getenv("HOME")) + "/.config/orrery-drift/settings");
    // The old pointer only tells whether the variable was set; its value comes from the copy. A
    // variable that was unset is removed again, not left empty for later tests.
    if (oldXdg) {
        setenv("XDG_CONFIG_HOME", keptXdg.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace

// The settings' text and file: every value checked, a damaged line costing
// only its own value and one log line, writes that leave no half-written
// file, and a place that cannot be written that stops nothing.
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/headless.h"
#include "support/temp_file.h"

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeWhole(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A folder of the test's own, removed with it.
struct TempFolder {
    std::string path;
    TempFolder() {
        path = testing::TempDir() + "orrery-settings-XXXXXX";
        if (mkdtemp(path.data()) == nullptr) path.clear();
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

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
        EXPECT_TRUE(s.pauseOnFocusLoss);
        if (std::string(c.problemStart).empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(problem.rfind(c.problemStart, 0), 0u) << problem;
        }
    }
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::reset();
        ASSERT_FALSE(folder.path.empty());
    }
    TempFolder folder;
};

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsQuietly) {
    const Settings s = loadSettings(settingsFile(folder.path + "/none/settings"));
    EXPECT_EQ(s, Settings{});
    EXPECT_TRUE(kit::headless::logLines().empty());
}

TEST_F(SettingsFile, IsWrittenWholeUnderATemporaryNameAndFoldersAreMade) {
    const std::string path = folder.path + "/orrery-drift/settings";
    Settings s;
    s.volume = 70;
    ASSERT_TRUE(saveSettings(settingsFile(path), s));
    EXPECT_EQ(readWhole(path), formatSettings(s));
    EXPECT_EQ(loadSettings(settingsFile(path)), s);
    // Nothing but the file itself is left in its folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path + "/orrery-drift"))
        ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(kit::headless::logLines().empty());
}

TEST_F(SettingsFile, ADamagedFileGivesDefaultsForWhatCannotBeReadAndOneLogLine) {
    const std::string path = folder.path + "/settings";
    writeWhole(path, "volume = 60\nmute = perhaps\nfullscreen = yes\n");
    const Settings s = loadSettings(settingsFile(path));
    EXPECT_EQ(s.volume, 60);
    EXPECT_FALSE(s.muted);
    EXPECT_TRUE(s.fullscreen);
    ASSERT_EQ(kit::headless::logLines().size(), 1u);
    EXPECT_NE(kit::headless::logLines()[0].text.find("line 2"), std::string::npos);
    // The next change writes it whole again.
    ASSERT_TRUE(saveSettings(settingsFile(path), s));
    std::string problem;
    parseSettings(readWhole(path), problem);
    EXPECT_EQ(problem, "");
}

TEST_F(SettingsFile, AnOversizedFileIsNotReadAtAll) {
    const std::string path = folder.path + "/settings";
    writeWhole(path, "volume = 20\n" + std::string(70 * 1024, '#'));
    EXPECT_EQ(loadSettings(settingsFile(path)), Settings{});
    EXPECT_EQ(kit::headless::logLines().size(), 1u);
}

TEST_F(SettingsFile, AnUnwritablePlaceLogsOneLineAndLeavesNothing) {
    // A regular file where a folder should be: no one, root included, can write under it.
    const std::string blocker = folder.path + "/blocker";
    writeWhole(blocker, "");
    const SettingsStore store = settingsFile(blocker + "/orrery-drift/settings");
    EXPECT_FALSE(saveSettings(store, Settings{}));
    ASSERT_EQ(kit::headless::logLines().size(), 1u);
    EXPECT_EQ(kit::headless::logLines()[0].level, kit::LogLevel::Error);
    EXPECT_FALSE(saveSettings(store, Settings{}, true));
    EXPECT_EQ(kit::headless::logLines().size(), 1u);
    EXPECT_EQ(loadSettings(store), Settings{});
}

TEST(SettingsPath, FollowsXdgConfigHomeElseHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string keptXdg = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(defaultSettingsPath(), "/somewhere/config/orrery-drift/settings");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(defaultSettingsPath(), std::string(std::getenv("HOME")) + "/.config/orrery-drift/settings");
    // A relative XDG_CONFIG_HOME is to be ignored.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(defaultSettingsPath(), std::string(std::getenv("HOME")) + "/.config/orrery-drift/settings");
    if (oldXdg) {
        setenv("XDG_CONFIG_HOME", keptXdg.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace

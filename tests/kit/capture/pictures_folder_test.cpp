// Where screenshots go: the XDG pictures folder as user-dirs.dirs names it
// (the kit's Linux form of the player's pictures folder), and a free name there.
#include "kit/capture/pictures_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "kit/platform.h"
#include "support/temp_file.h"

namespace {

namespace fs = std::filesystem;
using kit::capture::screenshotName;
using kit::platform::picturesFolder;

// A home folder of the test's own, with the environment pointing at it for
// as long as the object lives.
struct FakeHome {
    TempFolder home{"orrery-home"};
    // Refers into home, so it must be declared after it; members are initialised in the order they
    // are declared.
    const fs::path& path = home.path;
    // Empty means the variable was not set at all, which differs from set to an empty string and
    // is restored differently.
    std::optional<std::string> oldHome, oldConfig;
    FakeHome() {
        if (const char* v = std::getenv("HOME")) oldHome = v;
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) oldConfig = v;
        setenv("HOME", path.c_str(), 1);
        // Without this a setting from the machine running the tests would win over the .config
        // folder made here.
        unsetenv("XDG_CONFIG_HOME");
    }
    // Also runs when a failed ASSERT leaves the test early. The body is executed before home is
    // destroyed, so HOME no longer names the temporary folder by then.
    ~FakeHome() {
        oldHome ? setenv("HOME", oldHome->c_str(), 1) : unsetenv("HOME");
        oldConfig ? setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    }
    void userDirs(const fs::path& configFolder, const std::string& text) const {
        fs::create_directories(configFolder);
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the lookup reads it.
        std::ofstream(configFolder / "user-dirs.dirs") << text;
    }
};

struct FolderCase {
    const char* what;
    const char* userDirs;  // null: no file
    const char* expected;  // "~" stands for the home folder
};

class PicturesFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PicturesFolder, IsTheOneUserDirsNamesElsePicturesAtHome) {
    const FakeHome home;
    if (GetParam().userDirs != nullptr) home.userDirs(home.path / ".config", GetParam().userDirs);
    std::string expected = GetParam().expected;
    // Only a leading "~" is replaced, so the absolute path in the table is compared as written.
    if (expected[0] == '~') expected = home.path.string() + expected.substr(1);
    EXPECT_EQ(picturesFolder(), expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PicturesFolder,
    ::testing::Values(FolderCase{"no user-dirs.dirs", nullptr, "~/Pictures"},
                      FolderCase{"named under the home folder",
                                 "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                 "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                                 "~/Bilder"},
                      FolderCase{"an absolute path with an escaped quote",
                                 "XDG_PICTURES_DIR=\"/srv/my \\\"pics\\\"\"\n", "/srv/my \"pics\""},
                      FolderCase{"commented out", "#XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "~/Pictures"},
                      FolderCase{"the home folder itself: disabled", "XDG_PICTURES_DIR=\"$HOME/\"\n",
                                 "~/Pictures"},
                      FolderCase{"a relative path, which the format does not allow",
                                 "XDG_PICTURES_DIR=\"Bilder\"\n", "~/Pictures"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return "Case" + std::to_string(info.index); });

TEST(PicturesFolderConfig, IsReadFromXdgConfigHomeWhenSet) {
    const FakeHome home;
    home.userDirs(home.path / "elsewhere", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    // A second file in the default place with another answer: if XDG_CONFIG_HOME were ignored, the
    // result would be Bilder and not Fotos.
    home.userDirs(home.path / ".config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // Must follow the making of FakeHome, which unsets the variable; its destructor puts the old
    // value back.
    setenv("XDG_CONFIG_HOME", (home.path / "elsewhere").c_str(), 1);
    EXPECT_EQ(picturesFolder(), (home.path / "Fotos").string());
}

TEST(ScreenshotName, IsTheLocalTimeWithACounterWhereTheNameIsTaken) {
    const FakeHome home;
    const char* oldTz = std::getenv("TZ");
    // Copied because the setenv below may invalidate the pointer from getenv. Afterwards oldTz is
    // used only to tell whether TZ was set.
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ, so the expected local time is the same on every
    // machine.
    tzset();
    const std::time_t when = 1797362712;  // 2026-12-15 19:25:12 UTC
    const std::string folder = home.path.string();
    const std::string first = folder + "/orrery-drift-20261215-192512.png";
    EXPECT_EQ(screenshotName(folder, when), first);
    // The name counts as taken once a file exists, so each round creates the name it was just
    // given and expects the next number.
    std::ofstream(first) << "taken";
    EXPECT_EQ(screenshotName(folder, when), folder + "/orrery-drift-20261215-192512-2.png");
    std::ofstream(folder + "/orrery-drift-20261215-192512-2.png") << "taken";
    EXPECT_EQ(screenshotName(folder, when), folder + "/orrery-drift-20261215-192512-3.png");
    // A link to nowhere takes its name too: writing there would follow it.
    fs::create_symlink(folder + "/gone", folder + "/orrery-drift-20261215-192512-3.png");
    EXPECT_EQ(screenshotName(folder, when), folder + "/orrery-drift-20261215-192512-4.png");
    oldTz ? setenv("TZ", savedTz.c_str(), 1) : unsetenv("TZ");
    // The zone is state of the whole process, so it is put back for the tests that follow.
    tzset();
}

}  // namespace

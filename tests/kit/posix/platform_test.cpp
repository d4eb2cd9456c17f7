// The kit's calls to the system, as the recording and settings writers lean
// on them: a new file never takes an existing one's place, a finished file
// replaces the old one whole, and a folder made for the player is theirs alone.
#include "kit/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_file.h"

namespace {

// A missing file and an empty one both give an empty string, so tests that care about the
// difference check existence separately.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier content. The temporary stream closes at the end of the statement, so the text
// is in the file before the next call looks at it.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The caller owns the returned FILE and closes it. syncFile runs while it is still open, after the
// text has been put in the stream's buffer.
TEST(Platform, ANewFileIsWrittenWhereNothingWas) {
    TempFolder folder;
    const std::string path = folder.file("new");
    std::FILE* file = kit::platform::createNewFile(path);
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs("line\n", file), 0);
    EXPECT_TRUE(kit::platform::syncFile(file));
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(contents(path), "line\n");
}

TEST(Platform, ANewFileNeverTakesAnExistingOnesPlace) {
    TempFolder folder;
    const std::string path = folder.file("taken");
    write(path, "the player's");
    // Cleared first so that the EEXIST below comes from this call and not from an earlier failure.
    errno = 0;
    EXPECT_EQ(kit::platform::createNewFile(path), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(contents(path), "the player's");
}

// The old text is 20 characters and the new one 12, so writing over the old file without cutting
// it would leave a visible tail. The source must be gone afterwards: it is moved, not copied.
TEST(Platform, AFinishedFileReplacesTheOldOneWhole) {
    TempFolder folder;
    const std::string from = folder.file("new"), to = folder.file("kept");
    write(from, "the new text");
    write(to, "the old, longer text");
    ASSERT_TRUE(kit::platform::replaceFile(from, to));
    EXPECT_EQ(contents(to), "the new text");
    EXPECT_FALSE(std::filesystem::exists(from));
}

// Callers can report errno after a false return, and the target keeps its content because nothing
// replaced it.
TEST(Platform, AFailedReplacementSaysWhyAndLeavesTheTarget) {
    TempFolder folder;
    const std::string to = folder.file("kept");
    write(to, "kept");
    errno = 0;
    EXPECT_FALSE(kit::platform::replaceFile(folder.file("missing"), to));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(contents(to), "kept");
}

TEST(Platform, AFolderMadeForThePlayerIsTheirsAlone) {
    TempFolder folder;
    const std::string path = folder.file("settings");
    // With no bits masked, the 0700 below has to come from makePrivateFolder itself. The mask
    // belongs to the whole process, so it is restored before the first ASSERT, which could leave
    // the test early.
    const mode_t mask = umask(0);  // the widest mask a player could have
    const bool made = kit::platform::makePrivateFolder(path);
    umask(mask);
    ASSERT_TRUE(made);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // st_mode also holds the file type; the mask keeps the permission bits alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    errno = 0;
    // A folder that exists already gives false with EEXIST, which lets a caller tell it from a
    // real failure.
    EXPECT_FALSE(kit::platform::makePrivateFolder(path));
    EXPECT_EQ(errno, EEXIST);
}

// The last part of the path is taken as the file and left out, and the root isn't listed, so
// "/settings" gives nothing. Outermost first is the order in which missing folders can be created.
TEST(Platform, TheFoldersAboveAPathAreListedOutermostFirst) {
    struct Case {
        const char* path;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"/home/ana/.config/orrery-drift/settings",
         {"/home", "/home/ana", "/home/ana/.config", "/home/ana/.config/orrery-drift"}},
        {"settings", {}},
        {"/settings", {}},
        {"conf/settings", {"conf"}},
        // A backslash is a letter of a name on Linux, not a folder's end.
        {"/tmp/a\\b/settings", {"/tmp", "/tmp/a\\b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::platform::parentFolders(c.path), c.folders) << c.path;
}

TEST(Platform, TheProgramsFolderHoldsTheRunningProgram) {
    const std::string folder = kit::platform::executableFolder();
    ASSERT_FALSE(folder.empty());
    // Compares the files themselves and not their spelling, so links in the path don't matter. It
    // ties the test to a program named unit_tests.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(folder) / "unit_tests",
                                            std::filesystem::read_symlink("/proc/self/exe")));
    EXPECT_EQ(kit::platform::processId(), static_cast<long>(getpid()));
}

TEST(Platform, LocalTimeIsTheCalendarTimeInThePlayersZone) {
    // 2026-03-29 00:30:00 UTC, half past nine that morning in Tokyo.
    const std::time_t when = 1774744200;
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv. The pointer is later used only
    // to tell an unset TZ from an empty one.
    const std::string saved = old != nullptr ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const std::tm utc = kit::platform::localTime(when);
    // POSIX counts zone offsets westward, so JST-9 is nine hours ahead of UTC and 00:30 becomes
    // 09:30. tzset makes the C library take up each change.
    setenv("TZ", "JST-9", 1);
    tzset();
    const std::tm tokyo = kit::platform::localTime(when);
    if (old != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // Checked only after TZ is restored. tm_year counts from 1900 and tm_mon from 0, hence the
    // additions.
    EXPECT_EQ(utc.tm_year + 1900, 2026);
    EXPECT_EQ(utc.tm_mon + 1, 3);
    EXPECT_EQ(utc.tm_mday, 29);
    EXPECT_EQ(utc.tm_hour, 0);
    EXPECT_EQ(utc.tm_min, 30);
    EXPECT_EQ(tokyo.tm_mday, 29);
    EXPECT_EQ(tokyo.tm_hour, 9);
}

}  // namespace

// The one writer of the player's files, against what may stand at the target
// or at its temporary name: a link, a planted link, a device, a pipe, a
// folder. The player's file is replaced whole or not at all, never through a
// link it did not name and never in place of something that is not a file.
#include "kit/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_file.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool isLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

struct Case {
    const char* name;
    // Sets up what stands at the target ("target" in the folder) and beside it.
    void (*setUp)(const TempFolder& folder);
    bool written;  // the new text reaches the file the target names
    // After the write: what must still hold (the link a link, the node a node, a victim untouched).
    bool (*holds)(const TempFolder& folder);
    std::vector<std::string> left;  // the folder's names afterwards, sorted
};

std::string firstHiddenName() { return ".target." + std::to_string(getpid()) + "-1"; }

const Case kCases[] = {
    {"nothing there yet", [](const TempFolder&) {}, true, [](const TempFolder&) { return true; }, {"target"}},
    {"a file of the player's",
     [](const TempFolder& f) { write(f.file("target"), "old, longer text"); },
     true,
     [](const TempFolder&) { return true; },
     {"target"}},
    {"a link to the player's file",
     [](const TempFolder& f) {
         fs::create_directory(f.file("real"));
         write(f.file("real/settings"), "old");
         fs::create_symlink("real/settings", f.file("target"));
     },
     true,
     [](const TempFolder& f) {
         return isLink(f.file("target")) && contents(f.file("real/settings")) == "new";
     },
     {"real", "target"}},
    {"a link to a link to a file not there yet",
     [](const TempFolder& f) {
         fs::create_symlink(f.file("middle"), f.file("target"));
         fs::create_symlink("end", f.file("middle"));
     },
     true,
     [](const TempFolder& f) { return isLink(f.file("middle")) && contents(f.file("end")) == "new"; },
     {"end", "middle", "target"}},
    {"a link planted at the temporary name",
     [](const TempFolder& f) {
         write(f.file("victim"), "the victim's");
         fs::create_symlink(f.file("victim"), f.file(firstHiddenName()));
     },
     true,
     [](const TempFolder& f) {
         return contents(f.file("victim")) == "the victim's" && isLink(f.file(firstHiddenName()));
     },
     {firstHiddenName(), "target", "victim"}},
    {"a device node",
     [](const TempFolder& f) {
         ASSERT_EQ(mknod(f.file("target").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
     },
     false,
     [](const TempFolder& f) { return fs::is_character_file(f.file("target")); },
     {"target"}},
    {"a link to a device",
     [](const TempFolder& f) { fs::create_symlink("/dev/null", f.file("target")); },
     false,
     [](const TempFolder& f) { return isLink(f.file("target")) && fs::is_character_file("/dev/null"); },
     {"target"}},
    {"a pipe",
     [](const TempFolder& f) { ASSERT_EQ(mkfifo(f.file("target").c_str(), 0600), 0); },
     false,
     [](const TempFolder& f) { return fs::is_fifo(f.file("target")); },
     {"target"}},
    {"a folder",
     [](const TempFolder& f) { fs::create_directory(f.file("target")); },
     false,
     [](const TempFolder& f) { return fs::is_directory(f.file("target")); },
     {"target"}},
    {"links that go round",
     [](const TempFolder& f) {
         fs::create_symlink(f.file("other"), f.file("target"));
         fs::create_symlink(f.file("target"), f.file("other"));
     },
     false,
     [](const TempFolder& f) { return isLink(f.file("target")) && isLink(f.file("other")); },
     {"other", "target"}},
};

TEST(SafeFile, ReplacesThePlayersFileWholeAndNothingElse) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.setUp(folder);
        std::string error;
        const bool written = kit::writeFileWhole(folder.file("target"), "new", error);
        EXPECT_EQ(written, c.written) << error;
        if (c.written) {
            EXPECT_EQ(contents(folder.file("target")), "new");
            EXPECT_EQ(error, "");
        } else {
            // One line, naming the path.
            EXPECT_EQ(error.rfind("cannot write \"" + folder.file("target") + "\" (", 0), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
        EXPECT_TRUE(c.holds(folder));
        std::vector<std::string> names = folder.names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.left);
    }
}

TEST(SafeFile, ARefusedTargetIsFoundBeforeAnythingIsWritten) {
    TempFolder folder;
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0600), 0);
    kit::SafeFile file;
    std::string error;
    // A pipe opened to write would wait for a reader: this returns at once.
    EXPECT_FALSE(file.create(folder.file("pipe"), error));
    EXPECT_EQ(error, "cannot write \"" + folder.file("pipe") + "\" (not a regular file)");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pipe"});
}

TEST(SafeFile, WritesUnderItsNamePatternAndLeavesNothingWhenNotCommitted) {
    TempFolder folder;
    const std::string target = folder.file("flight.rec");
    {
        kit::SafeFile file;
        std::string error;
        ASSERT_TRUE(file.create(target, error, kit::partTempName)) << error;
        EXPECT_EQ(file.path(), target + ".part-" + std::to_string(getpid()));
        kit::SafeFile second;
        ASSERT_TRUE(second.create(target, error, kit::partTempName)) << error;
        EXPECT_EQ(second.path(), target + ".part-" + std::to_string(getpid()) + "-1");
        std::fputs("half", file.file());
    }
    EXPECT_TRUE(folder.names().empty());
    // Kept, it stays under that name, and the target is not touched.
    kit::SafeFile kept;
    std::string error;
    ASSERT_TRUE(kept.create(target, error, kit::partTempName));
    std::fputs("whole frames", kept.file());
    kept.keep();
    EXPECT_EQ(contents(target + ".part-" + std::to_string(getpid())), "whole frames");
    EXPECT_FALSE(fs::exists(target));
}

TEST(SafeFile, AWriteTheDiskRefusesIsOneLineAndLeavesTheOldFile) {
    TempFolder folder;
    const std::string target = folder.file("settings");
    write(target, "the player's");
    kit::SafeFile file;
    std::string error;
    ASSERT_TRUE(file.create(target, error));
    // The temporary file's bytes go nowhere: a full disk.
    std::FILE* full = std::freopen("/dev/full", "wb", file.file());
    ASSERT_NE(full, nullptr);
    std::fputs("volume = 80\n", full);
    EXPECT_FALSE(file.commit(error));
    EXPECT_EQ(error, "cannot write \"" + target + "\" (No space left on device)");
    EXPECT_EQ(contents(target), "the player's");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"settings"});
}

}  // namespace

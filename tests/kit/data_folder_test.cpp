// Finding the data folder from where the executable is: beside it in a build
// folder, under share/ in an installed layout, and a clear line when neither.
#include "kit/data_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_file.h"
#include "support/wav_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Layout {
    const char* what;
    std::vector<const char*> folders;  // created under the prefix
    std::vector<const char*> files;    // created empty under the prefix
    const char* executableFolder;      // relative to the prefix
    const char* expected;              // relative to the prefix, or nullptr when none is found
};

TEST(DataFolder, IsFoundBesideTheProgramElseUnderShare) {
    const Layout layouts[] = {
        {"build folder", {"bin/data"}, {}, "bin", "bin/data/"},
        {"installed in bin", {"bin", "share/orrery-drift"}, {}, "bin", "share/orrery-drift/"},
        {"installed in games", {"games", "share/orrery-drift"}, {}, "games", "share/orrery-drift/"},
        {"both: beside wins", {"bin/data", "share/orrery-drift"}, {}, "bin", "bin/data/"},
        {"a file named data is no folder",
         {"bin", "share/orrery-drift"},
         {"bin/data"},
         "bin",
         "share/orrery-drift/"},
        {"another game's share folder", {"bin", "share/other-game"}, {}, "bin", nullptr},
        {"nothing at all", {"bin"}, {}, "bin", nullptr},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        TempFolder prefix{"data-folder-test"};
        for (const char* folder : layout.folders) fs::create_directories(prefix.path / folder);
        for (const char* file : layout.files) std::ofstream(prefix.path / file);
        const std::string root = prefix.path.string() + "/";

        const kit::DataFolderSearch search = kit::findDataFolder(root + layout.executableFolder);

        const std::string bin = root + layout.executableFolder;
        EXPECT_EQ(search.looked, (std::vector<std::string>{bin + "/data/", root + "share/orrery-drift/"}));
        EXPECT_EQ(search.found, layout.expected != nullptr);
        // Without a folder, loads go on beside the program and fail there, one by one.
        EXPECT_EQ(search.folder, layout.expected ? root + layout.expected : bin + "/data/");
    }
}

TEST(DataFolder, TheMissingLineNamesEveryPlaceTried) {
    const kit::DataFolderSearch search = kit::findDataFolder("/nonexistent-prefix/games");
    ASSERT_FALSE(search.found);
    EXPECT_EQ(kit::dataFolderMissingLine(search),
              "no data folder in \"/nonexistent-prefix/games/data/\" or "
              "\"/nonexistent-prefix/share/orrery-drift/\": playing on without fonts and sounds");
}

TEST(DataFolder, AProgramAtTheRootStillLooksInShare) {
    const kit::DataFolderSearch search = kit::findDataFolder("/");
    EXPECT_EQ(search.looked, (std::vector<std::string>{"/data/", "/share/orrery-drift/"}));
}

}  // namespace

// Where the game's data folder is: "data/" beside the executable (the build
// folder, or a copy unpacked anywhere), else "../share/orrery-drift/" from it
// (an installed copy, the program in bin/ or games/ under its prefix).
#pragma once

#include <string>
#include <vector>

namespace kit {

struct DataFolderSearch {
    std::vector<std::string> looked;  // every folder tried, in order, each ending in '/'
    std::string folder;               // the first that exists, else the first tried
    bool found = false;
};

DataFolderSearch findDataFolder(const std::string& executableFolder);

// The one line that says no folder held the data, naming every place tried.
std::string dataFolderMissingLine(const DataFolderSearch& search);

}  // namespace kit

// Data files are resolved against a folder found once from where the
// executable is, whatever the working directory is.
#include <filesystem>
#include <system_error>

#include "kit/data_folder.h"
#include "kit/kit.h"
#include "kit/path_text.h"
#include "kit/platform.h"

namespace kit {
namespace {
namespace fs = std::filesystem;

std::string& folderOverride() {
    static std::string folder;
    return folder;
}

std::string executableFolder() {
    const std::string folder = platform::executableFolder();
    return folder.empty() ? "." : folder;
}

std::string asFolder(const fs::path& path) {
    std::string text = textOf(path.lexically_normal());
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// Searched on first use, so a game that cannot find its data says so once,
// just before its first load fails.
const std::string& defaultFolder() {
    static const std::string folder = [] {
        const DataFolderSearch search = findDataFolder(executableFolder());
        if (!search.found) logError(dataFolderMissingLine(search));
        return search.folder;
    }();
    return folder;
}
}  // namespace

DataFolderSearch findDataFolder(const std::string& executableFolder) {
    const fs::path exe = pathOf(executableFolder);
    DataFolderSearch search;
    search.looked = {asFolder(exe / "data"), asFolder(exe / ".." / "share" / "orrery-drift")};
    for (const auto& folder : search.looked) {
        std::error_code error;
        if (fs::is_directory(pathOf(folder), error)) {
            search.folder = folder;
            search.found = true;
            return search;
        }
    }
    // Loads then fail one by one, each naming the file it missed.
    search.folder = search.looked.front();
    return search;
}

std::string dataFolderMissingLine(const DataFolderSearch& search) {
    std::string line = "no data folder in";
    for (size_t i = 0; i < search.looked.size(); ++i)
        line += (i == 0 ? " \"" : " or \"") + search.looked[i] + "\"";
    return line + ": playing on without fonts and sounds";
}

void setDataFolder(const std::string& folder) { folderOverride() = folder; }

std::string dataPath(const std::string& name) {
    std::string folder = folderOverride().empty() ? defaultFolder() : folderOverride();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

}  // namespace kit

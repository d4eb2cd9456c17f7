// Data files live in "data/" beside the executable, whatever the working
// directory is.
#include <filesystem>
#include <system_error>

#include "kit/kit.h"

namespace kit {
namespace {
std::string& folderOverride() {
    static std::string folder;
    return folder;
}

std::string executableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    return exe.parent_path().string();
}
}  // namespace

void setDataFolder(const std::string& folder) { folderOverride() = folder; }

std::string dataPath(const std::string& name) {
    static const std::string defaultFolder = executableFolder() + "/data/";
    std::string folder = folderOverride().empty() ? defaultFolder : folderOverride();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

}  // namespace kit

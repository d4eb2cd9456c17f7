// A free name for a new screenshot in the pictures folder.
#include "kit/capture/pictures_folder.h"

#include <filesystem>
#include <system_error>

#include "kit/path_text.h"
#include "kit/platform.h"

namespace kit::capture {
namespace {

// Anything by that name, a link to nowhere too, takes the name.
bool taken(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(pathOf(path), error).type() !=
           std::filesystem::file_type::not_found;
}

}  // namespace

std::string screenshotName(const std::string& folder, std::time_t when) {
    const std::tm local = platform::localTime(when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = folder + "/orrery-drift-" + stamp;
    std::string name = stem + ".png";
    for (int n = 2; taken(name); ++n) name = stem + "-" + std::to_string(n) + ".png";
    return name;
}

}  // namespace kit::capture

// The pictures folder from the XDG user directories, read as xdg-user-dirs
// writes them: lines XDG_NAME_DIR="$HOME/Name" or an absolute path.
#include "kit/capture/pictures_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "kit/platform.h"

namespace kit::capture {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The value of XDG_PICTURES_DIR in the file, "" when it has none.
std::string fromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        const size_t end = line.rfind('"');
        if (end <= start + key.size() - 1) continue;
        std::string value = line.substr(start + key.size(), end - start - key.size());
        std::string path;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                path += value[++i];
            } else {
                path += value[i];
            }
        }
        if (path.rfind("$HOME", 0) == 0) path = home + path.substr(5);
        // xdg-user-dirs says "$HOME/" alone means the home folder itself: no
        // pictures folder of its own.
        if (path.empty() || path[0] != '/' || path == home || path == home + "/") return "";
        return path;
    }
    return "";
}

}  // namespace

std::string picturesFolder() {
    const std::string home = environment("HOME");
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
    if (!config.empty()) {
        const std::string named = fromUserDirs(config + "/user-dirs.dirs", home);
        if (!named.empty()) return named;
    }
    return home.empty() ? "" : home + "/Pictures";
}

std::string screenshotName(const std::string& folder, std::time_t when) {
    const std::tm local = platform::localTime(when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = folder + "/orrery-drift-" + stamp;
    std::string name = stem + ".png";
    for (int n = 2; exists(name); ++n) name = stem + "-" + std::to_string(n) + ".png";
    return name;
}

}  // namespace kit::capture

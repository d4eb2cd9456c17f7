// The player's folders as the XDG base and user directories name them;
// user-dirs.dirs is read as xdg-user-dirs writes it: lines
// XDG_NAME_DIR="$HOME/Name" or an absolute path.
#include <cstdlib>
#include <fstream>

#include "kit/platform.h"

namespace kit::platform {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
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

std::string configFolder() {
    const std::string config = environment("XDG_CONFIG_HOME");
    if (!config.empty() && config[0] == '/') return config;
    const std::string home = environment("HOME");
    if (!home.empty() && home[0] == '/') return home + "/.config";
    return "";
}

std::string picturesFolder() {
    const std::string home = environment("HOME");
    const std::string config = configFolder();
    if (!config.empty()) {
        const std::string named = fromUserDirs(config + "/user-dirs.dirs", home);
        if (!named.empty()) return named;
    }
    return home.empty() ? "" : home + "/Pictures";
}

std::vector<std::string> parentFolders(const std::string& path) {
    std::vector<std::string> folders;
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        folders.push_back(path.substr(0, at));
    return folders;
}

}  // namespace kit::platform

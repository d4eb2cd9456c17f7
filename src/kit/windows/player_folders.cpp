// The player's folders as Windows knows them: the roaming application data
// for settings, the Pictures known folder for pictures, made where missing.
#include <shlobj.h>
#include <windows.h>

#include <algorithm>

#include "kit/platform.h"
#include "kit/windows/wide_text.h"

namespace kit::platform {
namespace {

std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &wide) == S_OK) folder = utf8Text(wide);
    CoTaskMemFree(wide);
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// How many characters of the path name its root: "C:\", "C:", "\\server\share\", "\".
size_t rootLength(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        size_t at = 2;
        for (int part = 0; part < 2 && at < path.size(); ++part) {
            while (at < path.size() && !isSeparator(path[at])) ++at;
            ++at;
        }
        return std::min(at, path.size());
    }
    return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

}  // namespace

std::string configFolder() { return knownFolder(FOLDERID_RoamingAppData); }

std::string picturesFolder() { return knownFolder(FOLDERID_Pictures); }

std::vector<std::string> parentFolders(const std::string& path) {
    std::vector<std::string> folders;
    for (size_t at = rootLength(path); at < path.size(); ++at)
        if (isSeparator(path[at]) && at > 0 && !isSeparator(path[at - 1]))
            folders.push_back(path.substr(0, at));
    return folders;
}

}  // namespace kit::platform

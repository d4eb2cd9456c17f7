// The file that keeps the settings: read whole without ever waiting on it,
// written through the kit's safe writer, and never written over when what is
// there could not be read.
#include "shell/settings.h"

#include <cerrno>
#include <cstring>

#include "kit/kit.h"
#include "kit/platform.h"
#include "kit/printable.h"
#include "kit/safe_file.h"

namespace {

// The message in settingsFile spells this limit out as 64 KiB, so change the two together.
constexpr size_t kMaxFileBytes = 64 * 1024;

// Makes each missing folder of the path's parent.
bool makeParents(const std::string& path, std::string& problem) {
    // Folders come outermost first, so each one's parent is there before it is made:
    // "C:/a/b/settings" gives "C:/a", then "C:/a/b". One that already exists reports EEXIST and is
    // passed over.
    for (const std::string& folder : kit::platform::parentFolders(path)) {
        if (!kit::platform::makePrivateFolder(folder) && errno != EEXIST) {
            problem =
                "cannot make the folder " + kit::printable(folder, 200) + " (" + std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string defaultSettingsPath() {
    const std::string folder = kit::platform::configFolder();
    return folder.empty() ? "" : folder + "/orrery-drift/settings";
}

// Both functions hold their own copy of the path, so the store may outlive the argument.
SettingsStore settingsFile(const std::string& path) {
    SettingsStore store;
    store.name = path;
    store.read = [path](std::string& text, std::string& problem) {
        switch (kit::platform::readWholeFile(path, kMaxFileBytes, text, problem)) {
            case kit::platform::ReadResult::Read:
                return true;
            // Missing and refused both return false; loadSettings tells them apart by whether
            // problem is empty.
            case kit::platform::ReadResult::Missing:
                return false;
            case kit::platform::ReadResult::Refused:
                break;
        }
        if (problem.rfind("larger", 0) == 0) problem = "larger than 64 KiB";
        return false;
    };
    store.write = [path](const std::string& text, std::string& problem) {
        // The folders come first, and the file is not tried if one cannot be made; problem then
        // tells of the step that failed.
        return makeParents(path, problem) && kit::writeFileWhole(path, text, problem);
    };
    return store;
}

Settings loadSettings(SettingsStore& store) {
    std::string text, problem;
    const bool found = store.read(text, problem);
    store.kept.clear();
    // Settled before parseSettings reuses problem below: a file with damaged lines can still be
    // saved to, while one that could not be read cannot.
    store.writable = problem.empty();
    if (!problem.empty()) {
        kit::logError("settings: cannot read " + kit::printable(store.name, 200) + " (" + problem +
                      "); using the defaults, and the settings will not be kept this run");
        return Settings{};
    }
    if (!found) return Settings{};
    store.kept = text;
    const Settings settings = parseSettings(text, problem);
    if (!problem.empty())
        kit::logError("settings: " + kit::printable(store.name, 200) + " " + problem +
                      "; the defaults stand in for what cannot be read");
    return settings;
}

bool saveSettings(SettingsStore& store, const Settings& settings, bool quiet) {
    // No log line here, since loadSettings has already said that nothing will be kept.
    if (!store.writable) return false;
    std::string problem;
    const std::string text = updateSettingsText(store.kept, settings);
    if (store.write(text, problem)) {
        // Updated only after a successful write, so a failed save leaves the next one to start
        // from the last text known to be stored.
        store.kept = text;
        return true;
    }
    if (!quiet) kit::logError("settings: " + problem + "; the game plays on without keeping them");
    return false;
}

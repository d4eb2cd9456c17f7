// The settings' text and the file that keeps it: read by lines with every
// value checked, written whole under a temporary name and renamed into place
// so the player's file is never left half-written.
#include "shell/settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "kit/kit.h"
#include "kit/platform.h"

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool readFlag(std::string_view value, bool& into) {
    if (value == "yes") {
        into = true;
        return true;
    }
    if (value == "no") {
        into = false;
        return true;
    }
    return false;
}

bool readVolume(std::string_view value, int& into) {
    int v = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || end != value.data() + value.size() || value.empty()) return false;
    if (v < 0 || v > 100 || v % 10 != 0) return false;
    into = v;
    return true;
}

const char* flag(bool on) { return on ? "yes" : "no"; }

// Makes each missing folder of the path's parent.
bool makeParents(const std::string& path, std::string& problem) {
    for (const std::string& folder : kit::platform::parentFolders(path)) {
        if (!kit::platform::makePrivateFolder(folder) && errno != EEXIST) {
            problem = "cannot make the folder \"" + folder + "\" (" + std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace

bool operator==(const Settings& a, const Settings& b) {
    return a.volume == b.volume && a.muted == b.muted && a.fullscreen == b.fullscreen &&
           a.pauseOnFocusLoss == b.pauseOnFocusLoss && a.controlsCardShown == b.controlsCardShown;
}

Settings parseSettings(std::string_view text, std::string& problem) {
    Settings s;
    problem.clear();
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        bool good = eq != std::string_view::npos;
        if (good) {
            const std::string_view key = trim(line.substr(0, eq));
            const std::string_view value = trim(line.substr(eq + 1));
            if (key == "volume") {
                good = readVolume(value, s.volume);
            } else if (key == "mute") {
                good = readFlag(value, s.muted);
            } else if (key == "fullscreen") {
                good = readFlag(value, s.fullscreen);
            } else if (key == "pause-on-focus-loss") {
                good = readFlag(value, s.pauseOnFocusLoss);
            } else if (key == "controls-card-shown") {
                good = readFlag(value, s.controlsCardShown);
            }
        }
        if (!good && problem.empty()) {
            constexpr size_t kShown = 40;
            const std::string shown(line.substr(0, kShown));
            problem = "line " + std::to_string(lineNumber) + " \"" + shown +
                      (line.size() > kShown ? "...\"" : "\"") + " cannot be read";
        }
    }
    return s;
}

std::string formatSettings(const Settings& s) {
    return std::string("# orrery-drift settings: key = value, written by the game\n") +
           "volume = " + std::to_string(s.volume) + "\n" + "mute = " + flag(s.muted) + "\n" +
           "fullscreen = " + flag(s.fullscreen) + "\n" + "pause-on-focus-loss = " + flag(s.pauseOnFocusLoss) +
           "\n" + "controls-card-shown = " + flag(s.controlsCardShown) + "\n";
}

std::string defaultSettingsPath() {
    const std::string folder = kit::platform::configFolder();
    return folder.empty() ? "" : folder + "/orrery-drift/settings";
}

SettingsStore settingsFile(const std::string& path) {
    SettingsStore store;
    store.name = path;
    store.read = [path](std::string& text, std::string& problem) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // Nothing kept yet: no file, or no folder for it.
            if (errno != ENOENT && errno != ENOTDIR) problem = std::strerror(errno);
            return false;
        }
        text.assign(kMaxFileBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        if (in.bad()) {
            problem = "read error";
            return false;
        }
        if (text.size() > kMaxFileBytes) {
            problem = "larger than 64 KiB";
            text.clear();
        }
        return true;
    };
    store.write = [path](const std::string& text, std::string& problem) {
        if (!makeParents(path, problem)) return false;
        const std::string temporary = path + ".new-" + std::to_string(kit::platform::processId());
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (file == nullptr) {
            problem = "cannot write \"" + temporary + "\" (" + std::strerror(errno) + ")";
            return false;
        }
        const bool written =
            std::fwrite(text.data(), 1, text.size(), file) == text.size() && kit::platform::syncFile(file);
        const int writeErrno = errno;
        if (std::fclose(file) != 0 || !written) {
            problem =
                "cannot write \"" + temporary + "\" (" + std::strerror(written ? errno : writeErrno) + ")";
            std::remove(temporary.c_str());
            return false;
        }
        if (!kit::platform::replaceFile(temporary, path)) {
            problem =
                "cannot rename \"" + temporary + "\" to \"" + path + "\" (" + std::strerror(errno) + ")";
            std::remove(temporary.c_str());
            return false;
        }
        return true;
    };
    return store;
}

Settings loadSettings(const SettingsStore& store) {
    std::string text, problem;
    const bool found = store.read(text, problem);
    if (!problem.empty()) {
        kit::logError("settings: cannot read \"" + store.name + "\" (" + problem + "); using the defaults");
        return Settings{};
    }
    if (!found) return Settings{};
    const Settings settings = parseSettings(text, problem);
    if (!problem.empty())
        kit::logError("settings: \"" + store.name + "\" " + problem +
                      "; the defaults stand in for what cannot be read");
    return settings;
}

bool saveSettings(const SettingsStore& store, const Settings& settings, bool quiet) {
    std::string problem;
    if (store.write(formatSettings(settings), problem)) return true;
    if (!quiet) kit::logError("settings: " + problem + "; the game plays on without keeping them");
    return false;
}

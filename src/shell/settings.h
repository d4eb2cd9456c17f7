// The player's settings that stay between runs: the master volume, mute, full
// screen, whether losing the focus pauses, and whether the controls card was
// shown. Kept as "key = value" lines in a file (the page's storage in the
// browser); the format is in docs/settings.md.
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct Settings {
    int volume = 100;                // master volume, percent: 0 to 100 in steps of 10
    bool muted = false;              // everything silent
    bool fullscreen = false;         // full screen when the game last closed
    bool pauseOnFocusLoss = true;    // the game pauses when its window loses the focus
    bool controlsCardShown = false;  // the first start's card of the controls has been shown
};

bool operator==(const Settings& a, const Settings& b);

// Reads the text; what cannot be read keeps its default. problem names the
// first line that could not be read, empty when all was well. Unknown keys
// (a later version's) are passed over quietly.
Settings parseSettings(std::string_view text, std::string& problem);
std::string formatSettings(const Settings& settings);

// Where settings are kept. read returns false when nothing is kept yet (no
// file); write returns false with one line of why.
struct SettingsStore {
    std::string name;  // for log lines: the file's path, or the page's storage
    std::function<bool(std::string& text, std::string& problem)> read;
    std::function<bool(const std::string& text, std::string& problem)> write;
};

// orrery-drift/settings in the system's folder for settings:
// $XDG_CONFIG_HOME, else ~/.config (%APPDATA% on Windows); empty when the
// system names none.
std::string defaultSettingsPath();
// A file: read whole (at most 64 KiB), written to a temporary name beside it
// and renamed over it, its folder made when missing.
SettingsStore settingsFile(const std::string& path);

// Loads from the store: a missing file gives the defaults, a damaged or
// unreadable one gives the defaults for what cannot be read and one log line.
Settings loadSettings(const SettingsStore& store);
// Writes the settings; a failure logs one line (unless quiet) and the game
// plays on.
bool saveSettings(const SettingsStore& store, const Settings& settings, bool quiet = false);

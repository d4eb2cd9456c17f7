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
// first line that could not be read (its text escaped and cut), empty when
// all was well. Unknown keys (a later version's) are passed over quietly.
Settings parseSettings(std::string_view text, std::string& problem);
// The whole text for a new file.
std::string formatSettings(const Settings& settings);
// The text kept with the settings' own lines set to these values: every
// other line (comments, blank lines, a later version's keys, lines that
// cannot be read) stays as it was, in its place; an own key's first line
// takes the value, its later lines go, and a key not there yet is added at
// the end. Empty text gives formatSettings's.
std::string updateSettingsText(std::string_view kept, const Settings& settings);

// Where settings are kept. read returns false when nothing is kept yet (no
// file); a problem says why what is there cannot be read. write returns
// false with one line of why.
struct SettingsStore {
    std::string name;  // for log lines: the file's path, or the page's storage
    std::function<bool(std::string& text, std::string& problem)> read;
    std::function<bool(const std::string& text, std::string& problem)> write;
    std::string kept;      // the text as last read or written, the lines the game does not own in it
    bool writable = true;  // false: what is there could not be read, and is never written over
};

// orrery-drift/settings in the system's folder for settings:
// $XDG_CONFIG_HOME, else ~/.config (%APPDATA% on Windows); empty when the
// system names none.
std::string defaultSettingsPath();
// A file: read whole (a regular file of at most 64 KiB, never waited on),
// written through the kit's safe writer, its folder made when missing.
SettingsStore settingsFile(const std::string& path);

// Loads from the store and keeps its text for the next write: a missing
// file gives the defaults; a damaged one gives the defaults for what cannot
// be read and one log line; one that cannot be read at all (too large,
// unreadable, not a file) gives the defaults, one log line, and is never
// written over this run.
Settings loadSettings(SettingsStore& store);
// Writes the settings into the store's kept text; a failure logs one line
// (unless quiet) and the game plays on. Nothing is written where the store
// could not be read.
bool saveSettings(SettingsStore& store, const Settings& settings, bool quiet = false);

// The game's command line: a table of options, each with its value, its help
// line and what it sets, read before any window opens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GameOptions {
    std::optional<uint32_t> seed;  // start-up seed of the random sequence; none: the tick count
    bool fullscreen = false;       // open in full screen
    bool mute = false;             // start silent, without changing the kept setting
    std::string settingsFile;      // keep the settings in this file instead of the usual one
    std::string recordFile;        // write a recording of the run here
    std::string replayFile;        // replay this recording instead of playing
    std::string frameTimesFile;    // log every frame shown: its interval and CPU time
    std::string videoFile;         // make a video of the replay here (.mp4 or .webm)
    int videoWidth = 0;            // the video's size; 0: the recorded window's
    int videoHeight = 0;
    std::string quality = "good";  // the video's: "draft", "good" or "best"
    bool qualityGiven = false;
    std::string videoFramesDir;  // write each frame of the replay here as a PNG file
    double videoMaxHours = 6;    // the longest video made without asking: a small file may ask for days
    bool videoMaxGiven = false;
    bool help = false;
    bool version = false;
};

// One option. To add one, add a member above and an entry to the table in
// game_options.cpp.
struct GameOption {
    const char* name;   // "--seed"
    const char* value;  // the value's name in the help ("N", "FILE"); null for a flag
    const char* help;   // one line for --help
    // Takes the value into the options; returns what is wrong with it, or "".
    std::string (*apply)(GameOptions& options, const std::string& value);
    const char* alias = nullptr;  // a short name that does the same ("-h"), or null
};

const std::vector<GameOption>& gameOptionTable();

struct GameArgs {
    GameOptions options;
    std::string error;  // empty when the command line is good
};

GameArgs parseGameArgs(const std::vector<std::string>& args);
std::string gameUsage();
std::string gameVersion();
// Reads a 32-bit seed, signed or not ("-1" is 4294967295); false when the text
// is not a whole number in that range.
bool parseSeed(const std::string& text, uint32_t& seed);
// Reads a video size "WIDTHxHEIGHT": even whole numbers, each from
// kVideoSideMin to kVideoSideMax; false otherwise.
constexpr int kVideoSideMin = 16;
constexpr int kVideoSideMax = 7680;
bool parseVideoSize(const std::string& text, int& width, int& height);

// The headless runner's command line and pointer-path file: what to run and
// what to feed in, checked before anything runs.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct KeyRelease {
    int64_t frame = 0;  // delivered just before this frame's update (frames count from 1)
    int key = 0;        // the kit's key code
};

struct PointerMove {
    int64_t frame = 0;  // delivered just before this frame's update
    int x = 0;          // window pixels
    int y = 0;
};

struct SimOptions {
    uint32_t seed = 1;               // start-up seed of the shared random sequence
    int64_t frames = 600;            // frames to run
    double frameMs = 1000.0 / 60.0;  // virtual milliseconds per frame
    std::string pointerFile;         // "frame x y" lines; empty: none
    bool wander = false;             // built-in wandering pointer
    uint32_t wanderSeed = 1;         // its own seed, apart from the game's sequence
    std::vector<KeyRelease> keys;    // in the order given
    int64_t every = 0;               // a summary every N frames too; 0 only at the end
    bool bodies = false;             // list every Body in each summary
    bool pretty = false;             // indented JSON instead of one line per summary
    bool draws = false;              // each summary also hashes the draw record of its frame
    bool sounds = false;             // each summary also hashes the sound record of the run so far
    std::string replayFile;          // replay this recording instead of running from the options
    std::string recordFile;          // write the run as a recording the game can replay
    bool help = false;
};

struct SimArgs {
    SimOptions options;
    std::string error;  // empty when the command line is good
};

SimArgs parseSimArgs(const std::vector<std::string>& args);

// Reads a pointer path: lines "frame x y" of whole numbers, frame 0 or more;
// blank lines and lines starting with '#' are skipped. On a bad line returns
// false with an error naming the source and the line number.
bool readPointerPath(std::istream& in, const std::string& source, std::vector<PointerMove>& moves,
                     std::string& error);
bool loadPointerPath(const std::string& path, std::vector<PointerMove>& moves, std::string& error);

std::string simUsage();

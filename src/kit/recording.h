// Recordings: everything from outside that decides a run (the start-up seed,
// the window, and frame by frame every clock reading, input event, window
// size and "is playing" answer the kit hands the game), written as the game
// plays and fed back in their place. The text format is described in
// docs/recording.md.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "kit/base_app.h"

namespace kit::recording {

constexpr int kFormatVersion = 1;

// One value handed to the game, as a letter and its numbers (see the format).
struct Token {
    char kind = 't';
    int64_t v[3] = {0, 0, 0};
    std::vector<std::string> files;  // a file drop's names
};

// One line of a recording: start-up (frame 0) or one frame, in the order the
// game met its values.
struct Frame {
    int64_t number = 0;
    std::vector<Token> tokens;
};

struct Tape {
    uint32_t seed = 0;  // the random sequence's start-up seed
    int width = 1024;   // the window as it opened
    int height = 768;
    bool fullscreen = false;  // opened in full screen
    std::vector<Frame> frames;
    std::string summary;    // the game's final summary; empty when the recording was cut short
    int64_t cutAfter = -1;  // cut short: the last whole frame; -1 when complete
};

// Reads and checks a whole recording. On a fault, returns false with one line
// naming the source and the line.
bool readTape(std::istream& in, const std::string& source, Tape& tape, std::string& error);
bool loadTape(const std::string& path, Tape& tape, std::string& error);

// ---- recording ----
// Creates the file (before any window opens, so a bad path is found early).
bool openRecording(const std::string& path, std::string& error);
// Writes the start: the start-up seed and the window as it is now. From here
// on, every value the kit hands the game goes into the file, a line a frame,
// flushed at least twice a second. A failed write logs one line and the
// recording stops; the game plays on.
void startRecording();
// Appends the final summary (one line of JSON) and closes the file.
void finishRecording(const std::string& summary);

// ---- replay ----
// From here on the clock, the window size, the input events and the "is
// playing" answers come from the tape; the player's own input is ignored.
// The caller seeds the random sequence with tape.seed. A replay keeps the
// recorded pace, each frame waiting for its recorded time, unless asked to
// run as fast as it is drawn (a video of it, made offscreen).
enum class Pace { Recorded, AsFastAsDrawn };
void startReplay(Tape tape, Pace pace = Pace::Recorded);
bool replaying();
bool replayEnded();  // every frame of the tape has run
// The first place where the game asked for something other than what the
// recording holds; empty while they agree.
const std::string& replayProblem();

// ---- both ----
// The application as the kit's loop should drive it: while recording or
// replaying, a front that writes or feeds each event and marks the frames.
ofBaseApp& front(ofBaseApp& app);
// Frames driven through the front so far.
int64_t frameCount();
// Back to live play, the file closed and the tape dropped (for tests).
void stop();

// One frame line in the file's text, and its reading; for tests and tools.
std::string formatFrame(const Frame& frame);

}  // namespace kit::recording

// Recordings: everything from outside that decides a run (the start-up seed,
// the window, and frame by frame every clock reading, input event, window
// size and "is playing" answer the kit hands the game), written as the game
// plays and fed back in their place. The text format is described in
// docs/recording.md.
#pragma once

#include <cstdint>
#include <deque>
#include <istream>
#include <string>
#include <vector>

#include "kit/base_app.h"

namespace kit::recording {

// The version written; every version from 1 up to it is read (2 added the
// paused stretches and the master level).
constexpr int kFormatVersion = 2;

// What a recording may say, checked as it is read: far above anything a real
// run writes, and small enough that no number the game or the kit derives
// from them overflows or takes unbounded time or memory.
constexpr int kMaxWindowSide = 16384;                // pixels, either side
constexpr int64_t kMaxClockMs = int64_t{1} << 40;    // ms (35 years): exact in ns and in doubles
constexpr int kMaxPointer = 1 << 20;                 // pixels from the window's corner, either way
constexpr int kMaxKeyCode = 65535;                   // the kit's key codes
constexpr int kMaxLevel = 100;                       // the master level, per cent
constexpr size_t kMaxLineBytes = size_t{1} << 20;    // one frame's line
constexpr size_t kMaxFrameTokens = size_t{1} << 16;  // values in one frame
constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;
// What reading one may take: the values held, within a small multiple of the
// file's bytes (an honest recording takes under three times its size) and
// never more than a bound however large the file.
constexpr uint64_t kMaxHeldPerFileByte = 4;
constexpr uint64_t kMaxHeldBytes = uint64_t{512} << 20;

// One value handed to the game, as a letter and its numbers (see the format).
// A long recording holds millions of them, so they are held in 9 bytes: a
// clock reading's or a pause's one number whole, a pointer's x, y and button
// in 28, 28 and 8 bits, any other's two numbers in 42 and 22 bits. A number
// beyond its field (never one a recording may hold) is held as the field's
// end, still out of a recording's bounds.
struct Token {
    char kind = 't';
    uint8_t bits[8] = {};  // the numbers, packed as the kind has them

    int64_t v(int i) const;          // the i-th number (0 to 2)
    void set(int i, int64_t value);  // kind first: the packing follows it
};

// Every kind of value, one row each: its letter, how many numbers it carries
// and the bounds of each, and whether it is an input event (fed at the start
// of its frame, before the game's update). A new kind is a new row here, a
// case in the replay's delivery and a writer in the recording's front.
struct TokenKind {
    char letter = 0;
    int count = 0;  // numbers it carries; -1: dropped files' names, read and ignored
    int64_t low[3] = {0, 0, 0};
    int64_t high[3] = {0, 0, 0};
    bool event = false;
    const char* meaning = "";  // for messages
};
// The row of a letter; nullptr for one no recording holds.
const TokenKind* tokenKind(char letter);

// One line of a recording: start-up (frame 0) or one frame, in the order the
// game met its values.
struct Frame {
    int64_t number = 0;
    std::vector<Token> tokens;
};

// A deque: a long recording's frames are never copied to grow.
struct Tape {
    uint32_t seed = 0;  // the random sequence's start-up seed
    int width = 1024;   // the window as it opened
    int height = 768;
    bool fullscreen = false;  // opened in full screen
    std::deque<Frame> frames;
    std::string summary;    // the game's final summary; empty when the recording was cut short
    int64_t cutAfter = -1;  // cut short: the last whole frame; -1 when complete
};

// Reads and checks a whole recording, a line at a time, within the bounds
// above. On a fault, returns false with one line naming the source and the
// line, every byte from the file in it escaped.
bool readTape(std::istream& in, const std::string& source, Tape& tape, std::string& error);
// The same from a file; anything but a regular file of at most kMaxFileBytes
// is refused before a byte is read.
bool loadTape(const std::string& path, Tape& tape, std::string& error);

// ---- recording ----
// A run is written to a file of its own beside the target, path + ".part-"
// and a number, and renamed to path only when it ends: a file already at
// path is replaced by a finished recording or not at all, and a run that is
// killed leaves its recording up to its last whole frame under that name.
//
// Creates that file, empty (before any window opens, so a bad folder is
// found early); refuses a path that names anything but a regular file.
bool openRecording(const std::string& path, std::string& error);
// The file being written: the temporary name until the run ends.
const std::string& recordingFile();
// Writes the start: the file's kind, the start-up seed and the window as it
// is now. From here on, every value the kit hands the game goes into the
// file, a line a frame, flushed at least twice a second. A failed write logs
// one line and the recording stops, left under its temporary name; the game
// plays on.
void startRecording();
// Appends the final summary (one line of JSON), closes the file and renames
// it into place.
void finishRecording(const std::string& summary);
// Removes the file of a run that never started (the window did not open).
void cancelRecording();

// ---- replay ----
// From here on the clock, the window size, the input events, the "is
// playing" answers and the master level come from the tape; the player's own
// input is ignored. The caller seeds the random sequence with tape.seed. A
// replay keeps the recorded pace, each frame waiting for its recorded time
// and each recorded pause held for its length (which needs a window's loop),
// unless asked to run as fast as it is drawn (a video of it, made offscreen;
// the runner), which passes over the pauses.
enum class Pace { Recorded, AsFastAsDrawn };
void startReplay(Tape tape, Pace pace = Pace::Recorded);
// The tape being replayed (empty when none is).
const Tape& replayTape();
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

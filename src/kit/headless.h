// The headless backend's own controls: a window of fixed size that a test can
// change, a clock the caller advances, and the record of every draw call,
// sound operation and log line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace kit::headless {

enum class DrawKind { Circle, Line, Box, Sphere, BitmapText, FontText, Gradient, Clear, Rectangle };

struct DrawCall {
    DrawKind kind = DrawKind::Circle;
    float x = 0, y = 0, z = 0;               // centre, start point or text origin
    float x2 = 0, y2 = 0, z2 = 0;            // line end point
    float radius = 0;                        // circle, sphere; box edge when cubic
    float width = 0, height = 0, depth = 0;  // box; rectangle width and height
    Color color;                             // current colour, alpha = opacity
    Color color2;                            // gradient outer colour
    bool filled = true;
    float lineWidth = 1;
    int sphereResolution = 20;
    std::string text;  // bitmap or font text
};

struct SoundEvent {
    std::string op;                // "load", "play", "stop", "unload", "volume", "loop", "multiplay", "speed"
    const void* player = nullptr;  // the ofSoundPlayer it concerns
    std::string path;              // file of the player at that time
    float value = 0;               // volume, speed, or 1/0 for flags; load, play: 1 if it loaded / sounded
};

struct LogLine {
    LogLevel level = LogLevel::Notice;
    std::string text;
};

// Back to a fresh state: records emptied, clock at 0, window 1024 by 768,
// drawing state at its defaults, live play (no recording or replay). The
// random sequence is left alone.
void reset(int width = 1024, int height = 768);
void setWindowSize(int width, int height);
// Where the player's pointer is (kit::pointerPosition), without moving it:
// no event. After reset, and after forgetPointer, no place is known, as on a
// touch screen before the first touch.
void setPointer(int x, int y);
void forgetPointer();
void setClock(double ms);
// The clock stands while the kit is paused: the caller's clock is the game's.
void advanceClock(double ms);
double clock();

const std::vector<DrawCall>& drawCalls();
const std::vector<SoundEvent>& soundEvents();
const std::vector<LogLine>& logLines();
void clearRecords();
// Recording every draw call, sound operation and log line costs memory; long
// runs turn it off. Log lines are still echoed when echoing is on.
void setRecording(bool on);
bool isRecording();
void clearSoundEvents();
// The sound record alone, kept even while the rest is not recorded: a run can
// keep every sound operation from its start and draw calls of a few frames.
void setSoundRecording(bool on);
// Stops every voice and empties the sound record (called by reset).
void resetSounds();
// Voices sounding now on the headless clock, of all players together.
int soundingVoices();
// The master gain the shell set (1 after reset).
float outputGain();

bool isFullscreen();
bool isCursorHidden();
Color backgroundColor();
bool echoLog();  // whether log lines also go to stderr
void setEchoLog(bool on);

// Runs the app as the real loop would: setup once (unless already done), then
// per frame advance the clock by frameMs, update, draw. While the kit is
// paused a frame runs nothing and the clock stands: the caller's clock is
// the game's.
void runSetup(ofBaseApp& app);
// Whether a redraw was asked for since the last call (and forgets it).
bool takeRedrawRequest();
void runFrames(ofBaseApp& app, int frames, double frameMs);

}  // namespace kit::headless

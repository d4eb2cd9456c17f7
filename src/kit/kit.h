// The kit: the one door from the game to the platform. Window and frame loop,
// drawing, text, time, the shared random sequence, logging and data paths.
// Two backends provide these functions: the real one (GLFW, OpenGL, FreeType,
// OpenAL) and the headless one, which records every call for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/base_app.h"
#include "kit/color.h"
#include "kit/font.h"
#include "kit/sound.h"

namespace kit {

// ---- Window and run loop ----------------------------------------------------
enum class WindowMode { Windowed, Fullscreen };

// Opens the window (an OpenGL 2.1 context on the real backend). On failure it
// prints one line saying why and returns false.
bool openWindow(int width, int height, WindowMode mode, const std::string& title);
// Calls setup once, then update and draw per frame until the window closes.
// Returns the process exit status (0 on a normal close).
int runApp(ofBaseApp& app);
int windowWidth();
int windowHeight();
void setFullscreen(bool on);
void hideCursor();
// Where the player's pointer is now, in window units, when the backend knows:
// a desktop window always does (a pointer outside it at the nearest edge), a
// page once a mouse or a finger has moved on it. It is no move of its own: a
// program that hands it to the game does so as a move, which is recorded.
// Leaves x and y alone and returns false when the place is not known.
bool pointerPosition(int& x, int& y);
// From now on, a line for every frame the window presents goes to the file:
// the milliseconds since the frame before was presented, then the CPU
// milliseconds the whole program (every thread) spent in between. An empty
// path ends the log. The log is written beside the file under another name
// and takes the file's name when it ends, whole. Returns false when the file
// cannot be written, with one line of why in error; a log that fails to be
// written later says so in the log, and an empty path then returns false,
// also after the window closed (which ends the log).
bool logFrameTimes(const std::string& path, std::string* error = nullptr);
bool isFullscreen();

// ---- Pause and the master level (set by the program's shell) -------------
// While paused the kit runs none of the app's frames: the clock the game
// reads stands still and every sound holds where it is, to go on in place. A
// window then waits for events instead of drawing; it draws again only when
// asked (requestRedraw) or when the window system needs it.
void setPaused(bool on);
bool paused();
void requestRedraw();
// The level of everything heard, 0 to 100 per cent, or silent, on top of the
// game's own volumes. A recording holds it; a replay plays at the recorded
// level, silent throughout when its viewer mutes it.
void setOutputLevel(int volume, bool muted);
// The level heard now: the player's, or in a replay the recorded one (muted
// too where its viewer silenced it).
struct OutputLevel {
    int volume = 100;
    bool muted = false;
    bool operator==(const OutputLevel&) const = default;
};
OutputLevel outputLevel();
// The backend's clock in ms, running while paused too; for the shell's own
// fades, never for the game (it bypasses the recording).
uint64_t wallMillis();

// ---- Time -------------------------------------------------------------------
uint64_t elapsedMillis();      // milliseconds since start
uint64_t lastElapsedMillis();  // the clock as the game last read it; 0 before any reading

// ---- Random -----------------------------------------------------------------
constexpr int kRandMax = 32767;
int rand();                      // next value of the shared sequence, 0..32767
void srand(unsigned seed);       // restart the sequence; same seed, same values
float random(float a, float b);  // one rand() scaled between a and b
uint64_t randomDrawCount();      // rand() calls since start, for tests
// The shared sequence's generator on its own: the values a seed gives, drawn
// without moving the shared sequence or its count (to look ahead).
struct RandomSequence {
    uint32_t state = 1;  // as after srand(state)
    int rand();
    float random(float a, float b);
};
// The window's opening starts the sequence from the system's millisecond tick,
// or from the seed chosen here beforehand (the player's --seed, a replay).
void chooseStartupSeed(uint32_t seed);
uint32_t startupSeed();  // the seed the sequence started from when the window opened
// For backends: starts the sequence when the window opens, from the chosen
// seed or else from tickSeed.
void seedAtStartup(uint32_t tickSeed);

// ---- Drawing ----------------------------------------------------------------
void setColor(int r, int g, int b, int a = 255);
void setColor(Color c);             // with its own alpha
void setColor(Color c, int alpha);  // its r, g, b with the given opacity
void fill();
void noFill();
void setLineWidth(float width);
void drawCircle(float x, float y, float z, float radius);
void drawCircle(float x, float y, float radius);
void drawLine(float x1, float y1, float x2, float y2);
void drawLine(float x1, float y1, float z1, float x2, float y2, float z2);
void drawBox(float x, float y, float z, float size);
void drawBox(float x, float y, float z, float width, float height, float depth);
void setSphereResolution(int resolution);
void drawSphere(float x, float y, float z, float radius);
// Sets the colour each frame starts from; with clearNow, also clears at once.
void background(int r, int g, int b, int a = 255, bool clearNow = true);
void clear(int r, int g, int b, int a = 255);
void drawCircularGradient(Color inner, Color outer);
void drawBitmapString(const std::string& text, float x, float y, float z = 0);
// A flat rectangle on z = 0, top left at (x, y); filled or as edges.
void drawRectangle(float x, float y, float width, float height);
// Saves the drawing state (colour, fill, line width, sphere resolution) and
// puts it back, so what is drawn over the game's frame leaves its state alone.
void pushStyle();
void popStyle();

// ---- Logging ----------------------------------------------------------------
enum class LogLevel { Notice, Error };
void log(LogLevel level, const std::string& text);
inline void logNotice(const std::string& text) { log(LogLevel::Notice, text); }
inline void logError(const std::string& text) { log(LogLevel::Error, text); }

// ---- Files ------------------------------------------------------------------
// Resolves a data file name against the data folder: "data/" beside the
// executable, else "../share/orrery-drift/" from it (see data_folder.h).
std::string dataPath(const std::string& name);
// Tests and tools may point the data folder elsewhere.
void setDataFolder(const std::string& folder);

}  // namespace kit

// The headless backend: no window, no GPU, no sound device. A fixed window size
// a test can change, a clock the caller advances, and a record of every draw
// call and log line.
#include <cmath>
#include <cstdio>

#include "kit/backend.h"
#include "kit/font_atlas.h"
#include "kit/headless.h"
#include "kit/recording.h"
#include "kit/safe_file.h"

namespace kit {
namespace {

// The style that makeCall stamps on a call and that pushStyle and popStyle move as a whole. The
// background colour is kept outside it, so popping a style never undoes a background() call.
struct DrawState {
    Color color{255, 255, 255, 255};
    bool filled = true;
    float lineWidth = 1;
    int sphereResolution = 20;
};

struct Headless {
    int width = 1024;
    int height = 768;
    double clockMs = 0;
    bool fullscreen = false;
    bool cursorHidden = false;
    bool pointerKnown = false;  // a test put the player's pointer somewhere
    int pointerX = 0, pointerY = 0;
    bool recording = true;
    bool echo = false;
    Color background{208, 208, 208, 255};
    DrawState draw;
    std::vector<DrawState> savedStyles;
    bool redrawAsked = false;
    std::vector<headless::DrawCall> calls;
    std::vector<headless::LogLine> logs;
};

// A local static is built on the first call, so code that runs while other static objects are
// being set up can already use it.
Headless& hs() {
    static Headless state;
    return state;
}

// Copies the style as it is now, so a later setColor or noFill does not change calls already
// recorded. The caller adds the geometry, then hands the result to record.
headless::DrawCall makeCall(headless::DrawKind kind) {
    headless::DrawCall call;
    call.kind = kind;
    call.color = hs().draw.color;
    call.filled = hs().draw.filled;
    call.lineWidth = hs().draw.lineWidth;
    call.sphereResolution = hs().draw.sphereResolution;
    return call;
}

void record(const headless::DrawCall& call) {
    if (hs().recording) hs().calls.push_back(call);
}

}  // namespace

// ---- window and run loop ----
bool openWindow(int width, int height, WindowMode mode, const std::string& /*title*/) {
    // No tick count here: without a chosen seed the sequence starts from 1.
    seedAtStartup(1);
    hs().width = width;
    hs().height = height;
    hs().fullscreen = mode == WindowMode::Fullscreen;
    return true;
}

void hideCursor() { hs().cursorHidden = true; }

bool pointerPosition(int& x, int& y) {
    if (!hs().pointerKnown) return false;
    x = hs().pointerX;
    y = hs().pointerY;
    return true;
}

// No frame is ever presented here: the log stays empty.
bool logFrameTimes(const std::string& path, std::string* error) {
    // An empty path means ending the log. None is ever open here, so that succeeds.
    if (path.empty()) return true;
    std::string why;
    // Writing an empty file still finds out whether the path can be written, so a bad path gives
    // false and a reason here too.
    if (writeFileWhole(path, "", why)) return true;
    if (error != nullptr) *error = why;
    return false;
}

namespace backend {
// Returns right after setup without running a frame; a caller that wants frames asks
// headless::runFrames for them.
int runApp(ofBaseApp& app) {
    headless::runSetup(app);
    return 0;
}
int windowWidth() { return hs().width; }
int windowHeight() { return hs().height; }
void setFullscreen(bool on) { hs().fullscreen = on; }
bool isFullscreen() { return hs().fullscreen; }
// The clock keeps fractions and only the reading drops them, so they are not lost between frames:
// steps of 16.6 ms read as 16, 33, 49.
uint64_t elapsedMillis() { return static_cast<uint64_t>(std::floor(hs().clockMs)); }
// The caller runs the frames; nothing to close or wait for.
void requestClose() {}
void waitUntilMillis(uint64_t /*ms*/) {}
void requestRedraw() { hs().redrawAsked = true; }
}  // namespace backend

// ---- drawing ----
void setColor(int r, int g, int b, int a) { hs().draw.color = Color(r, g, b, a); }
void setColor(Color c) { hs().draw.color = c; }
// The colour's own alpha is ignored; the given one takes its place.
void setColor(Color c, int alpha) { hs().draw.color = Color(c.r, c.g, c.b, alpha); }
void fill() { hs().draw.filled = true; }
void noFill() { hs().draw.filled = false; }
void setLineWidth(float width) { hs().draw.lineWidth = width; }

void drawCircle(float x, float y, float z, float radius) {
    auto call = makeCall(headless::DrawKind::Circle);
    call.x = x, call.y = y, call.z = z, call.radius = radius;
    record(call);
}
void drawCircle(float x, float y, float radius) { drawCircle(x, y, 0, radius); }

void drawLine(float x1, float y1, float z1, float x2, float y2, float z2) {
    auto call = makeCall(headless::DrawKind::Line);
    call.x = x1, call.y = y1, call.z = z1, call.x2 = x2, call.y2 = y2, call.z2 = z2;
    record(call);
}
void drawLine(float x1, float y1, float x2, float y2) { drawLine(x1, y1, 0, x2, y2, 0); }

void drawBox(float x, float y, float z, float width, float height, float depth) {
    auto call = makeCall(headless::DrawKind::Box);
    call.x = x, call.y = y, call.z = z, call.width = width, call.height = height, call.depth = depth;
    record(call);
}
// Recorded as a box with three equal sides and the size in radius as well, which the six-number
// form does not set.
void drawBox(float x, float y, float z, float size) {
    drawBox(x, y, z, size, size, size);
    // The call just pushed is the last one. With recording off nothing was pushed and the list may
    // be empty, so back() must not be touched.
    if (hs().recording) hs().calls.back().radius = size;
}

void setSphereResolution(int resolution) { hs().draw.sphereResolution = resolution; }

void drawSphere(float x, float y, float z, float radius) {
    auto call = makeCall(headless::DrawKind::Sphere);
    call.x = x, call.y = y, call.z = z, call.radius = radius;
    record(call);
}

void clear(int r, int g, int b, int a) {
    auto call = makeCall(headless::DrawKind::Clear);
    // Replaces the drawing colour in this record only; the current style keeps its own.
    call.color = Color(r, g, b, a);
    record(call);
}

void background(int r, int g, int b, int a, bool clearNow) {
    // Kept even when clearNow is false: runFrames reads it at its next clear.
    hs().background = Color(r, g, b, a);
    if (clearNow) clear(r, g, b, a);
}

void drawCircularGradient(Color inner, Color outer) {
    auto call = makeCall(headless::DrawKind::Gradient);
    call.color = inner;
    call.color2 = outer;
    // The centre of the window at the time of the call: 512, 384 for 1024 by 768.
    call.x = static_cast<float>(hs().width) * 0.5f;
    call.y = static_cast<float>(hs().height) * 0.5f;
    record(call);
}

void drawBitmapString(const std::string& text, float x, float y, float z) {
    auto call = makeCall(headless::DrawKind::BitmapText);
    call.x = x, call.y = y, call.z = z, call.text = text;
    record(call);
}

void drawRectangle(float x, float y, float width, float height) {
    auto call = makeCall(headless::DrawKind::Rectangle);
    call.x = x, call.y = y, call.width = width, call.height = height;
    record(call);
}

void pushStyle() { hs().savedStyles.push_back(hs().draw); }
void popStyle() {
    // A pop without a matching push leaves the style as it is.
    if (hs().savedStyles.empty()) return;
    hs().draw = hs().savedStyles.back();
    hs().savedStyles.pop_back();
}

namespace backend {
void drawFontText(const FontAtlas& /*atlas*/, const std::string& text, float x, float y) {
    auto call = makeCall(headless::DrawKind::FontText);
    call.x = x, call.y = y, call.text = text;
    record(call);
}
}  // namespace backend

// ---- logging ----
void log(LogLevel level, const std::string& text) {
    if (hs().recording) hs().logs.push_back({level, text});
    // Echo does not depend on recording: a line can be printed without being kept.
    if (hs().echo)
        std::fprintf(stderr, "[%s] %s\n", level == LogLevel::Error ? "error" : "notice", text.c_str());
}

// ---- the headless controls ----
namespace headless {

// Puts back the starting state at the given size. The echo setting stays as it was, and so do the
// loaded sound buffers, so buffer ids already handed out still work.
void reset(int width, int height) {
    recording::stop();
    auto& s = hs();
    s.width = width;
    s.height = height;
    s.clockMs = 0;
    s.fullscreen = false;
    s.cursorHidden = false;
    s.pointerKnown = false;
    s.recording = true;
    s.background = Color(208, 208, 208, 255);
    s.draw = DrawState{};
    s.savedStyles.clear();
    s.redrawAsked = false;
    s.calls.clear();
    s.logs.clear();
    // Voices must go along with the clock: one started at 5000 ms would, with the clock back at 0,
    // count as sounding for 5000 ms too long.
    resetSounds();
}

void setPointer(int x, int y) {
    hs().pointerKnown = true;
    hs().pointerX = x;
    hs().pointerY = y;
}
void forgetPointer() { hs().pointerKnown = false; }

void setWindowSize(int width, int height) {
    hs().width = width;
    hs().height = height;
}
// Sets the clock even while paused, unlike advanceClock. Voices held by pauseVoices keep their
// place: one started at 0 and held at 300 has its start moved to 200 if the clock reads 500 on
// release, so 300 ms still count as played.
void setClock(double ms) { hs().clockMs = ms; }
void advanceClock(double ms) {
    if (!kit::paused()) hs().clockMs += ms;
}
double clock() { return hs().clockMs; }

// This is the live list, not a copy: later drawing adds to it, and clearRecords or reset empties
// it.
const std::vector<DrawCall>& drawCalls() { return hs().calls; }
const std::vector<LogLine>& logLines() { return hs().logs; }
void clearRecords() {
    hs().calls.clear();
    hs().logs.clear();
    clearSoundEvents();
}
// Also governs sound events, which audio::trace keeps while this is on or setSoundRecording has
// been turned on.
void setRecording(bool on) { hs().recording = on; }
bool isRecording() { return hs().recording; }

bool isFullscreen() { return hs().fullscreen; }
bool isCursorHidden() { return hs().cursorHidden; }
Color backgroundColor() { return hs().background; }
bool echoLog() { return hs().echo; }
void setEchoLog(bool on) { hs().echo = on; }

void runSetup(ofBaseApp& app) { app.setup(); }

// Asking takes the request: a second call gives false until requestRedraw is called again.
bool takeRedrawRequest() {
    const bool asked = hs().redrawAsked;
    hs().redrawAsked = false;
    return asked;
}

// Does not call setup; runSetup does that.
void runFrames(ofBaseApp& app, int frames, double frameMs) {
    for (int i = 0; i < frames; ++i) {
        // Asked anew each frame, since the app may pause during one. A paused frame still counts,
        // so the loop ends after the given number either way.
        if (kit::paused()) continue;
        // The clock moves before update, so from 0 with 16 ms frames the updates see 16, 32, 48.
        advanceClock(frameMs);
        app.update();
        // Every frame starts cleared to the background colour.
        const Color bg = hs().background;
        // Comes after update, so a background set there already shows in this frame, and before
        // draw, so it does not wipe the app's drawing. It is recorded like any other clear.
        clear(bg.r, bg.g, bg.b, bg.a);
        app.draw();
    }
}

}  // namespace headless
}  // namespace kit

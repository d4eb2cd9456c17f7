// The window and run loop in the browser: Emscripten's GLFW on the page's
// canvas with a WebGL 1 context, frames on the browser's animation frames
// (the browser owns the loop) paced to at most 60 a second whatever the
// display's refresh rate, the Fullscreen API, the cursor and the clock.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/real/glfw_input.h"
#include "kit/real/renderer.h"
#include "kit/recording_hooks.h"
#include "kit/sound_decode.h"
#include "kit/web/page.h"

namespace kit {
namespace {

constexpr double kFramePeriod = 1000.0 / 60.0;  // ms
// Animation frames come a little early or late; one this much before its time
// still counts, so a 60 Hz display draws every frame and a 120 Hz one every
// other.
constexpr double kFrameSlack = 4.0;  // ms
// The frame by which the shaders' statuses are asked for: the GPU process
// has long built them by then, and the question costs the page a moment.
constexpr int64_t kShaderCheckFrame = 60;

struct WebWindow {
    GLFWwindow* handle = nullptr;
    std::string title;
    std::string lastError;
    int width = 0, height = 0;      // the game's window, in window units (CSS pixels)
    int fbWidth = 0, fbHeight = 0;  // the canvas's backing store, in the screen's pixels
    bool gameSize = false;          // the size the game sees, not the page's
    double startTime = 0;           // ms, the browser's clock at start
    double nextFrame = 0;           // ms, when the next frame is due
    int64_t frames = 0;             // frames run so far
    bool soundsReleased = false;    // the plays held for the first frame have started
    bool setUp = false;             // the app's setup has run
    bool closing = false;           // the run ends after this frame
    bool redraw = false;            // a paused game's frame is drawn again
    bool soundHeld = false;         // the audio context is suspended for a pause
    int toldPlaying = -1;           // what the page was last told of play: 1 on, 0 held or ended
    void (*ended)() = nullptr;      // told when it has
    bool clockPinned = false;       // the clock moves by the frame, not the browser's clock
    uint64_t pinnedFrom = 0;        // ms, the pinned clock when it was pinned
    int64_t pinnedFrames = 0;       // frames since it was pinned
    ofBaseApp* app = nullptr;
};

WebWindow& win() {
    static WebWindow w;
    return w;
}

void onError(int /*code*/, const char* description) { win().lastError = description ? description : ""; }

// ---- the page ----
// Browsers grant full screen only just after a key or button press. The game
// asks during a frame, just after the key; where the browser still refuses,
// or no press came before (a replay asks of itself), the next key, click or
// tap on the page asks again. The whole page goes full screen, so what the
// page lays over the game stays with it.
EM_JS(void, requestPageFullscreen, (int on), {
    const page = document.documentElement;
    // A browser that cannot show a page full screen (an iPhone's) leaves the
    // window as it is.
    if (typeof page.requestFullscreen != 'function') return;
    if (!Module.fullscreenRetry) {
        Module.fullscreenRetry = function() {
            if (Module.fullscreenWanted && !document.fullscreenElement) {
                Module.fullscreenWanted = false;
                page.requestFullscreen().catch(function(){});
            }
        };
        document.addEventListener('keyup', Module.fullscreenRetry, true);
        document.addEventListener('mouseup', Module.fullscreenRetry, true);
        document.addEventListener('touchend', Module.fullscreenRetry, true);
    }
    Module.fullscreenWanted = false;
    if (on && !document.fullscreenElement) {
        if (navigator.userActivation && !navigator.userActivation.isActive) {
            Module.fullscreenWanted = true;
            return;
        }
        page.requestFullscreen().catch(function() { Module.fullscreenWanted = true; });
    } else if (!on && document.fullscreenElement) {
        document.exitFullscreen().catch(function(){});
    }
});

EM_JS(int, pageIsFullscreen, (), { return document.fullscreenElement ? 1 : 0; });

// Lays the canvas out in the page and gives its sizes: the game's window is
// the page's viewport in CSS pixels (or the kept size, shown as large as the
// viewport allows at its aspect, centred by the page), and the backing store
// is the canvas's size on the page times the screen's pixel ratio, capped at
// 2, past which a frame costs four times the pixels for little to see.
// out: window width and height, backing store width and height.
EM_JS(void, layoutCanvas, (int fixedWidth, int fixedHeight, int* out), {
    const canvas = Module['canvas'];
    const viewWidth = Math.max(1, window.innerWidth);
    const viewHeight = Math.max(1, window.innerHeight);
    const ratio = Math.min(Math.max(window.devicePixelRatio || 1, 1), 2);
    let width = viewWidth, height = viewHeight, shownWidth = viewWidth, shownHeight = viewHeight;
    if (fixedWidth > 0 && fixedHeight > 0) {
        width = fixedWidth;
        height = fixedHeight;
        const scale = Math.min(viewWidth / width, viewHeight / height);
        shownWidth = width * scale;
        shownHeight = height * scale;
    }
    const storeWidth = Math.max(1, Math.round(shownWidth * ratio));
    const storeHeight = Math.max(1, Math.round(shownHeight * ratio));
    // Setting a canvas's size clears it: only when it changes.
    if (canvas.width != storeWidth) canvas.width = storeWidth;
    if (canvas.height != storeHeight) canvas.height = storeHeight;
    const cssWidth = shownWidth + 'px', cssHeight = shownHeight + 'px';
    if (canvas.style.width != cssWidth) canvas.style.width = cssWidth;
    if (canvas.style.height != cssHeight) canvas.style.height = cssHeight;
    HEAP32[out >> 2] = width;
    HEAP32[(out >> 2) + 1] = height;
    HEAP32[(out >> 2) + 2] = storeWidth;
    HEAP32[(out >> 2) + 3] = storeHeight;
});

// Browsers let sound start only after a gesture that counts as one; a tap
// counts when the finger lifts, and by then the sound's own wait for a touch
// has passed, so the page asks again.
EM_JS(void, resumePageSound, (), {
    if (typeof AL == 'undefined' || !AL.contexts) return;
    for (const id in AL.contexts) {
        const context = AL.contexts[id];
        if (context && context.audioCtx && context.audioCtx.state == 'suspended') context.audioCtx.resume();
    }
});

// A paused game's audio context is suspended: its sources are held in place
// already, and a suspended context spends nothing on mixing silence.
EM_JS(void, holdPageSound, (int hold), {
    if (typeof AL == 'undefined' || !AL.contexts) return;
    for (const id in AL.contexts) {
        const context = AL.contexts[id];
        if (!context || !context.audioCtx) continue;
        if (hold && context.audioCtx.state == 'running') context.audioCtx.suspend();
        if (!hold && context.audioCtx.state == 'suspended') context.audioCtx.resume();
    }
});

EM_JS(void, hidePageCursor, (), { Module['canvas'].style.cursor = 'none'; });

EM_JS(void, tellFirstFrame, (), {
    if (Module['firstFrame']) Module['firstFrame']();
});

EM_JS(void, tellPagePlaying, (int playing), {
    if (Module['playing']) Module['playing'](playing != 0);
});

// The page keeps the screen on while the game plays: told when play starts,
// pauses, goes on and ends.
void tellPlaying(bool playing) {
    auto& w = win();
    if (w.toldPlaying == (playing ? 1 : 0)) return;
    w.toldPlaying = playing ? 1 : 0;
    tellPagePlaying(w.toldPlaying);
}

// The canvas follows the page: a rotated phone, a resized browser window, or
// full screen reaches the game as a window resize, as on the desktop.
// Told is false only while the window opens: the game starts at the size.
void followPage(bool tell = true) {
    auto& w = win();
    int sizes[4] = {0, 0, 0, 0};
    // While the window opens the game sees no size yet: the page's, for now.
    const bool fixed = w.gameSize && w.width > 0;
    layoutCanvas(fixed ? kit::windowWidth() : 0, fixed ? kit::windowHeight() : 0, sizes);
    // A canvas given a new size is cleared: a paused game's frame is drawn again.
    if (sizes[2] != w.fbWidth || sizes[3] != w.fbHeight) w.redraw = true;
    w.fbWidth = sizes[2];
    w.fbHeight = sizes[3];
    // GLFW reports the pointer in the canvas's pixels.
    real::setCursorScale(static_cast<double>(sizes[0]) / sizes[2], static_cast<double>(sizes[1]) / sizes[3]);
    if (sizes[0] == w.width && sizes[1] == w.height) return;
    w.width = sizes[0];
    w.height = sizes[1];
    if (tell) real::queueResize(w.width, w.height);
}

void runFrame(void* /*unused*/) {
    auto& w = win();
    // The game sets up in the first of the browser's frames, a task of its
    // own, and draws from the next: start-up in one long task would hold
    // the page's thread all the longer.
    if (!w.setUp) {
        w.setUp = true;
        w.app->setup();
        w.nextFrame = emscripten_get_now();
        return;
    }
    // The first frame is on the page by now: the sounds asked for before it
    // are made and started, without holding it back.
    if (w.frames == 1 && !w.soundsReleased) {
        w.soundsReleased = true;
        audio::releaseHeldPlays();
    }
    const double now = emscripten_get_now();
    if (now < w.nextFrame - kFrameSlack) return;  // too early: the canvas keeps the last frame
    // A late frame moves the schedule on instead of rushing to catch up.
    w.nextFrame += kFramePeriod;
    if (w.nextFrame < now) w.nextFrame = now;
    if (w.clockPinned) ++w.pinnedFrames;

    followPage();
    ofBaseApp& app = *w.app;
    real::dispatchInput(app);
    // A replayed pause ends once held for its recorded length.
    recording::heldPauseLeft();
    if (kit::paused() != w.soundHeld) {
        w.soundHeld = kit::paused();
        holdPageSound(w.soundHeld ? 1 : 0);
    }
    tellPlaying(!kit::paused());
    // Paused, no frame runs; the canvas keeps its picture unless asked anew.
    if (kit::paused()) {
        if (w.redraw) {
            w.redraw = false;
            real::startFrame(w.fbWidth, w.fbHeight);
            app.draw();
            real::finishFrame();
        }
        return;
    }
    app.update();
    real::startFrame(w.fbWidth, w.fbHeight);
    app.draw();
    real::finishFrame();
    w.redraw = false;
    if (++w.frames == 1) tellFirstFrame();
    if (w.frames == kShaderCheckFrame && !real::rendererBuilt()) {
        std::fprintf(stderr, "%s: the WebGL context cannot run the game's shaders\n", w.title.c_str());
        w.closing = true;
    }
    if (w.closing) {
        // The page stays; only the game's loop stops.
        emscripten_cancel_main_loop();
        tellPlaying(false);
        app.exit();
        if (w.ended) w.ended();
    }
}

}  // namespace

bool openWindow(int /*width: the page's*/, int /*height*/, WindowMode mode, const std::string& title) {
    auto& w = win();
    if (w.handle) return true;
    w.startTime = emscripten_get_now();
    // The shared random sequence starts from the system's millisecond tick,
    // unless a seed was chosen (the address's ?seed=N, a replay).
    kit::seedAtStartup(static_cast<uint32_t>(static_cast<uint64_t>(emscripten_date_now())));
    glfwSetErrorCallback(onError);
    if (!glfwInit()) {
        std::fprintf(stderr, "%s: the page has no canvas (%s)\n", title.c_str(), w.lastError.c_str());
        return false;
    }
    // An opaque canvas: the page must not show through translucent drawing.
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    // The window is the page's, whatever size was asked for, unless a size
    // is kept. The canvas takes its size before the context is made: a
    // context resized after it waits for the GPU process twice over.
    followPage(false);
    w.handle = glfwCreateWindow(w.fbWidth, w.fbHeight, title.c_str(), nullptr, nullptr);
    if (!w.handle) {
        std::fprintf(stderr, "%s: no WebGL context could be made (%s)\n", title.c_str(), w.lastError.c_str());
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(w.handle);
    // GLFW set the canvas's size itself, and took its size on the page away.
    followPage(false);
    // The renderer draws with 32-bit indices: WebGL 2 has them, WebGL 1 as
    // its one extension the build enables (each would cost a wait for the
    // GPU process at start-up, as asking for it does).
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    EmscriptenWebGLContextAttributes made;
    emscripten_webgl_get_context_attributes(context, &made);
    if (made.majorVersion < 2 && !emscripten_webgl_enable_extension(context, "OES_element_index_uint")) {
        std::fprintf(stderr, "%s: the WebGL context has no 32-bit indices (OES_element_index_uint)\n",
                     title.c_str());
        return false;
    }
    // Whether the shaders were built is asked for frames later (runFrame).
    w.title = title;
    real::initRenderer();
    real::listenForInput(w.handle);
    // Making the sounds the game plays at its start, and opening the audio
    // device, would hold back its first frame by most of a second.
    audio::holdPlays();
    real::setViewSize(w.width, w.height);
    if (mode == WindowMode::Fullscreen) backend::setFullscreen(true);
    return true;
}

void hideCursor() {
    if (win().handle) hidePageCursor();
}

// The page knows where the pointer is only once a mouse or a finger moved on it.
bool pointerPosition(int& x, int& y) { return win().handle && real::lastPointer(x, y); }

namespace backend {

int runApp(ofBaseApp& app) {
    auto& w = win();
    if (!w.handle) return 1;
    w.app = &app;
    // The browser calls runFrame at every animation frame from here on; this
    // call does not return, and the app lives on with the page.
    emscripten_set_main_loop_arg(runFrame, nullptr, 0, 1);
    return 0;
}

int windowWidth() { return win().handle ? win().width : 1024; }
int windowHeight() { return win().handle ? win().height : 768; }

void setFullscreen(bool on) {
    if (win().handle) requestPageFullscreen(on ? 1 : 0);
}

bool isFullscreen() { return win().handle && pageIsFullscreen() != 0; }

uint64_t elapsedMillis() {
    const auto& w = win();
    // Whole frames in integers: a float sum would drift from the desktop's
    // frame * 1000 / 60.
    if (w.clockPinned) return w.pinnedFrom + static_cast<uint64_t>(w.pinnedFrames) * 1000 / 60;
    return static_cast<uint64_t>(emscripten_get_now() - w.startTime);
}

void requestClose() { win().closing = true; }

void requestRedraw() { win().redraw = true; }

// The browser's thread must not block; a replay runs at the pace of the
// animation frames instead, at most 60 a second as it was recorded.
void waitUntilMillis(uint64_t /*ms*/) {}

}  // namespace backend

int64_t web::framesRun() { return win().frames; }

void web::whenRunEnds(void (*ended)()) { win().ended = ended; }

void web::showGameWindowSize() { win().gameSize = true; }

}  // namespace kit

// What the page hands the game from a touch screen. The game takes no
// touches of its own: a finger is the pointer.
// A finger at this place, in fractions of the canvas's shown width and
// height: a pointer move.
extern "C" EMSCRIPTEN_KEEPALIVE void orrery_touch(double across, double down) {
    const auto& w = kit::win();
    if (!w.handle || !(across >= 0 && across <= 1 && down >= 0 && down <= 1)) return;
    const int x = std::min(static_cast<int>(across * w.width), w.width - 1);
    const int y = std::min(static_cast<int>(down * w.height), w.height - 1);
    kit::real::queuePointer(x, y);
}

// The mouse at this place on the page (over the page's own notice, where
// the canvas hears nothing), in fractions of the canvas's shown width and
// height: where the player points, for the shell to hand the game, not a move.
extern "C" EMSCRIPTEN_KEEPALIVE void orrery_pointer_seen(double across, double down) {
    const auto& w = kit::win();
    if (!w.handle || !(across >= 0 && across <= 1 && down >= 0 && down <= 1)) return;
    kit::real::notePointer(std::min(static_cast<int>(across * w.width), w.width - 1),
                           std::min(static_cast<int>(down * w.height), w.height - 1));
}

// A key the page's own control stands for: a lower-case letter or a space,
// pressed and released.
extern "C" EMSCRIPTEN_KEEPALIVE void orrery_key(int character) {
    if (!kit::win().handle) return;
    if (character >= 'a' && character <= 'z') kit::real::queueKeyTap(GLFW_KEY_A + character - 'a');
    if (character == ' ') kit::real::queueKeyTap(GLFW_KEY_SPACE);
}

// For tests: from now on the game's clock moves on by exactly 1000 / 60 ms
// with each frame the page runs, whatever the browser's clock says, so that
// a run is a function of its seed, its input and its frames, however loaded
// the machine. Pinned before the game's window opens (from the runtime's
// start), the game starts at 0 ms; later, the clock goes on from where it
// stands. A page no test has pinned keeps the browser's clock.
extern "C" EMSCRIPTEN_KEEPALIVE void orrery_pin_clock() {
    auto& w = kit::win();
    if (w.clockPinned) return;
    w.pinnedFrom = w.handle ? kit::backend::elapsedMillis() : 0;
    w.pinnedFrames = 0;
    w.clockPinned = true;
}

// A tap ended: the sound may start now.
extern "C" EMSCRIPTEN_KEEPALIVE void orrery_tapped() { kit::resumePageSound(); }

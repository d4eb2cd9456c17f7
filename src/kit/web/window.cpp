// The window and run loop in the browser: Emscripten's GLFW on the page's
// canvas with a WebGL 1 context, frames on the browser's animation frames
// (the browser owns the loop) paced to at most 60 a second whatever the
// display's refresh rate, the Fullscreen API, the cursor and the clock.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/real/glfw_input.h"
#include "kit/real/renderer.h"
#include "kit/sound_decode.h"
#include "kit/web/page.h"

namespace kit {
namespace {

constexpr double kFramePeriod = 1000.0 / 60.0;  // ms
// Animation frames come a little early or late; one this much before its time
// still counts, so a 60 Hz display draws every frame and a 120 Hz one every
// other.
constexpr double kFrameSlack = 4.0;  // ms

struct WebWindow {
    GLFWwindow* handle = nullptr;
    std::string lastError;
    int width = 0, height = 0;                  // the canvas, in window units (CSS pixels)
    int windowedWidth = 0, windowedHeight = 0;  // the size asked for, kept for leaving full screen
    bool fullscreen = false;                    // the canvas fills the screen
    double startTime = 0;                       // ms, the browser's clock at start
    double nextFrame = 0;                       // ms, when the next frame is due
    int64_t frames = 0;                         // frames run so far
    bool soundsReleased = false;                // the plays held for the first frame have started
    bool closing = false;                       // the run ends after this frame
    void (*ended)() = nullptr;                  // told when it has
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
// or no press came before (a replay asks of itself), the next key or click on
// the page asks again.
EM_JS(void, requestPageFullscreen, (int on), {
    const canvas = Module['canvas'];
    if (!Module.fullscreenRetry) {
        Module.fullscreenRetry = function() {
            if (Module.fullscreenWanted && !document.fullscreenElement) {
                Module.fullscreenWanted = false;
                canvas.requestFullscreen().catch(function(){});
            }
        };
        document.addEventListener('keyup', Module.fullscreenRetry, true);
        document.addEventListener('mouseup', Module.fullscreenRetry, true);
    }
    Module.fullscreenWanted = false;
    if (on && !document.fullscreenElement) {
        if (navigator.userActivation && !navigator.userActivation.isActive) {
            Module.fullscreenWanted = true;
            return;
        }
        canvas.requestFullscreen().catch(function() { Module.fullscreenWanted = true; });
    } else if (!on && document.fullscreenElement) {
        document.exitFullscreen().catch(function(){});
    }
});

EM_JS(int, pageIsFullscreen, (), { return document.fullscreenElement ? 1 : 0; });
EM_JS(int, screenWidth, (), { return screen.width; });
EM_JS(int, screenHeight, (), { return screen.height; });

// Sets the canvas's drawing size and lets the page lay it out.
EM_JS(void, sizeCanvas, (int width, int height), {
    const canvas = Module['canvas'];
    canvas.width = width;
    canvas.height = height;
    if (Module['fitCanvas']) Module['fitCanvas']();
});

EM_JS(void, hidePageCursor, (), { Module['canvas'].style.cursor = 'none'; });

EM_JS(void, tellFirstFrame, (), {
    if (Module['firstFrame']) Module['firstFrame']();
});

// The canvas's size follows the page's full-screen state, which the player
// may also leave with the browser's own Esc.
void followFullscreen() {
    auto& w = win();
    const bool fullscreen = pageIsFullscreen() != 0;
    if (fullscreen == w.fullscreen) return;
    w.fullscreen = fullscreen;
    const int width = fullscreen ? screenWidth() : w.windowedWidth;
    const int height = fullscreen ? screenHeight() : w.windowedHeight;
    if (width == w.width && height == w.height) return;
    w.width = width;
    w.height = height;
    sizeCanvas(width, height);
    real::queueResize(width, height);
}

void runFrame(void* /*unused*/) {
    auto& w = win();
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

    followFullscreen();
    ofBaseApp& app = *w.app;
    real::dispatchInput(app);
    app.update();
    real::startFrame(w.width, w.height);
    app.draw();
    real::finishFrame();
    if (++w.frames == 1) tellFirstFrame();
    if (w.closing) {
        // The page stays; only the game's loop stops.
        emscripten_cancel_main_loop();
        app.exit();
        if (w.ended) w.ended();
    }
}

}  // namespace

bool openWindow(int width, int height, WindowMode mode, const std::string& title) {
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
    w.handle = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!w.handle) {
        std::fprintf(stderr, "%s: no WebGL context could be made (%s)\n", title.c_str(), w.lastError.c_str());
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(w.handle);
    if (!real::initRenderer()) {
        std::fprintf(stderr, "%s: the WebGL context cannot run the game's shaders\n", title.c_str());
        return false;
    }
    real::listenForInput(w.handle);
    // Making the sounds the game plays at its start, and opening the audio
    // device, would hold back its first frame by most of a second.
    audio::holdPlays();
    w.width = w.windowedWidth = width;
    w.height = w.windowedHeight = height;
    sizeCanvas(width, height);
    real::setViewSize(width, height);
    if (mode == WindowMode::Fullscreen) backend::setFullscreen(true);
    return true;
}

void hideCursor() {
    if (win().handle) hidePageCursor();
}

namespace backend {

int runApp(ofBaseApp& app) {
    auto& w = win();
    if (!w.handle) return 1;
    w.app = &app;
    app.setup();
    w.nextFrame = emscripten_get_now();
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

bool isFullscreen() { return win().fullscreen; }

uint64_t elapsedMillis() { return static_cast<uint64_t>(emscripten_get_now() - win().startTime); }

void requestClose() { win().closing = true; }

// The browser's thread must not block; a replay runs at the pace of the
// animation frames instead, at most 60 a second as it was recorded.
void waitUntilMillis(uint64_t /*ms*/) {}

}  // namespace backend

int64_t web::framesRun() { return win().frames; }

void web::whenRunEnds(void (*ended)()) { win().ended = ended; }

}  // namespace kit

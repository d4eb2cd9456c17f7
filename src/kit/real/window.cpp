// The window and run loop on GLFW: an OpenGL 2.1 context, input handed to the
// app after each poll, frame pacing by vertical sync plus a 60 fps cap, full
// screen, the cursor and the clock.
#include <epoxy/gl.h>

// epoxy provides the OpenGL declarations.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/platform.h"
#include "kit/real/glfw_input.h"
#include "kit/real/render_stats.h"
#include "kit/real/renderer.h"
#include "kit/recording_hooks.h"
#include "kit/safe_file.h"

namespace kit {
namespace {

using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point startTime = SteadyClock::now();
// Set by tests that drive frames by hand and must not race the wall clock.
std::optional<uint64_t> pinnedClockMs;
constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000 / 60);
// A full-screen switch may take this long to show its size; until this long
// after it was asked, the window's sizes are the switch's, not the player's.
constexpr auto kSwitchPatience = std::chrono::milliseconds(2000);
constexpr auto kSwitchSettling = std::chrono::milliseconds(3000);

struct Window {
    GLFWwindow* handle = nullptr;
    std::string lastError;          // GLFW's last complaint, for the one failure line
    int width = 0, height = 0;      // window size, screen coordinates
    int fbWidth = 0, fbHeight = 0;  // framebuffer size, pixels
    int savedX = 0, savedY = 0;     // windowed position and size to restore after full screen
    int savedWidth = 0, savedHeight = 0;
    // Full screen holds the last word, however fast the words come: a switch
    // is asked of the window system only once the one before has been seen
    // done (or given up on), and the window is brought to the last word then.
    bool wantFullscreen = false;
    bool switching = false;  // a switch asked, its size not yet seen
    int switchWidth = 0, switchHeight = 0;
    int switchTries = 0;  // asks of the same word that did not reach its size
    SteadyClock::time_point switchAsked{};
    SteadyClock::time_point sizeChanged{};  // the window opened or last changed its size
    bool keepAfterRun = false;
    bool redraw = false;                    // a paused window draws its frame again
    SteadyClock::time_point nextPresent{};  // when the next frame is due on screen
    SafeFile frameTimesOut;                 // the frame-time log, if asked for, renamed into place at its end
    FILE* frameTimes = nullptr;             // its file while it takes what is written
    bool frameTimesFailed = false;          // the last log could not be written whole
    SteadyClock::time_point lastPresent{};
    double lastCpuMs = 0;
};

Window& win() {
    static Window w;
    return w;
}

void onError(int /*code*/, const char* description) { win().lastError = description ? description : ""; }

void onWindowSize(GLFWwindow* /*handle*/, int width, int height) {
    auto& w = win();
    w.width = width;
    w.height = height;
    w.sizeChanged = SteadyClock::now();
    // The player's own resizing of the window is where it comes back to.
    const bool settled = !w.switching && SteadyClock::now() - w.switchAsked >= kSwitchSettling;
    if (settled && !w.wantFullscreen && glfwGetWindowMonitor(w.handle) == nullptr) {
        w.savedWidth = width;
        w.savedHeight = height;
    }
    real::queueResize(width, height);
}

void onFramebufferSize(GLFWwindow* /*handle*/, int width, int height) {
    win().fbWidth = width;
    win().fbHeight = height;
}

void onRefresh(GLFWwindow* /*handle*/) { win().redraw = true; }

void refreshSizes() {
    auto& w = win();
    glfwGetWindowSize(w.handle, &w.width, &w.height);
    glfwGetFramebufferSize(w.handle, &w.fbWidth, &w.fbHeight);
    real::setViewSize(w.width, w.height);
}

// Asks the window system for the wanted state; its size shows when it is done.
void askForWantedState() {
    auto& w = win();
    GLFWmonitor* monitor = w.wantFullscreen ? glfwGetPrimaryMonitor() : nullptr;
    const GLFWvidmode* video = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (w.wantFullscreen && !video) {
        logError("setFullscreen(): no monitor to fill");
        w.wantFullscreen = false;
        return;
    }
    const bool isFull = glfwGetWindowMonitor(w.handle) != nullptr;
    if (video) {
        if (!isFull) glfwGetWindowPos(w.handle, &w.savedX, &w.savedY);
        w.switchWidth = video->width;
        w.switchHeight = video->height;
        glfwSetWindowMonitor(w.handle, monitor, 0, 0, video->width, video->height, video->refreshRate);
    } else {
        w.switchWidth = w.savedWidth;
        w.switchHeight = w.savedHeight;
        glfwSetWindowMonitor(w.handle, nullptr, w.savedX, w.savedY, w.savedWidth, w.savedHeight, 0);
    }
    w.switching = true;
    w.switchAsked = SteadyClock::now();
    refreshSizes();
}

// After each look at the window's events: a switch seen done, or given up on
// after a while, lets the next word through; a window that ended elsewhere
// than its word (a window manager that took the steps in another order) is
// asked again, a few times at most.
void settleFullscreen() {
    constexpr int kMaxTries = 3;
    auto& w = win();
    if (!w.handle) return;
    const auto since = SteadyClock::now() - w.switchAsked;
    // The drawing may still lag behind the window's size (Mesa's does under
    // a window manager that takes a new full screen window through sizes of
    // its own): a backdrop kept now could miss a band of the window for as
    // long as it is put back.
    if (since < kSwitchSettling || SteadyClock::now() - w.sizeChanged < kSwitchSettling)
        real::forgetBackdrop();
    const bool reached = w.width == w.switchWidth && w.height == w.switchHeight;
    if (w.switching) {
        if (!reached && since < kSwitchPatience) return;
        w.switching = false;
    }
    const bool isFull = glfwGetWindowMonitor(w.handle) != nullptr;
    if (isFull != w.wantFullscreen) {
        w.switchTries = 0;
        askForWantedState();
    } else if (!reached && since < kSwitchSettling && w.switchTries < kMaxTries) {
        ++w.switchTries;
        askForWantedState();
    }
}

// The frame-time log ends: a log that could not be written whole says so
// in one line and leaves nothing.
bool endFrameTimes() {
    auto& w = win();
    if (w.frameTimes == nullptr) return !w.frameTimesFailed;
    w.frameTimes = nullptr;
    std::string error;
    if (w.frameTimesOut.commit(error)) return true;
    logError("frame times: " + error);
    w.frameTimesFailed = true;
    return false;
}

void closeWindow() {
    auto& w = win();
    endFrameTimes();
    if (!w.handle) return;
    real::shutdownRenderer();
    glfwDestroyWindow(w.handle);
    w.handle = nullptr;
    glfwTerminate();
}

// Frames reach the screen on an even beat of 60 a second, however long each
// took to draw: the drawing goes to the rasteriser at once, which works on it
// while this thread waits for the frame's moment, then the swap shows it. A
// late frame is shown at once and the beat starts again from it, instead of
// rushing to catch up.
void presentOnTheBeat() {
    auto& w = win();
    glFlush();
    const auto now = SteadyClock::now();
    w.nextPresent += kFramePeriod;
    if (w.nextPresent < now) {
        w.nextPresent = now;
    } else {
        std::this_thread::sleep_until(w.nextPresent);
    }
    real::presentFrame();
}

// Paused: no frame runs. The window waits for events (waking now and then
// for the shell's fades, and when a replayed pause has held for heldMs) and
// draws again only when asked to, so a paused or minimised game costs next
// to nothing.
void waitWhilePaused(ofBaseApp& app, uint64_t heldMs) {
    auto& w = win();
    if (w.redraw) {
        w.redraw = false;
        real::beginFrame();
        app.draw();
        real::endFrame();
        glFlush();
        real::presentFrame();
    }
    glfwWaitEventsTimeout(heldMs > 0 ? std::min(0.25, static_cast<double>(heldMs) / 1000.0) : 0.25);
    settleFullscreen();
    real::dispatchInput(app);
    // Going on, the frames keep a fresh beat.
    w.nextPresent = SteadyClock::now();
}

void runFrame(ofBaseApp& app) {
    real::pollEvents(app);
    // A pause taken among these events holds this frame too: begun here and
    // never ended, it would be missing from a recording.
    if (kit::paused()) return;
    app.update();
    real::beginFrame();
    app.draw();
    real::endFrame();
    presentOnTheBeat();
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void logFrameTime() {
    auto& w = win();
    const auto now = SteadyClock::now();
    const double cpu = processCpuMs();
    if (w.lastPresent != SteadyClock::time_point{}) {
        const double interval = std::chrono::duration<double, std::milli>(now - w.lastPresent).count();
        if (std::fprintf(w.frameTimes, "%.3f %.3f\n", interval, cpu - w.lastCpuMs) < 0) endFrameTimes();
    }
    w.lastPresent = now;
    w.lastCpuMs = cpu;
}

}  // namespace

bool openWindow(int width, int height, WindowMode mode, const std::string& title) {
    auto& w = win();
    if (w.handle) return true;
    // The shared random sequence starts from the system's millisecond tick,
    // unless a seed was chosen.
    kit::seedAtStartup(static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch())
            .count()));
    glfwSetErrorCallback(onError);
    if (!glfwInit()) {
        std::fprintf(stderr, "%s: no display could be opened (%s)\n", title.c_str(), w.lastError.c_str());
        return false;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // No alpha channel in the window: blending reads only the drawn colour's
    // alpha, and a software driver then presents each frame without
    // converting it pixel by pixel.
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    GLFWmonitor* monitor = nullptr;
    const GLFWvidmode* video = nullptr;
    if (mode == WindowMode::Fullscreen) {
        monitor = glfwGetPrimaryMonitor();
        video = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!video) monitor = nullptr;
    }
    const int openWidth = video ? video->width : width;
    const int openHeight = video ? video->height : height;
    w.handle = glfwCreateWindow(openWidth, openHeight, title.c_str(), monitor, nullptr);
    if (!w.handle) {
        std::fprintf(stderr, "%s: no OpenGL 2.1 window could be opened (%s)\n", title.c_str(),
                     w.lastError.c_str());
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(w.handle);
    if (epoxy_gl_version() < 21) {
        std::fprintf(stderr, "%s: OpenGL 2.1 is not available (the context offers %d.%d)\n", title.c_str(),
                     epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        glfwDestroyWindow(w.handle);
        w.handle = nullptr;
        glfwTerminate();
        return false;
    }
    glfwSwapInterval(1);
    real::listenForInput(w.handle);
    glfwSetWindowSizeCallback(w.handle, onWindowSize);
    glfwSetFramebufferSizeCallback(w.handle, onFramebufferSize);
    glfwSetWindowRefreshCallback(w.handle, onRefresh);
    w.savedWidth = width;
    w.savedHeight = height;
    w.wantFullscreen = monitor != nullptr;
    glfwGetWindowPos(w.handle, &w.savedX, &w.savedY);
    if (video) {
        // Opened in full screen, the window has had no place of its own: g
        // brings it back to the middle of the screen, its title bar on it.
        w.savedX = std::max(0, (video->width - width) / 2);
        w.savedY = std::max(0, (video->height - height) / 2);
    }
    w.sizeChanged = SteadyClock::now();
    if (!real::initRenderer()) {
        std::fprintf(stderr, "%s: the OpenGL 2.1 context cannot run the game's shaders\n", title.c_str());
        glfwDestroyWindow(w.handle);
        w.handle = nullptr;
        glfwTerminate();
        return false;
    }
    refreshSizes();
    return true;
}

namespace backend {

int runApp(ofBaseApp& app) {
    auto& w = win();
    if (!w.handle) return 1;
    app.setup();
    w.nextPresent = SteadyClock::now();
    // A signal to end the run closes it as Esc does.
    while (!glfwWindowShouldClose(w.handle) && platform::stopSignal() == 0) {
        const uint64_t heldMs = recording::heldPauseLeft();
        if (kit::paused()) {
            waitWhilePaused(app, heldMs);
        } else {
            runFrame(app);
        }
    }
    app.exit();
    if (w.keepAfterRun) {
        glfwSetWindowShouldClose(w.handle, GLFW_FALSE);
    } else {
        closeWindow();
    }
    return 0;
}

int windowWidth() { return win().handle ? win().width : 1024; }
int windowHeight() { return win().handle ? win().height : 768; }

void setFullscreen(bool on) {
    auto& w = win();
    if (!w.handle) return;
    w.wantFullscreen = on;
    settleFullscreen();
}

// The last word: where the window is, or is on its way to.
bool isFullscreen() { return win().handle && win().wantFullscreen; }

uint64_t elapsedMillis() {
    if (pinnedClockMs) return *pinnedClockMs;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - startTime).count());
}

void requestClose() { real::requestClose(); }

void requestRedraw() { win().redraw = true; }

// In short steps with the window's events handled between them, so that Esc
// and the window's close button answer however far off the moment is; the
// events wait in the queue for the next frame, as any others.
void waitUntilMillis(uint64_t ms) {
    constexpr uint64_t kStepMs = 50;
    auto& w = win();
    for (uint64_t now = elapsedMillis(); now < ms; now = elapsedMillis()) {
        if (w.handle) {
            glfwPollEvents();
            if (glfwWindowShouldClose(w.handle) || platform::stopSignal() != 0) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms - now, kStepMs)));
    }
}

}  // namespace backend

bool logFrameTimes(const std::string& path, std::string* error) {
    auto& w = win();
    const bool ended = endFrameTimes();
    w.lastPresent = {};
    if (path.empty()) return ended;
    w.frameTimesFailed = false;
    std::string why;
    if (!w.frameTimesOut.create(path, why)) {
        if (error != nullptr) *error = why;
        return false;
    }
    w.frameTimes = w.frameTimesOut.file();
    return true;
}

void hideCursor() {
    if (win().handle) glfwSetInputMode(win().handle, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

bool pointerPosition(int& x, int& y) {
    auto& w = win();
    if (!w.handle || w.width <= 0 || w.height <= 0) return false;
    double px = 0, py = 0;
    glfwGetCursorPos(w.handle, &px, &py);
    // Moves reach the game only inside the window: one outside is where it left.
    x = std::clamp(static_cast<int>(std::floor(px)), 0, w.width - 1);
    y = std::clamp(static_cast<int>(std::floor(py)), 0, w.height - 1);
    return true;
}

// ---- frames by hand, for the run loop, tests and benchmarks ----
namespace real {

void pollEvents(ofBaseApp& app) {
    if (!win().handle) return;
    glfwPollEvents();
    settleFullscreen();
    dispatchInput(app);
}

void beginFrame() { startFrame(win().fbWidth, win().fbHeight); }
void endFrame() { finishFrame(); }

FrameImage drawAndGrabFrame(const std::function<void()>& draw) {
    beginFrame();
    draw();
    endFrame();
    FrameImage image = grabFrame();
    presentFrame();
    return image;
}

void presentFrame() {
    if (!win().handle) return;
    glfwSwapBuffers(win().handle);
    if (win().frameTimes != nullptr) logFrameTime();
}

bool closeRequested() {
    return win().handle && (glfwWindowShouldClose(win().handle) || platform::stopSignal() != 0);
}

void requestClose() {
    if (win().handle) glfwSetWindowShouldClose(win().handle, GLFW_TRUE);
}

void keepWindowAfterRun(bool keep) { win().keepAfterRun = keep; }

void pinClock(uint64_t ms) { pinnedClockMs = ms; }
void unpinClock() { pinnedClockMs.reset(); }

}  // namespace real
}  // namespace kit

// The window and run loop on GLFW: an OpenGL 2.1 context, input events queued
// while GLFW polls and handed to the app in order afterwards, frame pacing by
// vertical sync plus a 60 fps cap, full screen, the cursor and the clock.
#include <epoxy/gl.h>

// epoxy provides the OpenGL declarations.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/real/render_stats.h"
#include "kit/real/renderer.h"

namespace kit {
namespace {

using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point startTime = SteadyClock::now();
constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000 / 60);

// Keys without a character arrive as 256 + GLFW's key code, clear of every
// byte value; these few keep their ASCII control codes.
constexpr int kSpecialKeyBase = 256;

enum class EventKind { KeyPress, KeyRelease, Char, MouseMove, MousePress, MouseRelease, Resize, Drop };

struct Event {
    EventKind kind = EventKind::KeyPress;
    int key = 0;  // GLFW key, or the character of a Char event
    int scancode = 0;
    int mods = 0;
    int x = 0, y = 0;  // pointer, or the new window size
    int button = 0;
    std::vector<std::string> files;
};

struct Window {
    GLFWwindow* handle = nullptr;
    std::string lastError;          // GLFW's last complaint, for the one failure line
    int width = 0, height = 0;      // window size, screen coordinates
    int fbWidth = 0, fbHeight = 0;  // framebuffer size, pixels
    int savedX = 0, savedY = 0;     // windowed position and size to restore after full screen
    int savedWidth = 0, savedHeight = 0;
    double pointerX = 0, pointerY = 0;
    int buttonsHeld = 0;           // bit per mouse button
    std::vector<Event> events;     // gathered during one poll
    std::map<int, int> typedChar;  // key -> character it typed when pressed
    bool keepAfterRun = false;
    SteadyClock::time_point nextPresent{};  // when the next frame is due on screen
    FILE* frameTimes = nullptr;             // the frame-time log, if asked for
    SteadyClock::time_point lastPresent{};
    double lastCpuMs = 0;
};

Window& win() {
    static Window w;
    return w;
}

void onError(int /*code*/, const char* description) { win().lastError = description ? description : ""; }

void onKey(GLFWwindow* handle, int key, int scancode, int action, int mods) {
    if (action == GLFW_REPEAT) return;
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(handle, GLFW_TRUE);
    Event e;
    e.kind = action == GLFW_PRESS ? EventKind::KeyPress : EventKind::KeyRelease;
    e.key = key;
    e.scancode = scancode;
    e.mods = mods;
    win().events.push_back(e);
}

void onChar(GLFWwindow* /*handle*/, unsigned int codepoint) {
    Event e;
    e.kind = EventKind::Char;
    e.key = static_cast<int>(codepoint);
    win().events.push_back(e);
}

void onCursor(GLFWwindow* /*handle*/, double x, double y) {
    auto& w = win();
    w.pointerX = x;
    w.pointerY = y;
    Event e;
    e.kind = EventKind::MouseMove;
    e.x = static_cast<int>(std::floor(x));
    e.y = static_cast<int>(std::floor(y));
    w.events.push_back(e);
}

// GLFW numbers buttons left, right, middle; the app gets left 0, middle 1, right 2.
int appButton(int glfwButton) {
    if (glfwButton == GLFW_MOUSE_BUTTON_RIGHT) return 2;
    if (glfwButton == GLFW_MOUSE_BUTTON_MIDDLE) return 1;
    return glfwButton;
}

void onMouseButton(GLFWwindow* /*handle*/, int button, int action, int /*mods*/) {
    auto& w = win();
    Event e;
    e.kind = action == GLFW_PRESS ? EventKind::MousePress : EventKind::MouseRelease;
    e.button = appButton(button);
    e.x = static_cast<int>(std::floor(w.pointerX));
    e.y = static_cast<int>(std::floor(w.pointerY));
    w.events.push_back(e);
}

void onWindowSize(GLFWwindow* /*handle*/, int width, int height) {
    auto& w = win();
    w.width = width;
    w.height = height;
    Event e;
    e.kind = EventKind::Resize;
    e.x = width;
    e.y = height;
    w.events.push_back(e);
}

void onFramebufferSize(GLFWwindow* /*handle*/, int width, int height) {
    win().fbWidth = width;
    win().fbHeight = height;
}

void onDrop(GLFWwindow* /*handle*/, int count, const char** paths) {
    Event e;
    e.kind = EventKind::Drop;
    for (int i = 0; i < count; ++i) e.files.emplace_back(paths[i]);
    win().events.push_back(e);
}

// The character a key stands for when GLFW gave none while it was pressed:
// the layout's key name (lower case), upper case with shift; control keys get
// their ASCII codes, the rest 256 + GLFW's code.
int fallbackKeyCode(int key, int scancode, int mods) {
    switch (key) {
        case GLFW_KEY_SPACE:
            return ' ';
        case GLFW_KEY_ESCAPE:
            return 27;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            return 13;
        case GLFW_KEY_BACKSPACE:
            return 8;
        case GLFW_KEY_TAB:
            return 9;
        case GLFW_KEY_DELETE:
            return 127;
        default:
            break;
    }
    if (const char* name = glfwGetKeyName(key, scancode); name && name[0] != '\0' && name[1] == '\0') {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if ((mods & GLFW_MOD_SHIFT) && c >= 'a' && c <= 'z') return c - 'a' + 'A';
        return c;
    }
    return kSpecialKeyBase + key;
}

void dispatch(ofBaseApp& app) {
    auto& w = win();
    // Handlers may open no windows, but keep the loop safe if they add events.
    std::vector<Event> events;
    events.swap(w.events);
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        switch (e.kind) {
            case EventKind::KeyPress: {
                // The character typed by this press, if GLFW reports one right after it.
                int code = fallbackKeyCode(e.key, e.scancode, e.mods);
                if (i + 1 < events.size() && events[i + 1].kind == EventKind::Char &&
                    events[i + 1].key < 256) {
                    code = events[i + 1].key;
                }
                w.typedChar[e.key] = code;
                app.keyPressed(code);
                break;
            }
            case EventKind::KeyRelease: {
                int code = fallbackKeyCode(e.key, e.scancode, e.mods);
                if (auto it = w.typedChar.find(e.key); it != w.typedChar.end()) {
                    code = it->second;
                    w.typedChar.erase(it);
                }
                app.keyReleased(code);
                break;
            }
            case EventKind::Char:
                break;
            case EventKind::MouseMove:
                if (w.buttonsHeld == 0) {
                    app.mouseMoved(e.x, e.y);
                } else {
                    int lowest = 0;
                    while (!(w.buttonsHeld & (1 << lowest))) ++lowest;
                    app.mouseDragged(e.x, e.y, lowest);
                }
                break;
            case EventKind::MousePress:
                w.buttonsHeld |= 1 << e.button;
                app.mousePressed(e.x, e.y, e.button);
                break;
            case EventKind::MouseRelease:
                w.buttonsHeld &= ~(1 << e.button);
                app.mouseReleased(e.x, e.y, e.button);
                break;
            case EventKind::Resize:
                real::setViewSize(e.x, e.y);
                app.windowResized(e.x, e.y);
                break;
            case EventKind::Drop:
                app.dragEvent(e.files);
                break;
        }
    }
}

void refreshSizes() {
    auto& w = win();
    glfwGetWindowSize(w.handle, &w.width, &w.height);
    glfwGetFramebufferSize(w.handle, &w.fbWidth, &w.fbHeight);
    real::setViewSize(w.width, w.height);
}

void closeWindow() {
    auto& w = win();
    if (w.frameTimes != nullptr) {
        std::fclose(w.frameTimes);
        w.frameTimes = nullptr;
    }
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

void runFrame(ofBaseApp& app) {
    real::pollEvents(app);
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
        std::fprintf(w.frameTimes, "%.3f %.3f\n", interval, cpu - w.lastCpuMs);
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
    glfwSetKeyCallback(w.handle, onKey);
    glfwSetCharCallback(w.handle, onChar);
    glfwSetCursorPosCallback(w.handle, onCursor);
    glfwSetMouseButtonCallback(w.handle, onMouseButton);
    glfwSetWindowSizeCallback(w.handle, onWindowSize);
    glfwSetFramebufferSizeCallback(w.handle, onFramebufferSize);
    glfwSetDropCallback(w.handle, onDrop);
    w.savedWidth = width;
    w.savedHeight = height;
    glfwGetWindowPos(w.handle, &w.savedX, &w.savedY);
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
    while (!glfwWindowShouldClose(w.handle)) runFrame(app);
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
    const bool isFullscreen = glfwGetWindowMonitor(w.handle) != nullptr;
    if (on == isFullscreen) return;
    if (on) {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* video = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!video) {
            logError("setFullscreen(): no monitor to fill");
            return;
        }
        glfwGetWindowPos(w.handle, &w.savedX, &w.savedY);
        glfwGetWindowSize(w.handle, &w.savedWidth, &w.savedHeight);
        glfwSetWindowMonitor(w.handle, monitor, 0, 0, video->width, video->height, video->refreshRate);
    } else {
        glfwSetWindowMonitor(w.handle, nullptr, w.savedX, w.savedY, w.savedWidth, w.savedHeight, 0);
    }
    refreshSizes();
}

bool isFullscreen() { return win().handle && glfwGetWindowMonitor(win().handle) != nullptr; }

uint64_t elapsedMillis() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - startTime).count());
}

void requestClose() { real::requestClose(); }

void waitUntilMillis(uint64_t ms) {
    std::this_thread::sleep_until(startTime + std::chrono::milliseconds(ms));
}

}  // namespace backend

bool logFrameTimes(const std::string& path) {
    auto& w = win();
    FILE* file = nullptr;
    if (!path.empty()) {
        file = std::fopen(path.c_str(), "w");
        if (file == nullptr) return false;
    }
    if (w.frameTimes != nullptr) std::fclose(w.frameTimes);
    w.frameTimes = file;
    w.lastPresent = {};
    return true;
}

void hideCursor() {
    if (win().handle) glfwSetInputMode(win().handle, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

// ---- frames by hand, for the run loop, tests and benchmarks ----
namespace real {

void pollEvents(ofBaseApp& app) {
    if (!win().handle) return;
    glfwPollEvents();
    dispatch(app);
}

void beginFrame() { startFrame(win().fbWidth, win().fbHeight); }
void endFrame() { finishFrame(); }

void presentFrame() {
    if (!win().handle) return;
    glfwSwapBuffers(win().handle);
    if (win().frameTimes != nullptr) logFrameTime();
}

bool closeRequested() { return win().handle && glfwWindowShouldClose(win().handle); }

void requestClose() {
    if (win().handle) glfwSetWindowShouldClose(win().handle, GLFW_TRUE);
}

void keepWindowAfterRun(bool keep) { win().keepAfterRun = keep; }

}  // namespace real
}  // namespace kit

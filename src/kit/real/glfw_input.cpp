// Input on GLFW, for the desktop and the browser: the callbacks queue every
// event while GLFW polls (or the browser delivers), and dispatchInput hands
// them to the app in order, with key presses turned into the characters
// they typed.
#include "kit/real/glfw_input.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kit/real/renderer.h"

namespace kit::real {
namespace {

// Keys without a character arrive as 256 + GLFW's key code, clear of every
// byte value; these few keep their ASCII control codes.
constexpr int kSpecialKeyBase = 256;

enum class EventKind {
    KeyPress,
    KeyRelease,
    Char,
    MouseMove,
    TouchMove,
    MousePress,
    MouseRelease,
    Resize,
    Drop,
    Focus,
    Minimise
};

struct Event {
    EventKind kind = EventKind::KeyPress;
    int key = 0;  // GLFW key, or the character of a Char event
    int scancode = 0;
    int mods = 0;
    int x = 0, y = 0;  // pointer, or the new window size
    int button = 0;
    std::vector<std::string> files;
};

struct Input {
    double pointerX = 0, pointerY = 0;  // window units
    double cursorScaleX = 1, cursorScaleY = 1;
    bool pointerSeen = false;      // a pointer or finger has moved on the window
    int buttonsHeld = 0;           // bit per mouse button
    std::vector<Event> events;     // gathered during one poll
    std::map<int, int> typedChar;  // key -> character it typed when pressed
};

Input& input() {
    static Input in;
    return in;
}

// An event that carries two numbers alone: a size, a position, a state.
void queueEvent(EventKind kind, int x, int y = 0) {
    Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    input().events.push_back(e);
}

void onKey([[maybe_unused]] GLFWwindow* handle, int key, int scancode, int action, int mods) {
    if (action == GLFW_REPEAT) return;
#ifndef __EMSCRIPTEN__
    // In the browser Esc belongs to the page: it leaves full screen.
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(handle, GLFW_TRUE);
#endif
    Event e;
    e.kind = action == GLFW_PRESS ? EventKind::KeyPress : EventKind::KeyRelease;
    e.key = key;
    e.scancode = scancode;
    e.mods = mods;
    input().events.push_back(e);
}

void onChar(GLFWwindow* /*handle*/, unsigned int codepoint) {
    Event e;
    e.kind = EventKind::Char;
    e.key = static_cast<int>(codepoint);
    input().events.push_back(e);
}

void onCursor(GLFWwindow* /*handle*/, double x, double y) {
    auto& w = input();
    w.pointerX = x * w.cursorScaleX;
    w.pointerY = y * w.cursorScaleY;
    w.pointerSeen = true;
    Event e;
    e.kind = EventKind::MouseMove;
    e.x = static_cast<int>(std::floor(w.pointerX));
    e.y = static_cast<int>(std::floor(w.pointerY));
    w.events.push_back(e);
}

// GLFW numbers buttons left, right, middle; the app gets left 0, middle 1, right 2.
int appButton(int glfwButton) {
    if (glfwButton == GLFW_MOUSE_BUTTON_RIGHT) return 2;
    if (glfwButton == GLFW_MOUSE_BUTTON_MIDDLE) return 1;
    return glfwButton;
}

void onMouseButton(GLFWwindow* /*handle*/, int button, int action, int /*mods*/) {
    auto& w = input();
    Event e;
    e.kind = action == GLFW_PRESS ? EventKind::MousePress : EventKind::MouseRelease;
    e.button = appButton(button);
    e.x = static_cast<int>(std::floor(w.pointerX));
    e.y = static_cast<int>(std::floor(w.pointerY));
    w.events.push_back(e);
}

void onFocus(GLFWwindow* /*handle*/, int focused) {
    queueEvent(EventKind::Focus, focused == GLFW_TRUE ? 1 : 0);
}

void onIconify(GLFWwindow* /*handle*/, int iconified) {
    queueEvent(EventKind::Minimise, iconified == GLFW_TRUE ? 1 : 0);
}

void onDrop(GLFWwindow* /*handle*/, int count, const char** paths) {
    Event e;
    e.kind = EventKind::Drop;
    for (int i = 0; i < count; ++i) e.files.emplace_back(paths[i]);
    input().events.push_back(e);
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
#ifdef __EMSCRIPTEN__
    // The browser's GLFW has no key names; its keys are those of a US layout.
    (void)scancode;
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
        return ((mods & GLFW_MOD_SHIFT) ? 'A' : 'a') + key - GLFW_KEY_A;
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return '0' + key - GLFW_KEY_0;
#else
    if (const char* name = glfwGetKeyName(key, scancode); name && name[0] != '\0' && name[1] == '\0') {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if ((mods & GLFW_MOD_SHIFT) && c >= 'a' && c <= 'z') return c - 'a' + 'A';
        return c;
    }
#endif
    return kSpecialKeyBase + key;
}

}  // namespace

void listenForInput(GLFWwindow* window) {
    glfwSetKeyCallback(window, onKey);
    glfwSetCharCallback(window, onChar);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetDropCallback(window, onDrop);
    glfwSetWindowFocusCallback(window, onFocus);
    glfwSetWindowIconifyCallback(window, onIconify);
}

void queueResize(int width, int height) { queueEvent(EventKind::Resize, width, height); }

void notePointer(int x, int y) {
    input().pointerX = x;
    input().pointerY = y;
    input().pointerSeen = true;
}

void queuePointer(int x, int y) {
    notePointer(x, y);
    queueEvent(EventKind::TouchMove, x, y);
}

bool lastPointer(int& x, int& y) {
    const auto& w = input();
    if (!w.pointerSeen) return false;
    x = static_cast<int>(std::floor(w.pointerX));
    y = static_cast<int>(std::floor(w.pointerY));
    return true;
}

void queueKeyTap(int key) {
    Event e;
    e.key = key;
    e.kind = EventKind::KeyPress;
    input().events.push_back(e);
    e.kind = EventKind::KeyRelease;
    input().events.push_back(e);
}

void setCursorScale(double x, double y) {
    input().cursorScaleX = x;
    input().cursorScaleY = y;
}

void dispatchInput(ofBaseApp& app) {
    auto& w = input();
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
            case EventKind::TouchMove:
                app.mouseMoved(e.x, e.y);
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
            case EventKind::Focus:
                app.windowFocused(e.x != 0);
                break;
            case EventKind::Minimise:
                app.windowMinimised(e.x != 0);
                break;
        }
    }
}

}  // namespace kit::real

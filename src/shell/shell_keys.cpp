// The shell's keys: p pauses and goes on, m mutes, - and = (+, the keypad's)
// step the master volume. A pause holds the game's frames and clocks in the
// kit; the level is the output's gain, never the game's own volumes.
#include <algorithm>
#include <array>

#include "kit/recording.h"
#include "shell/shell.h"

namespace {
// Keypad keys that type no character arrive as 256 + GLFW's key code.
constexpr int kKeypadMinus = 256 + 333;
constexpr int kKeypadPlus = 256 + 334;

const std::array<ShellKey, 9> kShellKeys = {{
    {'p', [](Shell& s) { s.togglePause(); }},
    {'P', [](Shell& s) { s.togglePause(); }},
    {'m', [](Shell& s) { s.toggleMute(); }},
    {'M', [](Shell& s) { s.toggleMute(); }},
    {'-', [](Shell& s) { s.stepVolume(-1); }},
    {kKeypadMinus, [](Shell& s) { s.stepVolume(-1); }},
    {'=', [](Shell& s) { s.stepVolume(1); }},
    {'+', [](Shell& s) { s.stepVolume(1); }},
    {kKeypadPlus, [](Shell& s) { s.stepVolume(1); }},
}};
}  // namespace

const ShellKey* findShellKey(int code) {
    const auto found = std::find_if(kShellKeys.begin(), kShellKeys.end(),
                                    [code](const ShellKey& k) { return k.code == code; });
    return found == kShellKeys.end() ? nullptr : &*found;
}

void Shell::togglePause() {
    if (kit::paused()) {
        goOn();
    } else {
        pause();
    }
}

void Shell::pause() {
    // A replay pauses where its recording did, and only there.
    if (kit::paused() || kit::recording::replaying()) return;
    state.pointerMovedWhilePaused = false;
    kit::setPaused(true);
}

void Shell::goOn() {
    if (!kit::paused() || kit::recording::replaying()) return;
    kit::setPaused(false);
    // The craft heads for where the pointer is now, not where it was.
    int x = 0, y = 0;
    if (state.keysSteer) {
        // The keys' point is where the pointer is: the mouse has not moved since.
        handKeyPoint();
    } else if (kit::pointerPosition(x, y)) {
        handPointer(x, y);
    } else if (state.pointerMovedWhilePaused) {
        front_.mouseMoved(state.pointerX, state.pointerY);
    }
    state.pointerMovedWhilePaused = false;
}

// A replay plays at its recorded level; the viewer's keys do nothing there.
void Shell::toggleMute() {
    if (kit::recording::replaying()) return;
    state.muted = !state.muted;
    state.settings.muted = state.muted;
    applyLevel();
    keep();
}

void Shell::stepVolume(int steps) {
    if (kit::recording::replaying()) return;
    state.settings.volume = std::clamp(state.settings.volume + 10 * steps, 0, 100);
    applyLevel();
    keep();
}

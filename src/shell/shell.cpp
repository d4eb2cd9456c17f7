// The shell as the kit's loop sees it: every event passes here first. Its own
// keys stop here; while paused the game gets nothing, and a click or p goes
// on. Frames go to the game's front, then the notes are drawn over them.
#include "shell/shell.h"

#include "kit/frame_pixels.h"
#include "kit/recording.h"

namespace {
constexpr int kNoteFontSize = 18;
}  // namespace

Shell::Shell(ofApp& game, ofBaseApp& front) : game_(game), front_(front) {}

void Shell::keepSettings(SettingsStore store, const Settings& loaded) {
    state.store = std::move(store);
    state.settings = loaded;
    state.muted = loaded.muted;
    state.wasFullscreen = loaded.fullscreen;
    applyLevel();
}

void Shell::muteThisRun() {
    state.muted = true;
    applyLevel();
}

void Shell::applyLevel() {
    kit::setOutputLevel(state.settings.volume, state.muted);
    showLevel();
}

void Shell::showLevel() {
    state.heard = kit::outputLevel();
    state.levelShowing = true;
    state.levelShownAt = kit::wallMillis();
    kit::requestRedraw();
}

void Shell::keep() {
    if (!state.store.write) return;
    // An unwritable place is said once; later changes are still tried.
    if (!saveSettings(state.store, state.settings, state.storeFailed)) state.storeFailed = true;
}

// Full screen is the game's key; the shell remembers where it ended.
void Shell::keepFullscreen() {
    const bool now = kit::isFullscreen();
    if (now == state.wasFullscreen) return;
    state.wasFullscreen = now;
    state.settings.fullscreen = now;
    keep();
}

void Shell::setup() {
    if (state.overlay) font.load("spartan.ttf", kNoteFontSize, true, false, false, 0.3f, 0);
    front_.setup();
    // The level was set before the first sound; its note need not show.
    state.levelShowing = false;
    state.heard = kit::outputLevel();
    if (state.overlay && state.store.write && !state.settings.controlsCardShown) {
        state.cardShowing = true;
        state.cardShownAt = kit::wallMillis();
        state.settings.controlsCardShown = true;
        keep();
    }
}

void Shell::update() {
    front_.update();
    // A replay changes the level where its recording did; it shows as the player's keys showed it then.
    if (kit::outputLevel() != state.heard) showLevel();
}

void Shell::draw() {
    // Paused, the fronts draw the game's frame as it stood (no frame of the
    // recording passes), so a screenshot of it can still be taken there.
    front_.draw();
    if (state.overlay) drawOverlay();
}

void Shell::exit() {
    keepFullscreen();
    front_.exit();
}

void Shell::keyPressed(int key) {
    if (findShellKey(key) != nullptr || kit::paused()) return;
    front_.keyPressed(key);
}

void Shell::keyReleased(int key) {
    if (const ShellKey* mine = findShellKey(key)) {
        mine->released(*this);
        return;
    }
    if (kit::paused()) {
        // The screenshot front takes its keys during a pause too; the game
        // gets nothing from it.
        if (kit::isScreenshotKey(key)) front_.keyReleased(key);
        return;
    }
    front_.keyReleased(key);
    keepFullscreen();
}

void Shell::mouseMoved(int x, int y) {
    if (state.cardShowing && state.cardFadeAt == 0) state.cardFadeAt = kit::wallMillis();
    if (kit::paused()) {
        state.pointerX = x;
        state.pointerY = y;
        state.pointerMovedWhilePaused = true;
        return;
    }
    front_.mouseMoved(x, y);
}

void Shell::mouseDragged(int x, int y, int button) {
    if (kit::paused()) return;
    front_.mouseDragged(x, y, button);
}

void Shell::mousePressed(int x, int y, int button) {
    if (kit::paused()) {
        if (!kit::recording::replaying()) {
            state.pressTaken = true;
            goOn();
        }
        return;
    }
    front_.mousePressed(x, y, button);
}

void Shell::mouseReleased(int x, int y, int button) {
    if (state.pressTaken) {
        state.pressTaken = false;
        return;
    }
    if (kit::paused()) return;
    front_.mouseReleased(x, y, button);
}

void Shell::windowResized(int w, int h) {
    // The window's size reaches the game even while paused, so the frame
    // it draws again fits the window.
    front_.windowResized(w, h);
    keepFullscreen();
}

void Shell::dragEvent(const std::vector<std::string>& files) {
    if (kit::paused()) return;
    front_.dragEvent(files);
}

void Shell::windowFocused(bool focused) {
    // Some window systems say a new window lost a focus it never had.
    if (!focused && state.hadFocus && state.settings.pauseOnFocusLoss) pause();
    state.hadFocus = focused || state.hadFocus;
    front_.windowFocused(focused);
}

void Shell::windowMinimised(bool minimised) {
    if (minimised) pause();
    front_.windowMinimised(minimised);
}

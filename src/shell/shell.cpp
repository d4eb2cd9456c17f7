// The shell as the kit's loop sees it: every event passes here first. Its own
// keys stop here; while paused the game gets nothing, and a click or p goes
// on. Frames go to the game's front, then the notes are drawn over them.
#include "shell/shell.h"

#include <cmath>

#include "game/globals.h"
#include "kit/frame_pixels.h"
#include "kit/recording.h"

namespace {
constexpr uint64_t kLevelShownMs = 1500;
constexpr uint64_t kMutedStartShownMs = 4000;  // a game that starts silent says so a while
constexpr int32_t kExplosionAlpha = 80;        // an explosion's, where every creature has 230
constexpr float kTouchSlack = 2;               // pixels: the craft is put back at the centre after contacts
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
    state.levelShownFor = kLevelShownMs;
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

bool Shell::craftDestroyed() const { return !game_.bodies.empty() && game_.bodies[0].size < 1; }

// A new game sets the game's pointer to a corner of its own; until the mouse
// moves, the craft would fly there, whatever the player points at.
void Shell::pointAtPlayer() {
    if (kit::recording::replaying()) return;
    if (state.keysSteer) {
        if (!kit::paused()) handKeyPoint();
        return;
    }
    int x = 0, y = 0;
    if (!kit::pointerPosition(x, y)) return;
    if (kit::paused()) {
        state.pointerX = x;
        state.pointerY = y;
        state.pointerMovedWhilePaused = true;
        return;
    }
    handPointer(x, y);
}

// A move the game already has would only lengthen a recording.
void Shell::handPointer(int x, int y) {
    if (x != ::pointerX || y != ::pointerY) front_.mouseMoved(x, y);
}

// Only Bodies of the creatures' tribes wear the craft down, on contact: a
// creature, a shot it fired, or the explosion it left. Where the craft shrank,
// the last of them in the list that touches it is the one the game met last.
void Shell::noteWhatHitTheCraft() {
    if (game_.bodies.empty()) return;
    const Body& craft = game_.bodies[0];
    if (craft.size < state.craftSize) {
        state.hitBy = CraftHit::Unknown;
        for (size_t i = game_.bodies.size(); i-- > 1;) {
            const Body& b = game_.bodies[i];
            if (b.team <= 0 || b.dead) continue;
            const float reach = static_cast<float>(b.radius + craft.radius) + kTouchSlack;
            if (std::hypot(b.pos.x - craft.pos.x, b.pos.y - craft.pos.y) > reach) continue;
            state.hitBy = b.alpha == kExplosionAlpha ? CraftHit::Explosion : CraftHit::Creature;
            break;
        }
    }
    state.craftSize = craft.size;
}

void Shell::setup() {
    if (state.overlay) font.load("spartan.ttf", kNoteFontPixels, true, false, false, 0.3f, 0);
    front_.setup();
    pointAtPlayer();
    // The level was set before the first sound; its note need not show,
    // unless nothing will be heard.
    state.levelShowing = false;
    state.heard = kit::outputLevel();
    if (state.heard.muted) {
        showLevel();
        state.levelShownFor = kMutedStartShownMs;
    }
    state.craftSize = game_.bodies.empty() ? 0 : game_.bodies[0].size;
    if (state.overlay && state.store.write && !state.settings.controlsCardShown) {
        state.cardShowing = true;
        state.cardShownAt = kit::wallMillis();
        state.settings.controlsCardShown = true;
        keep();
    }
}

void Shell::update() {
    // Handed as the frame's input, before the game's update, where a replay
    // hands its recorded moves.
    if (state.craftBack) {
        state.craftBack = false;
        pointAtPlayer();
    }
    steerByKeys();
    const bool destroyed = craftDestroyed();
    front_.update();
    // The countdown began a new game.
    if (destroyed && !craftDestroyed()) state.craftBack = true;
    noteWhatHitTheCraft();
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
    if (const uint8_t bit = steeringKeyBit(key)) {
        if (state.cardShowing && state.cardFadeAt == 0) state.cardFadeAt = kit::wallMillis();
        steeringKeyPressed(bit);
        return;
    }
    if (findShellKey(key) != nullptr || kit::paused()) return;
    front_.keyPressed(key);
}

void Shell::keyReleased(int key) {
    if (const uint8_t bit = steeringKeyBit(key)) {
        steeringKeyReleased(bit);
        return;
    }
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
    const bool destroyed = craftDestroyed();
    front_.keyReleased(key);
    // Space (or the page's control standing for it) began a new game.
    if (destroyed && !craftDestroyed()) pointAtPlayer();
    keepFullscreen();
}

void Shell::mouseMoved(int x, int y) {
    state.keysSteer = false;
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
    // Keys let go elsewhere never come back released.
    if (!focused) state.keysHeld = 0;
    state.hadFocus = focused || state.hadFocus;
    front_.windowFocused(focused);
    // The pointer may have moved anywhere meanwhile.
    if (focused) pointAtPlayer();
}

void Shell::windowMinimised(bool minimised) {
    if (minimised) pause();
    front_.windowMinimised(minimised);
}

// Player control: the mouse steers, keys act when released (lower-case codes
// only), and the camera follows the craft by shifting the world against it.
#include "game/globals.h"
#include "game/ofApp.h"

namespace {
enum ControlKey : int {
    kKeySpace = 32,  // restart a dead craft
    kKeyFullscreen = 'f',
    kKeyWindowed = 'g',
    kKeyLineUp = 'k',   // creatures line up along y = 100 and stop giving birth
    kKeySilence = 'l',  // stems of later Areas play silent
};
}  // namespace

void ofApp::keyReleased(int key) {
    switch (key) {
        case kKeySpace:
            if (bodies[0].size < 1) newGame();
            break;
        case kKeyFullscreen:
            kit::setFullscreen(true);
            break;
        case kKeyWindowed:
            kit::setFullscreen(false);
            break;
        case kKeyLineUp:
            for (size_t i = 0; i < bodies.size(); ++i) {
                Body& body = bodies[i];
                if (body.team <= 0) continue;
                body.pos = Vec3{200.0f + static_cast<float>(i), 100.0f, 0.0f};
                body.canBirth = false;
            }
            break;
        case kKeySilence:
            mainVolume = 0.0f;
            drumVolume = 0.0f;
            break;
        default:
            break;
    }
}

void ofApp::mouseMoved(int x, int y) {
    pointerX = x;
    pointerY = y;
}

// The craft's velocity left by the last world step: the world moves against it.
void ofApp::computeCameraShift() {
    const Body& craft = bodies[0];
    cameraShift = Shift2{-craft.vel.x, -craft.vel.y};
}

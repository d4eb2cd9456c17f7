// Player control: the mouse steers, keys act on release.
#include "shell/globals.h"
#include "shell/ofApp.h"

void ofApp::keyReleased(int /*key*/) {}

void ofApp::mouseMoved(int x, int y) {
    pointerX = x;
    pointerY = y;
}

void ofApp::computeCameraShift() {}

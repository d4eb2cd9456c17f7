// A new game: fresh galaxy seed, cue players, Bodies, motes and the craft.
#include "shell/ofApp.h"

void ofApp::newGame() { bodies.assign(1, Body{}); }
void ofApp::setupPlayer() {}
void ofApp::extendExploredStars() {}

// The world step: steer, shift by the camera and move every Body.
#include "shell/ofApp.h"

void ofApp::worldStep() {}

#include "shell/ofApp.h"

void ofApp::worldTick() {}

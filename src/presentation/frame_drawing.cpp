/*
 * The application's draw is empty, so it adds nothing to a frame.
 */
#include "shell/ofApp.h"

void ofApp::draw() {}

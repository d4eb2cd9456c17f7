/*
 * Building the quotes does nothing, so calling it leaves the application unchanged.
 */
#include "shell/ofApp.h"

void ofApp::buildQuotes() {}

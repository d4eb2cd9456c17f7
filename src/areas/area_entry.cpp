/*
 * Entering an Area leaves all state untouched; both arguments are ignored.
 */
#include "shell/ofApp.h"

void ofApp::enterArea(int32_t, float) {}

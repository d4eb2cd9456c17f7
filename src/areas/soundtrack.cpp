/*
 * These soundtrack methods do nothing, so they may be called in any order.
 */
#include "shell/ofApp.h"

void ofApp::setupCuePlayers() {}
void ofApp::playIntro() {}
void ofApp::startAreaMusic(int32_t, int, int, int, int) {}
void ofApp::releaseFinishedIntro() {}
void ofApp::playExploreCue(int) {}

/*
 * Discoveries and moments change no state here, and the quote picked is an empty string.
 */
#include "shell/ofApp.h"

void ofApp::countDiscovery() {}
void ofApp::startMoment() {}
void ofApp::endMoment() {}
std::string ofApp::pickQuote() { return ""; }

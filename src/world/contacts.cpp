#include "shell/ofApp.h"

void ofApp::resolveContacts() {}
void ofApp::resolveContact(size_t, size_t) {}

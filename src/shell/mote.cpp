// Backdrop motes.
#include "shell/mote.h"

// All four bodies are empty: a mote keeps its state and draws nothing.
void Mote::scatter() {}
void Mote::drift(float, float) {}
void Mote::draw() const {}
void Mote::drawWarp(int) const {}

// The set-up handler and the update handler with its two clocks: a slow tick
// every 20 ms and a world tick every 5 ms (20 ms during a moment). Each runs at
// most once per frame; missed ticks are not caught up.
#include "game/ofApp.h"

#include "game/globals.h"

namespace {
float now() { return static_cast<float>(kit::elapsedMillis()); }
}  // namespace

void ofApp::setup() {
    buildQuotes();
    meterDecayTicks = 20;
    meterShown = 0.0f;
    newGame();
    kit::setLineWidth(1.0f);
    kit::hideCursor();
    playIntro();
}

void ofApp::update() {
    if (now() > nextSlowTick) {
        slowTick();
        nextSlowTick = now() + slowTickInterval;
    }
    if (now() > nextWorldTick) {
        worldTickStep();
        nextWorldTick = now() + worldTickInterval;
    }
}

void ofApp::slowTick() {
    kit::soundUpdate();
    messages.updateFeed();

    // The shown meter eases toward the real one and may step back and forth around it.
    if (meterShown > static_cast<float>(momentMeter)) meterShown -= 0.1f;
    if (static_cast<float>(momentMeter) > meterShown) meterShown += 0.1f;

    if (momentCountdown < 1) {
        meterDecayTicks += 1;
        if (momentMeter > 0 && meterDecayTicks > 200) {
            meterDecayTicks = 0;
            momentMeter -= 1;
        }
    }
    if (momentCountdown > 0) {
        momentCountdown -= 1;
        if (momentCountdown == 0) endMoment();
    }
}

void ofApp::worldTickStep() {
    if (bodies[0].size < 1) {
        restartCountdown -= 1;
        if (restartCountdown < 0) {
            restartCountdown = 300;
            newGame();
        }
    }
    if (contactGrace > 0) contactGrace -= 1;
    if (warpCountdown > 0) warpCountdown -= 1;
    if (warpCountdown == 1) {
        for (Mote& mote : motes) mote.scatter();
    }
    worldStep();
    resolveContacts();
    bodies[0].pos = Vec3{static_cast<float>(kit::windowWidth()) * 0.5f,
                         static_cast<float>(kit::windowHeight()) * 0.5f, 0.0f};
    worldTick();
}

void ofApp::dragEvent(const std::vector<std::string>& /*files*/) {}

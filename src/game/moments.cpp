// Moments: discoveries fill a meter; past its threshold the world slows, the
// player's side fires twice as often and a poetic line crosses the window
// until the moment passes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/globals.h"
#include "game/ofApp.h"

namespace {
constexpr int32_t kMomentTicks = 500;        // slow ticks a moment lasts
constexpr float kMomentWorldTickMs = 20.0f;  // the slowed world clock
constexpr float kNormalWorldTickMs = 5.0f;
constexpr int kPhraseChance = 20;  // percent of moments that get a nonsense phrase

// The saved period is a float; cut it to whole ticks without leaving the int range.
// A value that is not a number keeps the period the Body has.
int32_t restoredPeriod(float saved, int32_t current) {
    if (std::isnan(saved)) return current;
    if (saved >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (saved < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(saved);
}
}  // namespace

void ofApp::countDiscovery() {
    if (momentCountdown < 1) momentMeter += 1;
    if (momentMeter > momentThreshold && momentCountdown < 1) startMoment();
}

void ofApp::startMoment() {
    for (size_t i = 0; i < bodies.size(); ++i) {
        Body& body = bodies[i];
        if (body.team != kTeamPlayer || body.birthPeriod <= 2) continue;
        body.savedBirthPeriod = static_cast<float>(body.birthPeriod);
        body.birthPeriod = static_cast<int32_t>(body.birthPeriod * 0.5);
        // Only a side that can fire faster gets a moment to watch.
        momentCountdown = kMomentTicks;
    }
    quote = pickQuote();
    worldTickInterval = kMomentWorldTickMs;
    messages.pushMessage("a moment");
    momentMeter = 0;
    kit::background(80, 80, 120, 255, true);
}

void ofApp::endMoment() {
    // Bodies made during the moment take the saved period too, though theirs was never halved.
    for (size_t i = 0; i < bodies.size(); ++i) {
        Body& body = bodies[i];
        if (body.team == kTeamPlayer)
            body.birthPeriod = restoredPeriod(body.savedBirthPeriod, body.birthPeriod);
    }
    worldTickInterval = kNormalWorldTickMs;
    messages.pushMessage("a moment has passed");
}

std::string ofApp::pickQuote() {
    // The line index is drawn even when a phrase replaces the line, and even
    // with no lines at all, so every pick takes the same draws.
    const auto count = static_cast<float>(quotes.size());
    const auto i = static_cast<size_t>(kit::random(0.0f, count));
    std::string line = quotes.empty() ? std::string() : quotes[std::min(i, quotes.size() - 1)];
    const int roll = static_cast<int>(kit::random(0.0f, 100.0f));
    if (roll < kPhraseChance) line = nameGen.makePhrase(static_cast<int>(kit::random(1.0f, 8.0f)));
    return line;
}

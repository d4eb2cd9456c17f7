// Steering by the arrow keys (and the keypad's): the shell holds a point
// around the craft and hands the game a pointer move to it at the start of a
// frame, as any recorded move, so a replay follows it and the game never
// learns a key steered. Held keys push the point out to a reach past the
// distance where the craft flies at full speed; with none held it comes back
// to the craft, which slows as it would under a mouse left near it.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/globals.h"
#include "kit/recording.h"
#include "shell/shell.h"

namespace {
// GLFW's arrows and keypad digits, which type no character: 256 + its key code.
struct SteeringKey {
    int code;
    uint8_t bit;
};
constexpr uint8_t kLeft = 1, kRight = 2, kUp = 4, kDown = 8;
constexpr std::array<SteeringKey, 8> kSteeringKeys = {{
    {256 + 262, kRight},
    {256 + 263, kLeft},
    {256 + 264, kDown},
    {256 + 265, kUp},
    {256 + 326, kRight},  // keypad 6
    {256 + 324, kLeft},   // keypad 4
    {256 + 322, kDown},   // keypad 2
    {256 + 328, kUp},     // keypad 8
}};
// A frame later than this (a stall, the end of a pause) moves the point no further.
constexpr uint64_t kLongestStepMs = 50;
}  // namespace

uint8_t steeringKeyBit(int code) {
    for (const SteeringKey& k : kSteeringKeys)
        if (k.code == code) return k.bit;
    return 0;
}

void Shell::steeringKeyPressed(uint8_t bit) {
    if (kit::recording::replaying()) return;
    if (!state.keysSteer) {
        // From where the pointer is: the craft keeps its heading until the keys turn it.
        state.keysSteer = true;
        state.keyX = static_cast<float>(::pointerX) - windowCentreX();
        state.keyY = static_cast<float>(::pointerY) - windowCentreY();
        state.keysMovedAt = kit::wallMillis();
    }
    state.keysHeld |= bit;
}

void Shell::steeringKeyReleased(uint8_t bit) { state.keysHeld &= static_cast<uint8_t>(~bit); }

float Shell::windowCentreX() const { return static_cast<float>(kit::windowWidth()) * 0.5f; }
float Shell::windowCentreY() const { return static_cast<float>(kit::windowHeight()) * 0.5f; }

void Shell::steerByKeys() {
    if (!state.keysSteer || kit::recording::replaying()) return;
    const uint64_t now = kit::wallMillis();
    const uint64_t ms = std::min(now - state.keysMovedAt, kLongestStepMs);
    state.keysMovedAt = now;
    const uint8_t held = state.keysHeld;
    float dx = static_cast<float>(((held & kRight) != 0) - ((held & kLeft) != 0));
    float dy = static_cast<float>(((held & kDown) != 0) - ((held & kUp) != 0));
    const float along = std::hypot(dx, dy);
    if (along > 0) {
        dx *= kKeyReach / along;
        dy *= kKeyReach / along;
    }
    // Towards the reach the keys point at, or back to the craft, at one speed.
    const float tx = dx - state.keyX, ty = dy - state.keyY;
    const float gap = std::hypot(tx, ty);
    const float step = kKeySpeed * static_cast<float>(ms) / 1000.0f;
    if (gap <= step) {
        state.keyX = dx;
        state.keyY = dy;
    } else {
        state.keyX += tx * step / gap;
        state.keyY += ty * step / gap;
    }
    handKeyPoint();
}

void Shell::handKeyPoint() {
    handPointer(static_cast<int>(std::lround(windowCentreX() + state.keyX)),
                static_cast<int>(std::lround(windowCentreY() + state.keyY)));
}

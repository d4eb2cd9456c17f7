// Backdrop motes: scattered over a field a quarter larger than the window,
// drifting with a share of the camera shift and wrapping at a 100-pixel margin.
#include "game/mote.h"

#include "kit/kit.h"

namespace {
constexpr float kWrapMargin = 100.0f;  // pixels beyond the window edge before a mote wraps

// Past one margin it reappears on the other; a mote exactly on a bound stays.
float wrapped(float v, float extent) {
    if (v < -kWrapMargin) v = extent + kWrapMargin;
    if (v > extent + kWrapMargin) v = -kWrapMargin;
    return v;
}

uint8_t channel(float v) { return static_cast<uint8_t>(static_cast<int>(v)); }
}  // namespace

void Mote::scatter() {
    const float w = static_cast<float>(kit::windowWidth());
    const float h = static_cast<float>(kit::windowHeight());
    pos.x = static_cast<float>(static_cast<int>(kit::random(-w * 0.25f, w * 1.25f)));
    pos.y = static_cast<float>(static_cast<int>(kit::random(-h * 0.25f, h * 1.25f)));
    pos.z = 0.0f;
    depth = kit::random(0.2f, 0.9f);
    radius = kit::random(0.1f, 2.0f);
    color.b = channel(kit::random(100.0f, 255.0f));
    color.g = channel(kit::random(100.0f, 255.0f));
    color.r = channel(kit::random(100.0f, 255.0f));
    color.a = 255;
    alpha = static_cast<int32_t>(kit::random(120.0f, 255.0f));
}

void Mote::drift(float dx, float dy) {
    pos.y = pos.y + depth * dy;
    pos.x = pos.x + depth * dx;
    pos.x = wrapped(pos.x, static_cast<float>(kit::windowWidth()));
    pos.y = wrapped(pos.y, static_cast<float>(kit::windowHeight()));
}

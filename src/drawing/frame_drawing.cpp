// The draw handler: one frame painted back to front from the state the update
// handler left. Gradient, motes, Bodies with their tethers, the craft, the
// cross-hair, the feed, a moment's quote and the meter bar. Changes no state.
#include "game/globals.h"
#include "game/ofApp.h"

namespace {
const Color kTetherCompanion{244, 244, 244};
const Color kTetherGate{218, 187, 164};
const Color kTetherSun{100, 200, 255};
constexpr int kTetherAlpha = 100;
const Color kMeterColor{255, 191, 202};

void drawTether(const Body& from, const Body& player, Color color) {
    kit::setColor(color, kTetherAlpha);
    kit::drawLine(from.pos.x, from.pos.y, player.pos.x, player.pos.y);
}

// Four short strokes around the pointer, leaving its own spot clear.
void drawCrossHair(float px, float py) {
    kit::setLineWidth(1.0f);
    kit::setColor(255, 255, 255, 200);
    kit::drawLine(px - 20, py - 20, px - 10, py - 10);
    kit::drawLine(px + 20, py + 20, px + 10, py + 10);
    kit::drawLine(px - 20, py + 20, px - 10, py + 10);
    kit::drawLine(px + 20, py - 20, px + 10, py - 10);
}
}  // namespace

void ofApp::draw() {
    const int width = kit::windowWidth();
    const int height = kit::windowHeight();

    kit::drawCircularGradient(gradientInner, gradientOuter);

    for (const Mote& mote : motes) {
        mote.draw();
        if (warpCountdown > 0) mote.drawWarp(warpCountdown);
    }

    // Tethers tie the player's allies and the way-points to the craft, even when they are off screen.
    const Body& player = bodies[0];
    for (size_t i = 1; i < bodies.size(); ++i) {
        const Body& body = bodies[i];
        body.drawBody();
        if (body.companion || body.gate) drawTether(body, player, body.gate ? kTetherGate : kTetherCompanion);
        if (body.sunMark) drawTether(body, player, kTetherSun);
    }
    player.drawBody();

    drawCrossHair(static_cast<float>(pointerX), static_cast<float>(pointerY));

    messages.drawFeed();

    // The quote slides left one pixel per slow tick, from x = 300 as the moment starts.
    if (momentCountdown > 1) {
        kit::setColor(0, 0, 0, 200);
        quoteFont.drawString(quote, static_cast<float>(momentCountdown - 196),
                             static_cast<float>(height * 0.2 + 4));
        kit::setColor(255, 255, 255, 255);
        quoteFont.drawString(quote, static_cast<float>(momentCountdown - 200),
                             static_cast<float>(height * 0.2));
    }

    // One meter unit is a whole number of pixels, so a full bar never overruns the window.
    // The threshold is 0 only before the first game has set it: the bar then has no width.
    const int unit = momentThreshold != 0 ? width / momentThreshold : 0;
    kit::setColor(kMeterColor, 255);
    kit::noFill();
    kit::drawBox(static_cast<float>(width * 0.5), static_cast<float>(height * 0.05), 0.0f,
                 meterShown * static_cast<float>(unit), static_cast<float>(height * 0.05), 10.0f);
}

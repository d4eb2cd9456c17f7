// How a mote draws itself: a disc, and while a warp runs, streaks toward the
// window's centre line and a disc six times as wide.
#include "game/mote.h"
#include "kit/kit.h"

void Mote::draw() const {
    kit::setColor(color, alpha);
    kit::fill();
    kit::drawCircle(pos.x, pos.y, pos.z, radius);
}

void Mote::drawWarp(int w) const {
    const float centreX = static_cast<float>(kit::windowWidth()) * 0.5f;
    const float centreY = static_cast<float>(kit::windowHeight()) * 0.5f;
    const float reach = static_cast<float>(w);
    kit::setLineWidth(1.0f);
    kit::setColor(color, w);
    // A mote within w of the centre line streaks both ways.
    if (pos.x - reach < centreX) kit::drawLine(pos.x, pos.y, centreX - reach, centreY);
    if (pos.x + reach > centreX) kit::drawLine(pos.x, pos.y, centreX + reach, centreY);
    kit::drawCircle(pos.x, pos.y, pos.z, radius * 6.0f);
}

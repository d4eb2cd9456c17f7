// How a Body draws itself with flat kit shapes: disc and ring, velocity lines,
// birth ring, crosses, names and halos, wire sphere, companion cube, dying
// marker. Reads the Body only; leaves fill and line width for what comes next.
#include <string>

#include "kit/kit.h"
#include "world/body.h"

namespace {
constexpr int kWhite = 255;
const Color kStarNameColor{25, 25, 25};
const Color kHeadingColor{175, 223, 230};
constexpr int kHaloAlpha = 100;
constexpr int kPlanetWireAlpha = 200;

void setWhite() { kit::setColor(kWhite, kWhite, kWhite, kWhite); }

// A line from the Body's position along its velocity, in all three axes.
void velocityLine(const Vec3& pos, const Vec3& vel, float k) {
    kit::drawLine(pos.x, pos.y, pos.z, pos.x + k * vel.x, pos.y + k * vel.y, pos.z + k * vel.z);
}

// An X whose arms reach half-size h from the centre in both axes.
void drawX(float x, float y, float h) {
    kit::drawLine(x - h, y - h, x + h, y + h);
    kit::drawLine(x + h, y - h, x - h, y + h);
}

// A plus whose arms reach h from the centre.
void drawPlus(float x, float y, float h) {
    kit::drawLine(x, y - h, x, y + h);
    kit::drawLine(x + h, y, x - h, y);
}
}  // namespace

void Body::drawBody() const {
    // Far-off Bodies cost only this test.
    if (!isOnScreen()) return;

    const float x = pos.x;
    const float y = pos.y;
    const float z = pos.z;
    const float r = static_cast<float>(radius);
    const bool planet = team == kTeamPlanet;

    kit::setColor(color, alpha);
    kit::fill();
    if (!planet) {
        kit::drawCircle(x, y, z, r);
        // The tiniest Bodies would vanish: give them a visible dot.
        if (radius < 2) kit::drawCircle(x, y, z, 2.0f);
    }

    if (birthTimer != -1 && moveMode != kMoveSeek) velocityLine(pos, vel, 15.0f);
    if (birthTimer != -1 && moveMode == kMoveSeek && !isPlayer) velocityLine(pos, vel, 1.0f);
    if (isPlayer) velocityLine(pos, vel, 20.0f);

    kit::noFill();
    if (!planet) {
        setWhite();
        kit::drawCircle(x, y, z, r);
    }

    kit::fill();
    kit::setColor(color, alpha);

    if (birthTimer > 0 && canBirth) {
        kit::noFill();
        kit::setColor(color, alpha);
        kit::drawCircle(x, y, z, static_cast<float>(birthTimer) * 0.5f);
    }

    // The pulsing arm grows from 0 to ten radii over a pulse period of 500.
    const float k = static_cast<float>(pulse) * 0.02f * r;
    if (sunMark) {
        drawX(x, y, k);
        drawPlus(x, y, 2.0f * r);
    }
    if (gate) {
        drawX(x, y, 2.0f * r);
        drawPlus(x, y, k);
    }

    setWhite();

    if (team == kTeamStar) {
        kit::setColor(kStarNameColor, kWhite);
        kit::drawBitmapString(name, x, y + 25.0f);
        kit::setColor(color, kHaloAlpha);
        // Filled, or a ring when the birth ring turned fill off.
        kit::drawCircle(x, y, z, r * areaLevel * 0.5f);
        if (explored) kit::drawBitmapString("EXPLORED", x, y + 75.0f);
    }

    if (planet) {
        kit::noFill();
        kit::setColor(color, kPlanetWireAlpha);
        kit::setSphereResolution(4);
        kit::drawSphere(x, y, z, r);
        kit::fill();
        setWhite();
        const float n = static_cast<float>(name.size());
        kit::drawBitmapString(name, x - n, y);
        if (explored) kit::drawBitmapString("nee", x - n, y + 75.0f);
    }

    if (companion) {
        kit::noFill();
        kit::setColor(color, alpha);
        kit::drawBox(x, y, z, 2.0f * r);
        kit::fill();
        kit::setColor(kHeadingColor, alpha);
        // The heading line shows which way a directional companion fires.
        const float len =
            static_cast<float>(static_cast<int>(static_cast<double>(kit::windowHeight()) * 0.07));
        if (fireMode == 360.0f) kit::drawLine(x, y, x, y - len);
        if (fireMode == 90.0f) kit::drawLine(x, y, x + len, y);
        if (fireMode == 180.0f) kit::drawLine(x, y, x, y + len);
        if (fireMode == 270.0f) kit::drawLine(x, y, x - len, y);
    }

    if (dead) drawDying();
}

void Body::drawDying() const {
    const float x = pos.x;
    const float y = pos.y;
    const float s = static_cast<float>(fade);
    kit::setColor(color, alpha);
    kit::fill();
    kit::drawCircle(x, y, pos.z, 8.0f);
    // Left at 2 on purpose: what follows is drawn at this width until the cross-hair resets it.
    kit::setLineWidth(2.0f);
    kit::drawLine(x - 4.0f * s, y, x + 4.0f * s, y);
    kit::drawLine(x, y - s, x, y + s);
    if (explodes) drawBlastRings();
}

void Body::drawBlastRings() const {
    const float s = static_cast<float>(fade);
    kit::noFill();
    for (const float factor : {10.0f, 5.0f, 2.0f, 1.0f}) kit::drawCircle(pos.x, pos.y, pos.z, factor * s);
    kit::fill();
}

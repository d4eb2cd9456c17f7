// The world tick proper: Bodies whose birth timer fired give birth (all
// shooting in the game is this), and dead Bodies whose fade ran out leave the
// list, some of them with a blast. Bodies are held by position throughout,
// because every birth appends to the list being walked.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/kit.h"

namespace {

// Offspring and blasts take the parent's colour, shifted a little.
Color driftedColor(Color parent) {
    const float c = kit::random(-2.0f, 2.0f);
    const auto shift = [c](uint8_t channel) {
        return static_cast<int>(std::clamp(static_cast<float>(channel) + c, 0.0f, 255.0f));
    };
    return Color(shift(parent.r), shift(parent.g), shift(parent.b), parent.a);
}

bool birthAllowed(const Body& parent, size_t population) {
    const double n = static_cast<double>(population);
    const bool playerSide = parent.team == kTeamPlayer;
    // Creatures stop at 70 % of the cap; the player's side may fill it, but
    // only while on screen, so that nothing fires unseen.
    const bool room = n < 0.7 * maxBodies || (playerSide && n < maxBodies);
    return room && (!playerSide || parent.isOnScreen());
}

// The offspring's velocity for a directional fire mode: t pixels per tick
// along the mode's compass direction. False, and vel untouched, for any
// other mode.
bool aimed(float fireMode, float shotSpeed, Vec3& vel) {
    const float t = std::abs(shotSpeed == 0.0f ? 6.0f : 3.0f * shotSpeed);
    if (fireMode == 360.0f) {
        vel.x = 0;
        vel.y = -t;
    } else if (fireMode == 180.0f) {
        vel.x = 0;
        vel.y = t;
    } else if (fireMode == 270.0f) {
        vel.x = -t;
        vel.y = 0;
    } else if (fireMode == 90.0f) {
        vel.x = t;
        vel.y = 0;
    } else {
        return false;
    }
    return true;
}

void giveBirth(ofApp& app, size_t parentIndex) {
    std::vector<Body>& bodies = app.bodies;
    // Valid until the append at the end: nothing in between touches the list.
    const Body& parent = bodies[parentIndex];
    if (!birthAllowed(parent, bodies.size())) return;

    Body child;
    child.generate(kKindCreature, 0.0f);
    child.pos = parent.pos;
    child.vel = parent.vel;
    child.size = truncToInt(parent.shotSize);

    if (parent.fireMode == 0.0f) {
        child.moveMode = kMoveSeek;
    } else if (parent.fireMode == 1.0f) {
        child.moveMode = kMoveDrift;
    } else if (parent.fireMode == 2.0f) {
        child.moveMode = kMoveFollow;
        const Vec3 player = bodies[0].pos;
        child.steer(player, player);
    } else if (aimed(parent.fireMode, parent.shotSpeed, child.vel)) {
        child.moveMode = kMoveDrift;
    }
    // Any other mode (3, and the grow and speed gifts) keeps the generated
    // move mode and the parent's velocity.

    if (parent.shotSpeed != 0.0f) {
        child.maxSpeed = parent.maxSpeed * parent.shotSpeed;
        child.vel = {child.vel.x * parent.shotSpeed, child.vel.y * parent.shotSpeed,
                     child.vel.z * parent.shotSpeed};
    }
    if (parent.shotsExplode == 1) child.explodes = true;
    if (parent.shotLife != 0.0f) child.life = truncToInt(parent.shotLife);
    if (parent.shotTimer == -1.0f) child.birthTimer = -1;

    // One creature child in twenty is a mutant of a higher level, anywhere.
    if (parent.team > 0) {
        const int32_t k = truncToInt(kit::random(0.0f, 100.0f));
        if (k < 5) child.generate(kKindCreature, static_cast<float>(k));
    }
    child.team = parent.team;
    child.color = driftedColor(parent.color);
    if (parentIndex == 0) child.damage = truncToInt(static_cast<float>(parent.size) * 0.3f + 1.0f);
    if (parent.companion) child.canBirth = false;
    // No creature outruns the craft.
    const float playerSpeed = bodies[0].maxSpeed;
    if (child.team > 0 && child.maxSpeed > playerSpeed + 0.1f) child.maxSpeed = playerSpeed + 0.01f;

    bodies[parentIndex].birthReady = false;
    child.tickTimers();
    bodies.push_back(std::move(child));
}

void removeFaded(ofApp& app, size_t i) {
    std::vector<Body>& bodies = app.bodies;
    const bool lostSpeedGift = bodies[i].fireMode == 7000.0f && bodies[i].recruited;
    if (bodies[i].explodes) {
        const Body& gone = bodies[i];
        Body blast;
        blast.generate(kKindCreature, 0.0f);
        blast.pos = gone.pos;
        blast.vel = {0, 0, 0};
        blast.moveMode = kMoveDrift;
        blast.size = 40;
        blast.radius = 40;
        blast.life = 6;
        blast.team = gone.team;
        blast.color = driftedColor(gone.color);
        blast.alpha = 80;
        blast.fade = blast.radius + 15;
        bodies.push_back(std::move(blast));
    }
    if (lostSpeedGift) {
        bodies[0].maxSpeed -= 1;
        app.messages.pushMessage("Speed boost gone!");
    }
    removeBody(bodies, i);
}

}  // namespace

void ofApp::worldTick() {
    // The size is read again at every step: offspring born in this pass are
    // visited in it too.
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i].birthReady && bodies[i].canBirth) giveBirth(*this, i);
        if (!bodies[i].dead) continue;
        bodies[i].moveMode = kMoveDrift;
        if (bodies[i].fade > 0) continue;
        if (i == 0) {
            bodies[0].fade = 100;  // the craft is never removed
            continue;
        }
        // The Body that moves into place i waits for the next tick.
        removeFaded(*this, i);
    }
}

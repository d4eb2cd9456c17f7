// Body motion: steering toward the pointer or the craft, moving with the
// per-axis speed limit, friction and the world bounds, and the per-tick
// bookkeeping of life, birth timer, pulse and radius.
#include <cmath>

#include "kit/kit.h"
#include "world/body.h"

namespace {

// Computed in double precision, then narrowed; 0 becomes a tiny length so the
// division below stays finite.
float lengthOf(Vec3 d) {
    const double x = d.x;
    const double y = d.y;
    const double z = d.z;
    const float length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    return length == 0.0f ? 0.001f : length;
}

Vec3 scaled(Vec3 v, float k) { return {v.x * k, v.y * k, v.z * k}; }

// With a negative limit both tests fire and the component ends at the limit.
float clampToLimit(float v, float limit) {
    if (v < -limit) v = -limit;
    if (v > limit) v = limit;
    return v;
}

float snapToZero(float v) { return v > -0.01f && v < 0.01f ? 0.0f : v; }

// A Body past an edge is moved back in by the bound once; one that is still
// outside after that is caught by the death test.
float wrapOnce(float v, float bound) {
    if (v < -bound) v += bound;
    if (v > bound) v -= bound;
    return v;
}

}  // namespace

void Body::steer(Vec3 seek, Vec3 follow) {
    if (moveMode == kMoveSeek) {
        steerVec = {seek.x - pos.x, seek.y - pos.y, seek.z - pos.z};
        const float length = lengthOf(steerVec);
        steerVec = scaled(steerVec, maxSpeed / length * 0.001f);
        // Slows down within 100 pixels of the pointer, to rest on it.
        if (length < 100.0f) steerVec = scaled(steerVec, length * 0.01f);
        vel = scaled(steerVec, 1000.0f);
    } else if (moveMode == kMoveFollow) {
        steerVec = {follow.x - pos.x + followOffset.x, follow.y - pos.y + followOffset.y,
                    follow.z - pos.z + followOffset.z};
        const float length = lengthOf(steerVec);
        // Only the player's own side eases in; others ram their target at full speed.
        if (team == kTeamPlayer && length < 100.0f) steerVec = scaled(steerVec, length * 0.01f);
        steerVec = scaled(steerVec, maxSpeed / length * 0.001f);
        vel = scaled(steerVec, 1000.0f);
    }
}

void Body::move() {
    if (!dead) {
        if (team > 0) {
            // A creature left without speed picks some, possibly a negative limit.
            if (maxSpeed == 0.0f) maxSpeed += kit::random(-4.0f, 4.0f);
            if (vel.x == 0.0f) vel.x += kit::random(-4.0f, 4.0f);
        }
        vel.x = snapToZero(clampToLimit(vel.x, maxSpeed));
        vel.y = snapToZero(clampToLimit(vel.y, maxSpeed));
        pos = {pos.x + vel.x, pos.y + vel.y, pos.z + vel.z};
        if (moveMode != kMoveDrift) vel = scaled(vel, friction);
        if (isPlayer) vel = scaled(vel, 0.8f);
    }

    const float bound = 3.0f * static_cast<float>(kit::windowWidth());
    pos.x = wrapOnce(pos.x, bound);
    pos.y = wrapOnce(pos.y, bound);
    if (!(pos.x > -bound && pos.x < bound)) {
        dead = true;
        canBirth = false;
    }

    if (dead) fade -= 1;
}

void Body::tickTimers() {
    if (life > 0) life -= 1;
    if (life == 0) {
        dead = true;
        canBirth = false;
    }
    if (birthTimer == 0) {
        birthTimer = birthPeriod;
        birthReady = true;
    }
    if (birthTimer > 0) birthTimer -= 1;
    if (size < 1) {
        dead = true;
        canBirth = false;
    }
    pulse += 1;
    if (pulse > pulsePeriod) pulse = 0;
    radius = size * 2 + 3;
}

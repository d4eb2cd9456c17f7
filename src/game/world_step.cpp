// The world step: steer, shift by the camera and move every Body, let the
// motes drift and add the shift up while in the galaxy.
//
// The world's rule steers all Bodies again before each single move, n * n
// steerings a tick. Steering only overwrites vel and steerVec, computed from
// the Body's own pos, moveMode, maxSpeed, team and followOffset, the pointer
// and the craft's pos. A Body's own fields change only in its own turn (shift
// and move), and the craft's pos only in the first turn. So of all those
// steerings only two reach the result: the one right before the Body's own
// move, and any one after it, which all give the same. The last Body has no
// turn after its own: it keeps the velocity its move left it.
#include "game/world_step.h"

#include "game/globals.h"

void steerShiftAndMove(std::vector<Body>& bodies, Vec3 seek, Shift2 shift) {
    const size_t count = bodies.size();
    for (size_t i = 0; i < count; ++i) {
        Body& body = bodies[i];
        body.index = static_cast<int32_t>(i);
        body.steer(seek, bodies[0].pos);
        body.pos.x += shift.x;
        body.pos.y += shift.y;
        body.move();
        body.tickTimers();
    }
    for (size_t k = 0; k + 1 < count; ++k) bodies[k].steer(seek, bodies[0].pos);
}

void ofApp::worldStep() {
    computeCameraShift();
    const Vec3 seek{static_cast<float>(pointerX), static_cast<float>(pointerY), 0.0f};
    if (bodyPass != nullptr) {
        bodyPass(bodies, seek, cameraShift);
    } else {
        steerShiftAndMove(bodies, seek, cameraShift);
    }
    for (Mote& mote : motes) mote.drift(cameraShift.x, cameraShift.y);
    if (inGalaxy) {
        galaxyOffset.x -= cameraShift.x;
        galaxyOffset.y -= cameraShift.y;
    }
    cameraShift = Shift2{};
}

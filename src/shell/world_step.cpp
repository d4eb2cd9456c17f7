// The world step: steer, shift by the camera and move every Body, let the
// motes drift and add the shift up while in the galaxy.
//
// The world's rule steers every Body again before each single move. Steering
// only overwrites vel and steerVec, from the Body's own pos, moveMode,
// maxSpeed, team and followOffset, the pointer and the craft's pos; a Body's
// own fields change only when it moves, and the craft's pos only in its own
// move, the first. So the steering that counts for a Body before its move is
// the one right before it, and after its move any later one (all alike): one
// more steering at the end. The last Body has no later one: it keeps the
// velocity its move left it.
#include "shell/world_step.h"

#include "shell/globals.h"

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

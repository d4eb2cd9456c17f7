// The world step's Bodies pass as the game's rule states it, word for word:
// for every Body moved, all Bodies are steered first. Its cost is the square
// of the Body count; it is the reference the linear pass is checked against.
#pragma once

#include <vector>

#include "game/ofApp.h"
#include "world/body.h"

inline void quadraticSteerShiftAndMove(std::vector<Body>& bodies, Vec3 seek, Shift2 shift) {
    for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i].index = static_cast<int32_t>(i);
        for (size_t k = 0; k < bodies.size(); ++k) bodies[k].steer(seek, bodies[0].pos);
        bodies[i].pos.x += shift.x;
        bodies[i].pos.y += shift.y;
        bodies[i].move();
        bodies[i].tickTimers();
    }
}

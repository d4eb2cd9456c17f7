// The Bodies' part of a world step: every Body steered, shifted by the camera
// and moved, in list order, at a cost that grows linearly with their number.
#pragma once

#include <vector>

#include "game/ofApp.h"
#include "world/body.h"
#include "world/vec3.h"

// Leaves every Body as steering all Bodies before each single move would,
// with seek the pointer and the craft's position as the follow point.
void steerShiftAndMove(std::vector<Body>& bodies, Vec3 seek, Shift2 shift);

/*
 * Defines the shared clocks, tuning values and flags; resetProcessState assigns the same starting
 * values again, so a changed initialiser must be changed there too.
 */
#include "game/globals.h"

float nextSlowTick = 0.0f;
float slowTickInterval = 20.0f;
float nextWorldTick = 10.0f;
float worldTickInterval = 5.0f;

int32_t maxBodies = 400;
int32_t pointerX = 100;
int32_t pointerY = 100;
float mainVolume = 1.0f;
float drumVolume = 1.0f;
int32_t galaxySeed = 0;
bool inGalaxy = true;
int32_t restartCountdown = 300;

void resetProcessState() {
    nextSlowTick = 0.0f;
    slowTickInterval = 20.0f;
    nextWorldTick = 10.0f;
    worldTickInterval = 5.0f;
    maxBodies = 400;
    pointerX = 100;
    pointerY = 100;
    mainVolume = 1.0f;
    drumVolume = 1.0f;
    galaxySeed = 0;
    // enterStar flips this flag, so starting from false would turn a first star contact into a
    // return to the galaxy.
    inGalaxy = true;
    restartCountdown = 300;
}

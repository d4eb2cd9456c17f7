// Process-wide state that outlives a game: the two clocks, the tuning values
// and the cross-cutting flags.
#pragma once

#include <cstdint>

// ---- clocks of the update handler, milliseconds since start ----
extern float nextSlowTick;       // 0.0: the first frame runs a slow tick at once
extern float slowTickInterval;   // 20.0, never changes
extern float nextWorldTick;      // 10.0
extern float worldTickInterval;  // 5.0; 20.0 during a moment

// ---- game state that outlives a game ----
extern int32_t maxBodies;  // population cap of the world tick; 400 at start, 200 per new game
extern int32_t pointerX;   // last mouse position, window pixels
extern int32_t pointerY;
extern float mainVolume;          // hush and touch cues, bass and lead stems
extern float drumVolume;          // beat and kick stems
extern int32_t galaxySeed;        // seed of the galaxy (Area seed -1)
extern bool inGalaxy;             // among the stars rather than in a star system
extern int32_t restartCountdown;  // world ticks left before a dead craft's game restarts

// Back to the values the program starts with, so tests can run one game
// after another in one process.
void resetProcessState();

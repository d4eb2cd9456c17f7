// The headless runner's loop: the real game on the headless kit, frame by
// frame on a virtual clock, with pointer moves and key releases fed in
// between frames and JSON summaries written out.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "kit/headless.h"
#include "kit/recording.h"
#include "sim/sim_options.h"

// A pointer that glides to a new random spot in the window every two
// seconds, from its own generator, so the game's sequence stays untouched.
class WanderPath {
public:
    WanderPath(uint32_t seed, int width, int height);
    PointerMove next(int64_t frame);  // the pointer for this frame

private:
    uint64_t nextRandom();
    uint64_t state_;
    int width_, height_;
    int fromX_ = 100, fromY_ = 100;  // where the pointer was when the glide began
    int toX_ = 100, toY_ = 100;
    int64_t glideStart_ = 0;
};

// Runs the game from a fresh process state and writes the summaries; returns
// the exit status. The pointer path must already be read. When soundRecord is
// given, every sound operation of the run is appended to it.
int runSim(const SimOptions& options, const std::vector<PointerMove>& path, std::ostream& out,
           std::vector<kit::headless::SoundEvent>* soundRecord = nullptr);

// Replays a recording on the headless kit: its seed, window, clock readings,
// input and "is playing" answers in place of the options' own. Writes the
// summaries to out and any disagreement with the recording to err; returns 0
// when the replay ends as the recording does, 1 otherwise. The tape is
// moved in: a long recording is never held twice.
int replaySim(const SimOptions& options, kit::recording::Tape tape, std::ostream& out, std::ostream& err);

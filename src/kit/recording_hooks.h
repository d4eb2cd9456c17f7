// Where a value the game acts on leaves the kit's shared parts: each passes
// through kit/recording.cpp, which writes it down or hands over the recorded
// one instead. Not for game code.
#pragma once

#include <cstdint>

namespace kit::recording {
// A sound player's answer to "is playing".
bool playingRead(bool live);
// A replay in a window holds each recorded pause for its length: the ms of
// the backend's clock left of the one under way. At 0 (none holds, or its
// time has come, when it ends here) the frames go on.
uint64_t heldPauseLeft();
}  // namespace kit::recording

// Where a value the game acts on leaves the kit's shared parts: each passes
// through kit/recording.cpp, which writes it down or hands over the recorded
// one instead. Not for game code.
#pragma once

namespace kit::recording {
// A sound player's answer to "is playing".
bool playingRead(bool live);
}  // namespace kit::recording

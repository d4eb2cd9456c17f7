// Making a video of a recording: the replay drawn offscreen as fast as it
// can be, every recorded frame once on a 60 fps timeline, with the sound
// mixed at the recorded times; or its frames as PNG pictures.
#pragma once

#include "kit/recording.h"
#include "options/game_options.h"

// Runs the whole export and returns the program's exit status: 0 when the
// video is written and the replay ended as recorded, 1 when it went another
// way or nothing could be drawn, 2 when the output cannot be written.
int exportVideo(const GameOptions& options, kit::recording::Tape tape);

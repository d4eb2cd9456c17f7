// The kit's loop for a front of the program's own: one that already stands
// before the recording's front (recording::front), such as the player's
// comforts taken beside the game. The kit drives it as it is.
#pragma once

#include "kit/base_app.h"

namespace kit {
int runFront(ofBaseApp& outer);
}  // namespace kit

// How a replay ends: its exit status from the summary it reached and the one
// its recording holds, with a line on stderr when they part.
#pragma once

#include <string>

#include "kit/recording.h"

// The tape is the one being replayed.
int endReplay(const std::string& summary);

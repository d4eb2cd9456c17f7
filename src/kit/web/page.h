// What the browser build's entry point asks of the web backend beyond the
// kit: how many frames have run, and word when the run ends (a replay's end),
// since the browser's loop never returns to main.
#pragma once

#include <cstdint>

namespace kit::web {
int64_t framesRun();
void whenRunEnds(void (*ended)());
}  // namespace kit::web

// What the browser build's entry point asks of the web backend beyond the
// kit: how many frames have run, word when the run ends (a replay's end),
// since the browser's loop never returns to main, and a window of the
// recorded size.
#pragma once

#include <cstdint>

namespace kit::web {
int64_t framesRun();
void whenRunEnds(void (*ended)());
// The window takes the size the game sees (a replay's recorded size, as it
// changes), shown whole and centred in the page, instead of the page's size.
void showGameWindowSize();
}  // namespace kit::web

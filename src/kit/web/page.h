// What the browser build's entry point asks of the web backend beyond the
// kit: how many frames have run, word when the run ends (a replay's end),
// since the browser's loop never returns to main, and a window of the
// recorded size.
#pragma once

#include <cstdint>
#include <string>

namespace kit::web {
int64_t framesRun();
void whenRunEnds(void (*ended)());
// The window takes the size the game sees (a replay's recorded size, as it
// changes), shown whole and centred in the page, instead of the page's size.
void showGameWindowSize();
// Has the page make a sound of the set before any player plays it, and keep
// it (a file as a player loads it: "sounds/beat1407.wav"). The game's state
// never depends on it: a player that plays it later has it sooner, that is all.
void makeSoundAhead(const std::string& file);
}  // namespace kit::web

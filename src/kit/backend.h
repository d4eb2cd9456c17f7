// What each backend provides to the kit's shared parts (fonts, sounds, the
// recording of a run) beyond the public kit functions. Not for game code.
#pragma once

#include <cstdint>
#include <string>

class ofBaseApp;

namespace kit {
struct FontAtlas;

namespace backend {
// Places the glyphs of text from the atlas, baseline at y, in the current colour.
void drawFontText(const FontAtlas& atlas, const std::string& text, float x, float y);

// The backend's own clock, window and loop. The kit's public functions hand
// their values to the game through the recording (kit/recording.cpp).
uint64_t elapsedMillis();
int windowWidth();
int windowHeight();
void setFullscreen(bool on);
bool isFullscreen();
int runApp(ofBaseApp& app);
// Ends the run loop after the frame under way.
void requestClose();
// Waits until the backend's clock reads ms (a replay keeps its recorded pace),
// or until the window is asked to close; the headless backend does not wait.
void waitUntilMillis(uint64_t ms);
// A paused window draws its frame again once more.
void requestRedraw();
}  // namespace backend
}  // namespace kit

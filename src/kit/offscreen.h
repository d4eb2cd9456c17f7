// Running the game without showing it or sounding it: frames drawn into a
// picture in memory, sound mixed on demand instead of on a sound card. For
// making a video of a replay; the real backend provides it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kit/base_app.h"

namespace kit {

// One drawn frame, as the window would have shown it.
struct FramePicture {
    int width = 0, height = 0;      // pixels
    const uint8_t* rgba = nullptr;  // width × height × 4 bytes, top row first; alpha is 255
};

// Opens an OpenGL 2.1 context that shows nothing: a hidden window where
// there is a display (X or Wayland), else a surfaceless EGL context (Mesa).
// how says which, in a few words; on failure, error says why in one line.
bool openOffscreen(std::string& how, std::string& error);

// What runOffscreen calls around each frame.
struct OffscreenRun {
    // Before the frame's update: the number of the frame about to run (from 1).
    std::function<void(int64_t frame)> beforeFrame;
    // After the frame's drawing, with its picture; false stops the run.
    std::function<bool(const FramePicture& picture)> afterFrame;
    // Whether the run is over (the replay ended), asked before each frame.
    std::function<bool()> finished;
};
// Calls setup, then update and draw per frame, each frame drawn at the
// window size the game sees, with no waiting between frames. Returns 0, or 1
// when no context is open.
int runOffscreen(ofBaseApp& app, const OffscreenRun& run);
void closeOffscreen();
// Seconds spent so far in the frames' update and drawing (to the last pixel),
// and in reading their pictures back.
struct OffscreenTimes {
    double drawing = 0;
    double readBack = 0;
};
OffscreenTimes offscreenTimes();

// The sound is mixed into memory at this rate, stereo, from here on (before
// any sound loads); false when the sound library cannot.
bool captureSound(int rate);
// Mixes the next frames of every sounding voice: frames × 2 floats.
void mixCapturedSound(float* stereo, int frames);

}  // namespace kit

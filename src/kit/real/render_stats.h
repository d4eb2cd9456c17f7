// The real backend's counters and controls for tests and benchmarks: draw
// calls and primitives per frame, the unbatched mode for comparison, single
// frames driven by hand, and the picture read back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/base_app.h"
#include "kit/color.h"

namespace kit::real {

struct FrameStats {
    int drawCalls = 0;   // batches sent to OpenGL
    int primitives = 0;  // kit drawing calls: circles, lines, boxes, spheres, texts, gradients
    int vertices = 0;    // vertices sent
    int indices = 0;     // indices sent, three per triangle
};
// Counts of the last finished frame.
FrameStats frameStats();

// One draw call per primitive instead of one per run; for measuring batching.
void setOneCallPerPrimitive(bool on);
// Does all the renderer's work but the OpenGL draw calls themselves (the
// frame stays as cleared); for measuring the kit's own share of a frame.
void leaveOutDrawCalls(bool on);

// A frame by hand, in the order the run loop uses: events, then the app's
// update, then beginFrame (clear to the background), drawing, endFrame (send
// what is left), presentFrame (swap).
void pollEvents(ofBaseApp& app);
void beginFrame();
void endFrame();
void presentFrame();

// Frames driven by hand read this clock instead of the steady one, so what
// they show follows from the test alone; unpinClock goes back to it.
void pinClock(uint64_t ms);
void unpinClock();

// The back buffer after endFrame, before presentFrame.
struct FrameImage {
    int width = 0, height = 0;     // framebuffer pixels
    float scaleX = 1, scaleY = 1;  // framebuffer pixels per window unit
    std::vector<uint8_t> rgba;     // bottom row first, as OpenGL reads it
    // The pixel at window coordinates (origin top left); alpha is 255.
    Color at(int x, int y) const;
};
FrameImage grabFrame();
// One whole frame: begun, drawn by draw, ended, read back and presented.
FrameImage drawAndGrabFrame(const std::function<void()>& draw);

// Whether Esc or the window's close button asked to close; requestClose asks.
bool closeRequested();
void requestClose();
// Lets runApp return without destroying the window, so one test process can
// run it after other window tests; the close request is then withdrawn.
void keepWindowAfterRun(bool keep);

}  // namespace kit::real

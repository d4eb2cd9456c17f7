// Screenshots: releasing F12 or Print saves the frame on screen as a PNG in
// the player's pictures folder. The front below takes the key beside the
// game (which hands it on, to be recorded and ignored like any key the game
// does not use), reads the game's frame once drawn, and draws a two-second
// note over it, which the picture never holds. Paused, the shell still hands
// it these keys, and the frame it reads is the one standing under the pause.
#pragma once

#include <chrono>
#include <string>

#include "kit/frame_pixels.h"
#include "kit/run_front.h"

// Saves the pixels as "Orrery Drift/orrery-drift-YYYYMMDD-HHMMSS.png" (a
// counter where the name is taken) under the pictures folder, logging where
// it went or why it could not; returns the note for the player.
std::string saveScreenshot(const kit::FramePixels& pixels, const std::string& picturesFolder,
                           std::time_t now);

class ScreenshotFront final : public kit::ForwardingFront {
public:
    using ForwardingFront::ForwardingFront;

    void draw() override;
    void keyReleased(int key) override;

private:
    using Clock = std::chrono::steady_clock;
    bool wanted_ = false;  // a key asked for a picture of the next frame drawn
    std::string note_;
    Clock::time_point noteUntil_{};  // the wall clock: the game's own is recorded
};

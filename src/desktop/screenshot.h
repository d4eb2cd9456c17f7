// Screenshots: releasing F12 or Print saves the frame on screen as a PNG in
// the player's pictures folder. The front below takes the key beside the
// game (which hands it on, to be recorded and ignored like any key the game
// does not use), reads the game's frame once drawn, and draws a two-second
// note over it, which the picture never holds. Paused, the shell still hands
// it these keys, and the frame it reads is the one standing under the pause.
#pragma once

#include <chrono>
#include <string>

#include "kit/base_app.h"
#include "kit/frame_pixels.h"

// Saves the pixels as "Orrery Drift/orrery-drift-YYYYMMDD-HHMMSS.png" (a
// counter where the name is taken) under the pictures folder, logging where
// it went or why it could not; returns the note for the player.
std::string saveScreenshot(const kit::FramePixels& pixels, const std::string& picturesFolder,
                           std::time_t now);

class ScreenshotFront final : public ofBaseApp {
public:
    explicit ScreenshotFront(ofBaseApp& inner) : inner_(inner) {}

    void setup() override { inner_.setup(); }
    void update() override { inner_.update(); }
    void draw() override;
    void exit() override { inner_.exit(); }
    void keyPressed(int key) override { inner_.keyPressed(key); }
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override { inner_.mouseMoved(x, y); }
    void mouseDragged(int x, int y, int button) override { inner_.mouseDragged(x, y, button); }
    void mousePressed(int x, int y, int button) override { inner_.mousePressed(x, y, button); }
    void mouseReleased(int x, int y, int button) override { inner_.mouseReleased(x, y, button); }
    void windowResized(int w, int h) override { inner_.windowResized(w, h); }
    void dragEvent(const std::vector<std::string>& files) override { inner_.dragEvent(files); }
    void windowFocused(bool focused) override { inner_.windowFocused(focused); }
    void windowMinimised(bool minimised) override { inner_.windowMinimised(minimised); }

private:
    using Clock = std::chrono::steady_clock;
    ofBaseApp& inner_;
    bool wanted_ = false;  // a key asked for a picture of the next frame drawn
    std::string note_;
    Clock::time_point noteUntil_{};  // the wall clock: the game's own is recorded
};

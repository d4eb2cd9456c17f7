// Screenshots in the browser: releasing F12 or Print downloads the frame on
// screen as a PNG. The front takes the key beside the game (which hands it
// on, ignored as any key it does not use) and reads the frame once drawn.
#pragma once

#include <string>
#include <vector>

#include "kit/base_app.h"

class ScreenshotDownloadFront final : public ofBaseApp {
public:
    explicit ScreenshotDownloadFront(ofBaseApp& inner) : inner_(inner) {}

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

private:
    ofBaseApp& inner_;
    bool wanted_ = false;  // a key asked for a picture of the next frame drawn
};

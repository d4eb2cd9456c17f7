// Screenshots in the browser: releasing F12 or Print downloads the frame on
// screen as a PNG. The front takes the key beside the game (which hands it
// on, ignored as any key it does not use) and reads the frame once drawn.
#pragma once

#include "kit/run_front.h"

class ScreenshotDownloadFront final : public kit::ForwardingFront {
public:
    using ForwardingFront::ForwardingFront;

    void draw() override;
    void keyReleased(int key) override;

private:
    bool wanted_ = false;  // a key asked for a picture of the next frame drawn
};

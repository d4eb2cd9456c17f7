// Fronts of the program's own: what stands before the recording's front
// (recording::front), such as the player's comforts taken beside the game,
// and the kit's loop that drives one as it is.
#pragma once

#include <string>
#include <vector>

#include "kit/base_app.h"

namespace kit {

int runFront(ofBaseApp& outer);

// A front that hands every event on to what stands behind it; one of the
// program's own overrides only the handlers it changes.
class ForwardingFront : public ofBaseApp {
public:
    explicit ForwardingFront(ofBaseApp& inner) : inner_(inner) {}

    void setup() override { inner_.setup(); }
    void update() override { inner_.update(); }
    void draw() override { inner_.draw(); }
    void exit() override { inner_.exit(); }
    void keyPressed(int key) override { inner_.keyPressed(key); }
    void keyReleased(int key) override { inner_.keyReleased(key); }
    void mouseMoved(int x, int y) override { inner_.mouseMoved(x, y); }
    void mouseDragged(int x, int y, int button) override { inner_.mouseDragged(x, y, button); }
    void mousePressed(int x, int y, int button) override { inner_.mousePressed(x, y, button); }
    void mouseReleased(int x, int y, int button) override { inner_.mouseReleased(x, y, button); }
    void windowResized(int w, int h) override { inner_.windowResized(w, h); }
    void dragEvent(const std::vector<std::string>& files) override { inner_.dragEvent(files); }
    void windowFocused(bool focused) override { inner_.windowFocused(focused); }
    void windowMinimised(bool minimised) override { inner_.windowMinimised(minimised); }

protected:
    ofBaseApp& inner_;
};

}  // namespace kit

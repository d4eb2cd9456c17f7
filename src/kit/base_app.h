// The application base the kit drives: one handler per event, each empty
// unless the application overrides it.
#pragma once

#include <string>
#include <vector>

class ofBaseApp {
public:
    virtual ~ofBaseApp() = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void keyPressed(int /*key*/) {}
    virtual void keyReleased(int /*key*/) {}
    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void windowResized(int /*w*/, int /*h*/) {}
    virtual void dragEvent(const std::vector<std::string>& /*files*/) {}
    // The window gained or lost the keyboard focus; was minimised or restored.
    virtual void windowFocused(bool /*focused*/) {}
    virtual void windowMinimised(bool /*minimised*/) {}
};

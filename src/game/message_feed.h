// The message feed: short timed texts low in the window, shown one after
// another and fading at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/font.h"

struct MessageFeed {
    int32_t timer = 0;                // slow ticks left for the first message; 0 idle
    float charWidth = 0;              // pixels per character when centring, window height * 0.015
    ofTrueTypeFont font;              // the feed's own font, size 42
    std::vector<std::string> lines;   // waiting messages, oldest first
    int32_t period = 100;             // slow ticks each message stays first
    bool keepPosted = false;          // keep every text pushed in posted; the headless runner reports them
    std::vector<std::string> posted;  // every text pushed while keepPosted, oldest first

    MessageFeed();  // takes charWidth and loads the font
    void pushMessage(const std::string& text);
    void updateFeed();
    void drawFeed() const;  // drawing/feed_drawing.cpp
};

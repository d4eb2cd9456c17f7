// The message feed: a queue of short texts, the first shown (the second under
// it) for a fixed number of slow ticks.
#include "game/message_feed.h"

#include "kit/kit.h"

MessageFeed::MessageFeed() : charWidth(static_cast<float>(kit::windowHeight() * 0.015)) {
    font.load("spartan.ttf", 42, true, false, false, 0.3f, 0);
}

void MessageFeed::pushMessage(const std::string& text) {
    lines.push_back(text);
    if (keepPosted) posted.push_back(text);
    if (timer == 0) timer = period;
}

void MessageFeed::updateFeed() {
    if (timer > 0) timer -= 1;
    if (timer != 0) return;
    if (lines.empty()) return;
    lines.erase(lines.begin());
    // Even with no line left, a quiet spell of one period follows.
    timer = period;
}

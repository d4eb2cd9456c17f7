// What the shell draws over the game's frame: a paused game dimmed with a
// word of how to go on, the master level for a moment after it changes, the
// first start's card of the controls, and a line while the craft is
// destroyed. Quiet colours; the game's drawing state is left as it was.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kit/recording.h"
#include "shell/shell.h"
#include "shell/wrap_text.h"

namespace {

constexpr uint64_t kLevelShownMs = 1500;
constexpr uint64_t kLevelFadeMs = 400;
constexpr uint64_t kCardShownMs = 8000;
constexpr uint64_t kCardFadeMs = 1000;

// 255 while shown, then down to 0 over the fade.
int fadeAlpha(uint64_t now, uint64_t fadeFrom, uint64_t fadeMs) {
    if (now <= fadeFrom) return 255;
    const uint64_t into = now - fadeFrom;
    if (into >= fadeMs) return 0;
    return static_cast<int>(255 * (fadeMs - into) / fadeMs);
}

constexpr float kLineGap = 28;
constexpr float kBrokenLineGap = 22;  // within a text broken to fit: closer, so each still reads as one
constexpr float kSideMargin = 16;

// The level heard, a replay's included; the key that undoes a mute is the player's only.
std::string levelText(kit::OutputLevel level) {
    if (level.muted) return kit::recording::replaying() ? "muted" : "muted (m)";
    return "volume " + std::to_string(level.volume) + " %";
}

}  // namespace

const LaidNote& Shell::laidOut(const std::string& text) {
    const int windowWidth = kit::windowWidth();
    for (const LaidNote& laid : laidNotes_) {
        if (laid.text == text && laid.windowWidth == windowWidth) return laid;
    }
    if (laidNotes_.size() >= 16) laidNotes_.clear();
    LaidNote laid{text, windowWidth, {}, {}};
    const auto width = static_cast<float>(windowWidth);
    const auto widthOf = [this](const std::string& line) { return font.stringWidth(line); };
    laid.lines = wrapToWidth(text, width - 2 * kSideMargin, widthOf);
    for (const std::string& line : laid.lines) laid.lefts.push_back((width - font.stringWidth(line)) * 0.5f);
    laidNotes_.push_back(std::move(laid));
    return laidNotes_.back();
}

float Shell::centredText(const std::string& text, float y, int alpha) {
    const LaidNote& laid = laidOut(text);
    const std::vector<std::string>& lines = laid.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float x = laid.lefts[i];
        const float at = y + kBrokenLineGap * static_cast<float>(i);
        kit::setColor(0, 0, 0, alpha * 3 / 5);
        font.drawString(lines[i], x + 1, at + 1);
        kit::setColor(235, 235, 240, alpha);
        font.drawString(lines[i], x, at);
    }
    return y + kBrokenLineGap * static_cast<float>(std::max<size_t>(lines.size(), 1) - 1) + kLineGap;
}

void Shell::drawOverlay() {
    if (!font.isLoaded()) return;
    const uint64_t now = kit::wallMillis();
    const auto width = static_cast<float>(kit::windowWidth());
    const auto height = static_cast<float>(kit::windowHeight());
    kit::pushStyle();
    kit::fill();
    bool fading = false;

    if (kit::paused()) {
        kit::setColor(0, 0, 0, 140);
        kit::drawRectangle(0, 0, width, height);
        const float below = centredText("paused", height * 0.5f, 255);
        centredText(kit::recording::replaying() ? "paused here in the recording" : state.goOnWord, below + 2,
                    200);
    } else if (game_.bodies.size() > 0 && game_.bodies[0].size < 1) {
        centredText(state.restartWord, height * 0.75f, 170);
    }

    if (state.cardShowing) {
        const uint64_t fadeFrom = state.cardFadeAt != 0 ? state.cardFadeAt : state.cardShownAt + kCardShownMs;
        const int alpha = fadeAlpha(now, fadeFrom, kCardFadeMs);
        if (alpha == 0) {
            state.cardShowing = false;
        } else {
            float y = height * 0.3f;
            for (const std::string& line : state.cardLines) y = centredText(line, y, alpha * 4 / 5);
            fading = true;
        }
    }

    if (state.levelShowing) {
        const int alpha = fadeAlpha(now, state.levelShownAt + kLevelShownMs - kLevelFadeMs, kLevelFadeMs);
        if (alpha == 0) {
            state.levelShowing = false;
        } else {
            const kit::OutputLevel level = kit::outputLevel();
            const std::string text = levelText(level);
            kit::setColor(0, 0, 0, alpha / 3);
            const float right = width - state.levelMargin;
            kit::drawRectangle(right - 170, 20, 170, 34);
            kit::setColor(235, 235, 240, alpha);
            font.drawString(text, right - 160, 43);
            const float bar = level.muted ? 0.0f : 150.0f * static_cast<float>(level.volume) / 100.0f;
            kit::drawRectangle(right - 160, 49, bar, 2);
            fading = true;
        }
    }
    kit::popStyle();
    // A paused window draws only when asked: keep asking while a note fades.
    if (fading && kit::paused()) kit::requestRedraw();
}

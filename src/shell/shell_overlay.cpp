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
// The panel under the words: dark enough that the palest ink-free spot
// behind it still leaves the words above 4.5 to 1.
constexpr int kPanelAlpha = 180;
constexpr float kPanelPad = 9;
const Color kInk{235, 235, 240};
// The font's reach above and below its baseline, in em.
constexpr float kAscent = 0.78f;
constexpr float kDescent = 0.28f;
constexpr float kFirstLineDrop = 18;  // a block's top above the line that used to be its first baseline
constexpr float kMeterGap = 10;
constexpr float kNoteGap = 10;
constexpr float kLevelNoteWidth = 176;
constexpr float kLevelNoteHeight = 42;

// The level heard, a replay's included; the key that undoes a mute is the player's only.
std::string levelText(kit::OutputLevel level) {
    if (level.muted) return kit::recording::replaying() ? "muted" : "muted (m)";
    return "volume " + std::to_string(level.volume) + " %";
}

}  // namespace

std::string Shell::destroyedWord() const {
    switch (state.hitBy) {
        case CraftHit::Creature:
            return "your craft is destroyed: a creature or its shot hit it last";
        case CraftHit::Explosion:
            return "your craft is destroyed: an explosion hit it last";
        case CraftHit::Unknown:
            break;
    }
    return "your craft is destroyed";
}

const LaidNote& Shell::laidOut(const std::string& text) {
    const int windowWidth = kit::windowWidth();
    for (const LaidNote& laid : laidNotes_) {
        if (laid.text == text && laid.windowWidth == windowWidth) return laid;
    }
    if (laidNotes_.size() >= 16) laidNotes_.clear();
    LaidNote laid{text, windowWidth, {}, {}, {}};
    const auto width = static_cast<float>(windowWidth);
    const auto widthOf = [this](const std::string& line) { return font.stringWidth(line); };
    laid.lines = wrapToWidth(text, width - 2 * (kSideMargin + kPanelPad), widthOf);
    for (const std::string& line : laid.lines) {
        laid.widths.push_back(font.stringWidth(line));
        laid.lefts.push_back((width - laid.widths.back()) * 0.5f);
    }
    laidNotes_.push_back(std::move(laid));
    return laidNotes_.back();
}

NoteBlock Shell::placeNote(const std::vector<std::string>& texts, float top) {
    NoteBlock block;
    const auto size = static_cast<float>(kNoteFontPixels);
    float baseline = top + kPanelPad + size * kAscent;
    block.left = static_cast<float>(kit::windowWidth());
    block.right = 0;
    for (const std::string& text : texts) {
        const LaidNote& laid = laidOut(text);
        for (size_t i = 0; i < laid.lines.size(); ++i) {
            const float at = baseline + kBrokenLineGap * static_cast<float>(i);
            block.lines.push_back({laid.lines[i], laid.lefts[i], at});
            block.left = std::min(block.left, laid.lefts[i]);
            block.right = std::max(block.right, laid.lefts[i] + laid.widths[i]);
        }
        if (!laid.lines.empty()) baseline += kBrokenLineGap * static_cast<float>(laid.lines.size() - 1);
        baseline += kLineGap;
    }
    block.left -= kPanelPad;
    block.right += kPanelPad;
    block.top = top;
    const float lastBaseline = block.lines.empty() ? top : block.lines.back().baseline;
    block.bottom = lastBaseline + size * kDescent + kPanelPad;
    return block;
}

// Light words on a dark panel, so they read over the palest sky and the
// brightest star alike.
void Shell::drawNote(const NoteBlock& block, int alpha) {
    if (block.lines.empty()) return;
    kit::setColor(0, 0, 0, alpha * kPanelAlpha / 255);
    kit::drawRectangle(block.left, block.top, block.right - block.left, block.bottom - block.top);
    kit::setColor(kInk, alpha);
    for (const NoteLine& line : block.lines) font.drawString(line.text, line.x, line.baseline);
}

NoteLayout Shell::layOutNotes() const {
    const auto height = static_cast<float>(kit::windowHeight());
    NoteLayout at;
    // The meter's bar is as tall as a twentieth of the window and centred on
    // its twentieth line; the level note stands under it, the rest lower.
    at.levelTop = height * 0.075f + kMeterGap;
    const float belowLevel = at.levelTop + kLevelNoteHeight + kNoteGap;
    at.cardTop = std::max(height * 0.3f - kFirstLineDrop, belowLevel);
    at.pausedTop = std::max(height * 0.5f - kFirstLineDrop, belowLevel);
    // Two lines, clear of the game's feed below them.
    at.restartTop = std::max(height * 0.75f - kFirstLineDrop - kLineGap, belowLevel);
    return at;
}

void Shell::drawOverlay() {
    if (!font.isLoaded()) return;
    const uint64_t now = kit::wallMillis();
    const auto width = static_cast<float>(kit::windowWidth());
    const auto height = static_cast<float>(kit::windowHeight());
    const NoteLayout at = layOutNotes();
    kit::pushStyle();
    kit::fill();
    bool fading = false;

    if (kit::paused()) {
        kit::setColor(0, 0, 0, 140);
        kit::drawRectangle(0, 0, width, height);
    }

    // The words below the card move down past it where they would meet it.
    float cardBottom = 0;
    if (state.cardShowing) {
        const uint64_t fadeFrom = state.cardFadeAt != 0 ? state.cardFadeAt : state.cardShownAt + kCardShownMs;
        const int alpha = fadeAlpha(now, fadeFrom, kCardFadeMs);
        if (alpha == 0) {
            state.cardShowing = false;
        } else {
            const NoteBlock card = placeNote(state.cardLines, at.cardTop);
            cardBottom = card.bottom + kNoteGap;
            drawNote(card, alpha);
            fading = true;
        }
    }

    if (kit::paused()) {
        const std::string how = kit::recording::replaying() ? "paused here in the recording" : state.goOnWord;
        drawNote(placeNote({"paused", how}, std::max(at.pausedTop, cardBottom)), 255);
    } else if (craftDestroyed()) {
        drawNote(placeNote({destroyedWord(), state.restartWord}, std::max(at.restartTop, cardBottom)), 255);
    }

    if (state.levelShowing) {
        const int alpha =
            fadeAlpha(now, state.levelShownAt + state.levelShownFor - kLevelFadeMs, kLevelFadeMs);
        if (alpha == 0) {
            state.levelShowing = false;
        } else {
            const kit::OutputLevel level = kit::outputLevel();
            const std::string text = levelText(level);
            const float right = width - state.levelMargin;
            const float top = at.levelTop;
            kit::setColor(0, 0, 0, alpha * kPanelAlpha / 255);
            kit::drawRectangle(right - kLevelNoteWidth, top, kLevelNoteWidth, kLevelNoteHeight);
            kit::setColor(kInk, alpha);
            font.drawString(text, right - kLevelNoteWidth + kPanelPad + 2, top + 25);
            const float bar = level.muted ? 0.0f : 150.0f * static_cast<float>(level.volume) / 100.0f;
            kit::drawRectangle(right - kLevelNoteWidth + kPanelPad + 2, top + 31, bar, 2);
            fading = true;
        }
    }
    kit::popStyle();
    // A paused window draws only when asked: keep asking while a note fades.
    if (fading && kit::paused()) kit::requestRedraw();
}

// How the message feed draws: the first line, the second under it, each over
// its shadow, fading out over the last 55 slow ticks of the first.
#include "game/message_feed.h"
#include "kit/kit.h"

namespace {
constexpr int kFadeTicks = 55;  // below this many ticks left the lines fade out
}  // namespace

void MessageFeed::drawFeed() const {
    if (timer <= 0 || lines.empty()) return;

    const double centre = kit::windowWidth() * 0.5;
    const double top = kit::windowHeight() * 0.81 + 40;
    const double lineGap = 2.0 * font.getSize();
    const bool fading = timer < kFadeTicks;
    // Lines are centred by their byte length, not by their drawn width.
    const auto offset = [this](const std::string& line) {
        return static_cast<double>(line.size()) * charWidth;
    };
    const auto at = [](double v) { return static_cast<float>(v); };

    kit::setColor(0, 0, 0, fading ? timer : 255);
    font.drawString(lines[0], at(centre + 4 - offset(lines[0])), at(top + 4));
    if (lines.size() > 1) font.drawString(lines[1], at(centre + 4 - offset(lines[1])), at(top + 4 + lineGap));

    kit::setColor(255, 255, 255, fading ? static_cast<int>(timer * 4.6) : 255);
    font.drawString(lines[0], at(centre - offset(lines[0])), at(top));
    // The second line sits only 2 pixels left of its shadow.
    if (lines.size() > 1) font.drawString(lines[1], at(centre + 2 - offset(lines[1])), at(top + lineGap));
}

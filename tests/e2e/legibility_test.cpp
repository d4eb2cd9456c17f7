// The words drawn over the game's frame, as a player sees them on the screen:
// each stands at least 4.5 to 1 (the contrast the web's guidelines ask of
// text) against what lies under it, over the pale galaxy and over a star
// system's sky.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "e2e/game_run.h"

namespace e2e {
namespace {

constexpr Rgb kInk{235, 235, 240};  // the notes' words

double linear(int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double luminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

struct Contrast {
    double ratio = 0;
    int inkPixels = 0;
};

// The words in the box are the pixels of the ink itself (the whole of a
// stroke, not its blended edge) that stand on something dark within a few
// pixels, as words on a panel do (a white sun in the sky does not). What lies
// under them is the ring four to six pixels around those words, clear of
// any ink's blended edge; the brightest of it (a hundredth left out for
// stray motes) decides.
Contrast wordsContrast(const Image& img, int left, int top, int right, int bottom) {
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, img.width), bottom = std::min(bottom, img.height);
    Contrast c;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return c;
    const auto at = [&](int x, int y) { return static_cast<size_t>((y - top) * w + (x - left)); };
    const auto inside = [&](int x, int y) { return x >= left && x < right && y >= top && y < bottom; };
    constexpr double kDark = 0.12;
    std::vector<bool> inkLike(static_cast<size_t>(w * h), false), dark(inkLike.size(), false);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            inkLike[at(x, y)] = near(img.at(x, y), kInk, 10);
            dark[at(x, y)] = luminance(img.at(x, y)) < kDark;
        }
    // Chebyshev distance to the nearest word pixel, up to 7; and whether any ink-like pixel is within 3.
    std::vector<int> reach(inkLike.size(), 7);
    std::vector<bool> blended(inkLike.size(), false);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!inkLike[at(x, y)]) continue;
            bool onDark = false;
            for (int dy = -4; dy <= 4 && !onDark; ++dy)
                for (int dx = -4; dx <= 4 && !onDark; ++dx)
                    onDark = inside(x + dx, y + dy) && dark[at(x + dx, y + dy)];
            for (int dy = -6; dy <= 6; ++dy)
                for (int dx = -6; dx <= 6; ++dx) {
                    if (!inside(x + dx, y + dy)) continue;
                    const int d = std::max(std::abs(dx), std::abs(dy));
                    if (d <= 3) blended[at(x + dx, y + dy)] = true;
                    if (onDark) reach[at(x + dx, y + dy)] = std::min(reach[at(x + dx, y + dy)], d);
                }
            c.inkPixels += onDark;
        }
    if (c.inkPixels == 0) return c;
    std::vector<double> under;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (reach[at(x, y)] >= 4 && reach[at(x, y)] <= 6 && !blended[at(x, y)])
                under.push_back(luminance(img.at(x, y)));
    if (under.empty()) return c;
    std::sort(under.begin(), under.end());
    const double brightest = under[under.size() - 1 - under.size() / 100];
    c.ratio = (luminance(kInk) + 0.05) / (brightest + 0.05);
    return c;
}

class Legibility : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    }
    TempFolder dir_;
};

// Waits for the words in the box, then measures them. The window is at the
// screen's top left (no window manager here).
Contrast measureWhenShown(int left, int top, int right, int bottom, const std::string& name,
                          int inkPixels = 150, std::chrono::milliseconds limit = 20s) {
    Contrast c;
    waitFor(
        [&] {
            const Image shot = screenshot();
            if (shot.empty()) return false;
            c = wordsContrast(shot, left, top, right, bottom);
            if (c.inkPixels < inkPixels) return false;
            // To look at what was measured: ORRERY_KEEP_SHOTS names a folder.
            if (const char* keep = std::getenv("ORRERY_KEEP_SHOTS"))
                shot.save(std::string(keep) + "/legibility-" + name + ".ppm");
            return true;
        },
        limit, 100ms);
    return c;
}

TEST_F(Legibility, TheCardTheLevelAndThePausedWordsReadOverThePaleGalaxy) {
    // A first start: no card seen yet, so it shows.
    const std::string settings = dir_.file("settings");
    std::ofstream(settings) << "pause-on-focus-loss = no\n";
    GameRun game({"--seed", "20", "--settings", settings});
    // The pointer stays still: moving it fades the card.
    const Contrast card = measureWhenShown(0, 200, 1024, 360, "card");
    EXPECT_GE(card.inkPixels, 1500);
    EXPECT_GE(card.ratio, 4.5);

    game.tap("minus");
    const Contrast level = measureWhenShown(800, 60, 1024, 120, "level");
    EXPECT_GE(level.ratio, 4.5);

    game.tap("p");
    const Contrast paused = measureWhenShown(300, 360, 724, 440, "paused");
    EXPECT_GE(paused.ratio, 4.5);
    std::cout << "contrast: card " << card.ratio << ", level " << level.ratio << ", paused " << paused.ratio
              << "\n";
    game.tap("Escape");
    EXPECT_TRUE(game.process().wait(30s));
}

// Seed 16 destroys the craft in a star system 780 frames in, the pointer
// left where the game starts it: the runner records it, the window replays it.
TEST_F(Legibility, TheDestroyedCraftsWordsReadOverAStarSystem) {
    const std::string recording = dir_.file("destroyed.rec");
    int code = -1;
    capture({simPath(), "--seed", "16", "--frames", "1080", "--record", recording}, &code, 60s);
    ASSERT_EQ(code, 0);
    GameRun replay({"--replay", recording});
    // Above the game's own feed, whose star names are light too.
    const Contrast words = measureWhenShown(0, 520, 1024, 615, "destroyed", 1000, 40s);
    EXPECT_GE(words.inkPixels, 1000);
    EXPECT_GE(words.ratio, 4.5);
    std::cout << "contrast: destroyed " << words.ratio << "\n";
}

}  // namespace
}  // namespace e2e

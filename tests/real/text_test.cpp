// Text in the real window: TrueType text from the atlas, the fixed-width
// bitmap text, and fonts that will not load.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kit/kit.h"
#include "support/real_window.h"

using realtest::drawFrame;
using realtest::near;

namespace {
const Color kBackground(0, 0, 40);

struct Extent {
    int count = 0;                   // pixels off the background
    int left = 1 << 20, right = -1;  // their bounds, window pixels
    int top = 1 << 20, bottom = -1;
    bool anyInColour = false;  // some pixel fully in the text colour
};

Extent inkOf(const kit::real::FrameImage& image, Color color) {
    Extent e;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const Color c = image.at(x, y);
            if (near(c, kBackground, 0)) continue;
            ++e.count;
            e.left = std::min(e.left, x), e.right = std::max(e.right, x);
            e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            if (near(c, color, 8)) e.anyInColour = true;
        }
    }
    return e;
}
}  // namespace

TEST_F(RealWindow, TrueTypeTextDrawsOnItsBaselineInTheCurrentColour) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("spartan.ttf", 42));
    kit::background(kBackground.r, kBackground.g, kBackground.b, 255, false);
    const auto image = drawFrame([&] {
        kit::setColor(255, 255, 255);
        font.drawString("a moment", 300, 400);
    });
    const Extent ink = inkOf(image, Color(255, 255, 255));
    EXPECT_GT(ink.count, 500);
    EXPECT_TRUE(ink.anyInColour);
    EXPECT_GE(ink.left, 295);
    EXPECT_NEAR(ink.right, 300 + font.stringWidth("a moment"), 12);
    // Lower-case letters without descenders stand on the baseline.
    EXPECT_LT(ink.top, 400 - 20);
    EXPECT_NEAR(ink.bottom, 400, 2);
}

TEST_F(RealWindow, BitmapTextSitsInFixedCellsAboveItsOrigin) {
    kit::background(kBackground.r, kBackground.g, kBackground.b, 255, false);
    const auto image = drawFrame([] {
        kit::setColor(255, 200, 0);
        kit::drawBitmapString("EXPLORED", 100, 200);
    });
    const Extent ink = inkOf(image, Color(255, 200, 0));
    EXPECT_TRUE(ink.anyInColour);
    EXPECT_GE(ink.left, 100);
    EXPECT_LE(ink.right, 100 + 8 * 8);
    EXPECT_GT(ink.right, 100 + 7 * 8) << "eight cells of 8 pixels";
    EXPECT_GE(ink.top, 200 - 13);
    EXPECT_LE(ink.bottom, 200 + 1) << "capitals end on the baseline";
}

TEST_F(RealWindow, BitmapTextNewlineStartsTheNextLine) {
    kit::background(kBackground.r, kBackground.g, kBackground.b, 255, false);
    const auto image = drawFrame([] { kit::drawBitmapString("AB\nCD", 100, 200); });
    const Extent ink = inkOf(image, Color(255, 255, 255));
    EXPECT_LE(ink.right, 100 + 16);
    EXPECT_GT(ink.bottom, 200 + 13 - 3) << "second line one line lower";
}

TEST_F(RealWindow, ReloadedFontDrawsFromItsNewAtlas) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("spartan.ttf", 20));
    kit::background(kBackground.r, kBackground.g, kBackground.b, 255, false);
    const auto small = inkOf(drawFrame([&] { font.drawString("HHHH", 100, 300); }), Color(255, 255, 255));
    ASSERT_TRUE(font.load("spartan.ttf", 60));
    const auto large = inkOf(drawFrame([&] { font.drawString("HHHH", 100, 300); }), Color(255, 255, 255));
    EXPECT_GT(large.bottom - large.top, 2 * (small.bottom - small.top));
    EXPECT_GT(large.count, 4 * small.count);
}

TEST_F(RealWindow, GarbageFontFailsToLoadIsLoggedAndDrawsNothing) {
    const auto folder = std::filesystem::temp_directory_path();
    const auto path = folder / "kit-garbage-font.ttf";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) & 0xff));
    }
    ofTrueTypeFont font;
    testing::internal::CaptureStderr();
    kit::setDataFolder(folder.string());
    const bool loaded = font.load("kit-garbage-font.ttf", 30);
    kit::setDataFolder("");
    kit::background(kBackground.r, kBackground.g, kBackground.b, 255, false);
    const auto image = drawFrame([&] { font.drawString("nothing", 100, 300); });
    const std::string log = testing::internal::GetCapturedStderr();
    std::filesystem::remove(path);

    EXPECT_FALSE(loaded);
    EXPECT_FALSE(font.isLoaded());
    EXPECT_NE(log.find("loadFont(): couldn't load font"), std::string::npos) << log;
    EXPECT_NE(log.find("drawString(): font not allocated"), std::string::npos) << log;
    EXPECT_EQ(inkOf(image, Color(255, 255, 255)).count, 0);
}

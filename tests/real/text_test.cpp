// Text in the real window: TrueType text from the atlas, the fixed-width
// bitmap text, and fonts that will not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "kit/real/renderer.h"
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

namespace {

// A window whose framebuffer has two pixels per window unit: the view of
// half the window's size drawn into the whole framebuffer, as on a
// high-density screen.
struct DenseView {
    DenseView() { kit::real::setViewSize(512, 384); }
    ~DenseView() { kit::real::setViewSize(1024, 768); }
};

// Pixels of the framebuffer image (bottom row first) off the background.
std::vector<std::pair<int, int>> inkPixels(const kit::real::FrameImage& image) {
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
            const Color c(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]);
            if (!near(c, kBackground, 0)) ink.emplace_back(x, image.height - 1 - y);
        }
    }
    return ink;
}

}  // namespace

TEST_F(RealWindow, TextOnADenseScreenIsRasterisedAtItsDensity) {
    // At two pixels per unit a 21-pixel font must show exactly as the same
    // font at 42 pixels drawn one to one, not as its 21-pixel glyphs doubled.
    ofTrueTypeFont small, large;
    ASSERT_TRUE(small.load("spartan.ttf", 21));
    ASSERT_TRUE(large.load("spartan.ttf", 42));
    kit::background(kBackground.r, kBackground.g, kBackground.b, 255, false);
    const auto direct = inkPixels(drawFrame([&] { large.drawString("Sharp", 200, 400); }));
    std::vector<std::pair<int, int>> dense;
    {
        DenseView view;
        dense = inkPixels(drawFrame([&] { small.drawString("S", 100, 200); }));
    }
    ASSERT_GT(dense.size(), 100u);
    std::vector<std::pair<int, int>> directS;
    const int sRight = 200 + static_cast<int>(large.stringWidth("S"));
    for (const auto& p : direct)
        if (p.first < sRight) directS.push_back(p);
    EXPECT_EQ(dense, directS);
    // The pen still moves by the layout's advances: "S" is as wide in window units.
    EXPECT_NEAR(small.stringWidth("Sharp") * 2, large.stringWidth("Sharp"), 4);
}

TEST_F(RealWindow, BitmapTextAndLinesOnADenseScreenAreOnePixelSharp) {
    kit::background(kBackground.r, kBackground.g, kBackground.b, 255, false);
    DenseView view;
    const auto image = drawFrame([] {
        kit::setColor(255, 255, 255);
        kit::drawLine(10, 100.25f, 300, 100.25f);
        kit::drawBitmapString("EXPLORED", 100, 200);
    });
    int lineRows = 0, fullInLine = 0;
    for (const auto& [x, y] : inkPixels(image)) {
        const size_t i = (static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.width) +
                          static_cast<size_t>(x)) *
                         4;
        if (y >= 300) continue;
        if (x == 100) ++lineRows;
        if (image.rgba[i] > 240) ++fullInLine;
    }
    // A line of width 1 covers one framebuffer row, fully, along its length.
    EXPECT_EQ(lineRows, 1);
    EXPECT_GE(fullInLine, 2 * 290 - 2);
    // The capitals are rasterised at 26 pixels, not drawn at 13 and doubled:
    // doubled, every aligned 2 x 2 block of the framebuffer would be even.
    int inked = 0, uneven = 0;
    auto red = [&](int x, int y) {
        return image.rgba[(static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.width) +
                           static_cast<size_t>(x)) *
                          4];
    };
    for (int y = 350; y < 420; y += 2) {
        for (int x = 190; x < 340; x += 2) {
            const int a = red(x, y), b = red(x + 1, y), c = red(x, y + 1), d = red(x + 1, y + 1);
            if (std::max({a, b, c, d}) <= kBackground.r) continue;
            ++inked;
            if (a != b || a != c || a != d) ++uneven;
        }
    }
    EXPECT_GT(inked, 100);
    EXPECT_GT(uneven * 4, inked) << uneven << " of " << inked << " blocks uneven";
}

// The real renderer's pictures, read back from the window: shapes in their
// colours and places, blending, the perspective view and the batching.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/real/render_stats.h"
#include "support/real_window.h"

using realtest::drawFrame;
using realtest::near;

namespace {
const Color kBackground(10, 20, 30);
const Color kRed(230, 20, 20);
const Color kGreen(20, 220, 40);

// Rows of column x between y0 and y1 (inclusive) in the colour.
int rowsInColour(const kit::real::FrameImage& image, int x, int y0, int y1, Color color) {
    int rows = 0;
    for (int y = y0; y <= y1; ++y) rows += near(image.at(x, y), color) ? 1 : 0;
    return rows;
}
}  // namespace

TEST_F(RealWindow, FilledCircleAndLineShowInTheirColoursOverTheBackground) {
    kit::background(kBackground.r, kBackground.g, kBackground.b, 255, false);
    const auto image = drawFrame([] {
        kit::setColor(kRed);
        kit::drawCircle(200, 200, 50);
        kit::setColor(kGreen);
        kit::drawLine(400, 100, 700, 100);
    });
    EXPECT_TRUE(near(image.at(200, 200), kRed)) << "circle centre";
    EXPECT_TRUE(near(image.at(200, 155), kRed)) << "inside the top of the circle";
    EXPECT_TRUE(near(image.at(244, 200), kRed)) << "inside the right of the circle";
    EXPECT_TRUE(near(image.at(200, 255), kBackground)) << "just below the circle";
    EXPECT_TRUE(near(image.at(256, 200), kBackground)) << "just right of the circle";
    // A line one pixel wide: exactly one row of each column near y = 100.
    for (int x : {401, 550, 698}) EXPECT_EQ(rowsInColour(image, x, 97, 103, kGreen), 1) << "column " << x;
    EXPECT_EQ(rowsInColour(image, 720, 97, 103, kGreen), 0) << "past the line's end";
    for (auto [x, y] : {std::pair{5, 5}, {1018, 5}, {5, 762}, {1018, 762}, {800, 600}}) {
        EXPECT_TRUE(near(image.at(x, y), kBackground)) << x << ", " << y;
    }
}

TEST_F(RealWindow, ClearAndBackgroundSetTheFrameStart) {
    kit::background(0, 0, 0, 255, false);
    auto image = drawFrame([] {});
    EXPECT_TRUE(near(image.at(512, 384), Color(0, 0, 0)));
    // A background set with clearNow wipes what was drawn before it and
    // becomes the colour the next frame starts from.
    image = drawFrame([] {
        kit::setColor(kRed);
        kit::drawCircle(512, 384, 100);
        kit::background(80, 80, 120, 255, true);
    });
    EXPECT_TRUE(near(image.at(512, 384), Color(80, 80, 120)));
    image = drawFrame([] {});
    EXPECT_TRUE(near(image.at(100, 100), Color(80, 80, 120)));
}

TEST_F(RealWindow, TranslucentShapesBlendOverWhatIsBeneath) {
    kit::background(0, 0, 0, 255, false);
    const auto image = drawFrame([] {
        kit::setColor(255, 255, 255, 128);
        kit::drawCircle(200, 300, 60);
        kit::setColor(Color(255, 0, 0), 255);
        kit::drawCircle(500, 300, 60);
        kit::setColor(Color(0, 0, 255, 64));  // a quarter of blue over the red
        kit::drawCircle(500, 300, 30);
    });
    EXPECT_TRUE(near(image.at(200, 300), Color(128, 128, 128)));
    EXPECT_TRUE(near(image.at(500, 250), Color(255, 0, 0))) << "red alone";
    EXPECT_TRUE(near(image.at(500, 300), Color(191, 0, 64))) << "blue over red";
}

TEST_F(RealWindow, FillOffDrawsOnlyTheEdges) {
    kit::background(0, 0, 0, 255, false);
    const auto image = drawFrame([] {
        kit::noFill();
        kit::setColor(kGreen);
        kit::drawCircle(200, 200, 50);
        kit::drawBox(500, 200, 0, 100, 60, 0);
        kit::fill();
        kit::drawBox(800, 200, 0, 100, 60, 0);
    });
    EXPECT_TRUE(near(image.at(200, 200), Color(0, 0, 0))) << "ring centre stays empty";
    EXPECT_GE(rowsInColour(image, 200, 145, 155, kGreen), 1) << "ring's top edge";
    EXPECT_TRUE(near(image.at(500, 200), Color(0, 0, 0))) << "box outline centre stays empty";
    EXPECT_GE(rowsInColour(image, 500, 165, 175, kGreen), 1) << "box outline's top edge";
    EXPECT_TRUE(near(image.at(800, 200), kGreen)) << "filled box";
}

TEST_F(RealWindow, LineWidthWidensAcrossTheMajorAxis) {
    kit::background(0, 0, 0, 255, false);
    const auto image = drawFrame([] {
        kit::setColor(kRed);
        kit::setLineWidth(5);
        kit::drawLine(100, 400, 400, 400);  // x-major: five rows per column
        kit::drawLine(600, 300, 620, 500);  // y-major: five columns per row
    });
    EXPECT_EQ(rowsInColour(image, 250, 390, 410, kRed), 5);
    int columns = 0;
    for (int x = 595; x <= 625; ++x) columns += near(image.at(x, 400), kRed) ? 1 : 0;
    EXPECT_EQ(columns, 5);
}

TEST_F(RealWindow, PlaneZeroShowsOneToOneAndNearerShapesShowLarger) {
    kit::background(0, 0, 0, 255, false);
    const auto image = drawFrame([] {
        kit::setColor(kGreen);
        kit::drawCircle(300, 384, 0, 50);
        kit::drawCircle(700, 384, 100, 50);  // 100 pixels toward the viewer
    });
    EXPECT_TRUE(near(image.at(300 + 47, 384), kGreen));
    EXPECT_TRUE(near(image.at(300 + 53, 384), Color(0, 0, 0)));
    // Seen from (768 / 2) / tan(30°) = 665 pixels, a radius 100 pixels nearer
    // shows 665 / 565 times larger: about 58.8, and its centre moves outward.
    const float scale = 665.1f / 565.1f;
    const int centre = 512 + static_cast<int>((700 - 512) * scale);
    EXPECT_TRUE(near(image.at(centre + 55, 384), kGreen));
    EXPECT_TRUE(near(image.at(centre + 62, 384), Color(0, 0, 0)));
}

TEST_F(RealWindow, GradientRunsFromTheCentreToTheCorners) {
    kit::background(0, 0, 0, 255, false);
    const auto image = drawFrame([] { kit::drawCircularGradient(Color(255, 255, 255), Color(0, 0, 255)); });
    EXPECT_TRUE(near(image.at(512, 384), Color(255, 255, 255), 4));
    for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}}) {
        EXPECT_TRUE(near(image.at(x, y), Color(0, 0, 255), 6)) << x << ", " << y;
    }
    const Color midway = image.at(512 + 256, 384 + 192);  // half way to a corner
    EXPECT_NEAR(midway.r, 128, 12);
    EXPECT_EQ(midway.b, 255);
}

TEST_F(RealWindow, SphereShowsFilledOrAsAWireGlobe) {
    kit::background(0, 0, 0, 255, false);
    const auto image = drawFrame([] {
        kit::setColor(kRed);
        kit::setSphereResolution(4);
        kit::drawSphere(250, 384, 0, 80);
        kit::noFill();
        kit::drawSphere(700, 384, 0, 80);
    });
    EXPECT_TRUE(near(image.at(250, 360), kRed));
    EXPECT_TRUE(near(image.at(250, 300), Color(0, 0, 0))) << "a pole's tip is a point";
    // The wire globe: its equator crosses the centre, the space between the
    // lines stays dark.
    EXPECT_GE(rowsInColour(image, 700 - 40, 380, 388, kRed), 1) << "equator";
    EXPECT_TRUE(near(image.at(700 - 20, 384 - 40), Color(0, 0, 0)));
}

// Many translucent overlapping shapes: the same picture whether sent in runs
// or one call each, and far fewer draw calls in runs.
TEST_F(RealWindow, BatchingKeepsThePictureAndSendsOneCallPerRun) {
    kit::background(30, 30, 30, 255, false);
    auto scene = [] {
        for (int i = 0; i < 100; ++i) {
            const float x = 100 + static_cast<float>((i * 37) % 800);
            const float y = 100 + static_cast<float>((i * 53) % 560);
            kit::setColor((i * 40) % 256, (i * 90) % 256, (i * 150) % 256, 120);
            kit::fill();
            kit::drawCircle(x, y, 30);
            kit::noFill();
            kit::setLineWidth(static_cast<float>(1 + i % 3));
            kit::drawCircle(x, y, 34);
            kit::drawLine(x, y, x + 60, y + 20);
        }
    };
    const auto batched = drawFrame(scene);
    const auto batchedStats = kit::real::frameStats();
    kit::real::setOneCallPerPrimitive(true);
    const auto unbatched = drawFrame(scene);
    const auto unbatchedStats = kit::real::frameStats();

    EXPECT_EQ(batchedStats.primitives, 300);
    EXPECT_EQ(batchedStats.drawCalls, 1);
    EXPECT_EQ(unbatchedStats.primitives, 300);
    EXPECT_EQ(unbatchedStats.drawCalls, 300);
    ASSERT_EQ(batched.rgba.size(), unbatched.rgba.size());
    EXPECT_TRUE(batched.rgba == unbatched.rgba) << "the pictures differ";
}

TEST_F(RealWindow, TextStartsANewRunOnlyWhenTheTextureChanges) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("spartan.ttf", 20));
    kit::background(0, 0, 0, 255, false);
    drawFrame([&] {
        kit::drawCircle(100, 100, 10);            // run 1: untextured shapes join
        kit::drawBitmapString("star", 100, 130);  //   the bitmap font's run
        kit::drawCircle(100, 160, 10);
        kit::drawLine(0, 0, 50, 50);
        font.drawString("feed", 200, 200);  // run 2: the TrueType font
        kit::drawCircle(300, 300, 10);
        kit::clear(0, 0, 0);            // a clear sends what waits
        kit::drawCircle(300, 300, 10);  // run 3
    });
    const auto stats = kit::real::frameStats();
    EXPECT_EQ(stats.primitives, 7);
    EXPECT_EQ(stats.drawCalls, 3);
}

TEST_F(RealWindow, ShapesAcrossTheWindowEdgeAreCutNotLost) {
    kit::background(0, 0, 0, 255, false);
    const auto image = drawFrame([] {
        kit::setColor(kRed);
        kit::drawCircle(0, 0, 100);  // a quarter shows in the corner
        kit::setColor(kGreen);
        kit::drawLine(-500, 400, 300, 400);  // from far outside into the window
        kit::setColor(0, 0, 255);
        kit::drawCircle(1024 + 500, 300, 40);  // wholly outside: nothing
    });
    EXPECT_TRUE(near(image.at(5, 5), kRed));
    EXPECT_TRUE(near(image.at(95, 3), kRed));
    EXPECT_TRUE(near(image.at(3, 95), kRed));
    EXPECT_TRUE(near(image.at(80, 80), Color(0, 0, 0)));
    EXPECT_EQ(rowsInColour(image, 0, 397, 403, kGreen), 1);
    EXPECT_EQ(rowsInColour(image, 299, 397, 403, kGreen), 1);
    EXPECT_EQ(rowsInColour(image, 310, 397, 403, kGreen), 0);
    const auto stats = kit::real::frameStats();
    EXPECT_EQ(stats.primitives, 3);
    EXPECT_LT(stats.vertices, 20 * 3 + 6) << "the outside circle sends nothing";
}

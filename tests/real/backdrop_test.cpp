// The backdrop: the cleared window with the gradient over it is kept after
// the first frame that draws it and put back whole on the next, pixel for
// pixel the same, and drawn anew whenever it would show something else.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/real/render_stats.h"
#include "support/real_window.h"

using realtest::drawFrame;
using realtest::near;

namespace {
const Color kInner(255, 255, 255, 80);
const Color kOuter(0, 0, 0, 80);

void gradientAndDisc() {
    kit::drawCircularGradient(kInner, kOuter);
    kit::setColor(200, 40, 40, 160);
    kit::drawCircle(300, 300, 40);
}
}  // namespace

TEST_F(RealWindow, AKeptBackdropIsPutBackWithEveryPixelTheSame) {
    kit::background(20, 60, 100, 255, false);
    const auto drawn = drawFrame(gradientAndDisc);
    const auto drawnStats = kit::real::frameStats();
    const auto putBack = drawFrame(gradientAndDisc);
    const auto putBackStats = kit::real::frameStats();
    EXPECT_LT(putBackStats.vertices, drawnStats.vertices) << "the second frame sends no gradient";
    ASSERT_EQ(drawn.rgba.size(), putBack.rgba.size());
    EXPECT_TRUE(drawn.rgba == putBack.rgba) << "the pictures differ";
}

TEST_F(RealWindow, ABackdropIsDrawnAnewForAnotherBackgroundOrGradient) {
    kit::background(20, 60, 100, 255, false);
    drawFrame(gradientAndDisc);
    drawFrame(gradientAndDisc);
    // The corners show the background through the outer colour at opacity 80.
    kit::background(200, 100, 0, 255, false);
    auto image = drawFrame(gradientAndDisc);
    EXPECT_TRUE(near(image.at(1, 1), Color(137, 69, 0), 4)) << "a new background";
    image = drawFrame([] { kit::drawCircularGradient(kInner, Color(0, 0, 255, 80)); });
    EXPECT_TRUE(near(image.at(1, 1), Color(137, 69, 80), 4)) << "a new outer colour";
    // Cleared mid-frame to another colour: that colour is the backdrop's.
    image = drawFrame([] {
        kit::background(0, 0, 0, 255, true);
        kit::drawCircularGradient(kInner, Color(0, 0, 255, 80));
    });
    EXPECT_TRUE(near(image.at(1, 1), Color(0, 0, 80), 4)) << "cleared mid-frame";
    kit::background(200, 100, 0, 255, false);
}

TEST_F(RealWindow, AGradientOverShapesDrawnBeforeItBlendsOverThem) {
    kit::background(20, 60, 100, 255, false);
    drawFrame(gradientAndDisc);
    drawFrame(gradientAndDisc);
    const auto image = drawFrame([] {
        kit::setColor(255, 0, 0, 255);
        kit::drawCircle(100, 100, 30);
        kit::drawCircularGradient(kInner, kOuter);
    });
    // Red under the gradient's translucent layer: clearly red, yet not the
    // pure red of a disc drawn over a backdrop put back beneath it.
    const Color disc = image.at(100, 100);
    EXPECT_GT(disc.r, 150) << int(disc.r) << " " << int(disc.g) << " " << int(disc.b);
    EXPECT_LT(disc.r, 230) << "the gradient lies over the disc";
    EXPECT_GT(disc.g, 5) << "the gradient lies over the disc";
    EXPECT_LT(disc.b, 60);
}

/*
 * Covers the life of one mote: scatter gives it a random place, depth, size, colour and opacity,
 * drift moves it with the camera shift and wraps it round the window, and draw and drawWarp paint
 * it. The random tests rely on seeding, since both the number and the order of the draws decide
 * what later draws return. The drawing tests read back the calls recorded by the headless kit,
 * which is reset first so that its records and window size are known.
 */
#include "game/mote.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/headless.h"
#include "support/draw_counter.h"

using kit::headless::DrawKind;

TEST(Mote, ScatterDrawsEightTimesAndStaysInItsRanges) {
    kit::headless::reset(1024, 768);
    kit::srand(2024);
    for (int i = 0; i < 2000; ++i) {
        Mote mote;
        // Built after the mote, so that only the draws made by scatter are counted.
        const DrawCounter draws;
        mote.scatter();
        ASSERT_EQ(draws.count(), 8u);
        // The position is cut to a whole pixel, so casting it to int and back changes nothing.
        EXPECT_EQ(mote.pos.x, static_cast<float>(static_cast<int>(mote.pos.x)));
        // The range reaches a quarter of the window beyond each side: 1024 / 4 = 256, giving -256
        // to 1280, and likewise 768 / 4 = 192 vertically.
        EXPECT_GE(mote.pos.x, -256.0f);
        EXPECT_LT(mote.pos.x, 1280.0f);
        EXPECT_GE(mote.pos.y, -192.0f);
        EXPECT_LT(mote.pos.y, 960.0f);
        EXPECT_EQ(mote.pos.z, 0.0f);
        EXPECT_GE(mote.depth, 0.2f);
        EXPECT_LT(mote.depth, 0.9f);
        EXPECT_GE(mote.radius, 0.1f);
        EXPECT_LT(mote.radius, 2.0f);
        for (int channel : {mote.color.r, mote.color.g, mote.color.b}) {
            EXPECT_GE(channel, 100);
            // Values are drawn between 100 and 255 and cut to whole numbers, so 254 is the
            // highest.
            EXPECT_LE(channel, 254);
        }
        // The colour itself stays opaque; the mote's opacity is kept apart in alpha.
        EXPECT_EQ(mote.color.a, 255);
        EXPECT_GE(mote.alpha, 120);
        EXPECT_LE(mote.alpha, 254);
    }
}

TEST(Mote, ScatterTakesBlueThenGreenThenRed) {
    kit::headless::reset(1024, 768);
    kit::srand(77);
    std::vector<float> draws;
    // One call uses up one draw whatever its range, so the fifth value here comes from the same
    // draw as the fifth in scatter. Reordering the draws there would change the colours that a
    // seed gives.
    for (int i = 0; i < 8; ++i) draws.push_back(kit::random(100.0f, 255.0f));
    kit::srand(77);
    Mote mote;
    mote.scatter();
    // Draws 0..3 are x, y, depth and radius on other ranges; the colour is 4..6.
    EXPECT_EQ(mote.color.b, static_cast<int>(draws[4]));
    EXPECT_EQ(mote.color.g, static_cast<int>(draws[5]));
    EXPECT_EQ(mote.color.r, static_cast<int>(draws[6]));
}

TEST(Mote, DriftFollowsItsShareOfTheShift) {
    kit::headless::reset(1024, 768);
    Mote mote;
    mote.pos = {300, 200, 0};
    mote.depth = 0.5f;
    mote.drift(-4, 2);
    // Half of the shift: 300 - 2 and 200 + 1.
    EXPECT_EQ(mote.pos, (Vec3{298, 201, 0}));
}

TEST(Mote, WrapsOnlyStrictlyPastTheMargin) {
    kit::headless::reset(1024, 768);
    struct Case {
        float x, y, dx, dy;
        float wantX, wantY;
    };
    // A mote that wraps is set exactly on the opposite margin, and the overshoot is lost: -100.5
    // becomes 1124, not 1123.5. Since the margin itself does not count as past, it is not thrown
    // straight back on the next tick.
    const Case cases[] = {
        {-100, 300, -0.5f, 0, 1124, 300},  // to -100.5: jumps right
        {1124, 300, 0.5f, 0, -100, 300},   // half a pixel past 1124: jumps left
        {-99, 300, -1, 0, -100, 300},      // exactly on -100 stays
        {1123, 300, 1, 0, 1124, 300},      // exactly on W + 100 stays
        {300, -100, 0, -0.5f, 300, 868},   // the same vertically with H = 768
        {300, 868, 0, 0.5f, 300, -100},   {300, -99, 0, -1, 300, -100},
        {300, 867, 0, 1, 300, 868},       {-100, -100, -1, -1, 1124, 868},  // both axes at once
    };
    for (const Case& c : cases) {
        Mote mote;
        mote.pos = {c.x, c.y, 0};
        // Full depth makes the mote move by the whole shift, so the cases can be read without
        // scaling.
        mote.depth = 1.0f;
        mote.drift(c.dx, c.dy);
        EXPECT_EQ(mote.pos.x, c.wantX) << "from " << c.x << ", " << c.y;
        EXPECT_EQ(mote.pos.y, c.wantY) << "from " << c.x << ", " << c.y;
    }
}

TEST(Mote, DrawIsAFilledDiscAtItsOwnOpacity) {
    kit::headless::reset(1024, 768);
    // Filling is switched off first, so the disc comes out filled only if draw turns it on itself.
    kit::noFill();
    Mote mote;
    mote.pos = {10, 20, 0};
    mote.radius = 1.5f;
    mote.color = Color{110, 120, 130, 255};
    mote.alpha = 140;
    mote.draw();
    const auto& calls = kit::headless::drawCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, DrawKind::Circle);
    EXPECT_TRUE(calls[0].filled);
    // The 140 comes from the mote's alpha and replaces the 255 stored in the colour.
    EXPECT_EQ(calls[0].color, (Color{110, 120, 130, 140}));
    EXPECT_EQ(calls[0].x, 10.0f);
    EXPECT_EQ(calls[0].y, 20.0f);
    EXPECT_EQ(calls[0].radius, 1.5f);
}

TEST(Mote, WarpStreaksTowardTheCentreByWhereTheMoteLies) {
    struct Case {
        float x;
        bool left, right;
    };
    // w = 100 and the centre line at x = 512.
    const Case cases[] = {
        {512, true, true},                       // on the centre line: both
        {611, true, true},                       // within w: both
        {200, true, false},                      // far left: only toward the left end
        {612, false, true},                      // x - w = 512 is not below the centre
        {900, false, true}, {412, true, false},  // x + w = 512 is not above the centre
    };
    for (const Case& c : cases) {
        kit::headless::reset(1024, 768);
        // A width other than 1, so the check below shows that drawWarp sets its own.
        kit::setLineWidth(3.0f);
        Mote mote;
        mote.pos = {c.x, 50, 0};
        mote.radius = 2.0f;
        mote.color = Color{101, 102, 103, 255};
        mote.drawWarp(100);
        const auto& calls = kit::headless::drawCalls();
        std::vector<float> ends;
        for (const auto& call : calls) {
            if (call.kind != DrawKind::Line) continue;
            EXPECT_EQ(call.x, c.x);
            EXPECT_EQ(call.y, 50.0f);
            EXPECT_EQ(call.y2, 384.0f);
            EXPECT_EQ(call.lineWidth, 1.0f);
            EXPECT_EQ(call.color, (Color{101, 102, 103, 100}));
            ends.push_back(call.x2);
        }
        std::vector<float> want;
        // The streaks end at the centre minus and plus w, 412 and 612. Comparing whole vectors
        // also fixes their order, left before right.
        if (c.left) want.push_back(412.0f);
        if (c.right) want.push_back(612.0f);
        EXPECT_EQ(ends, want) << "mote at x " << c.x;
        // Stops the test here if nothing was drawn, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(calls.empty());
        // The disc comes last and so lies over the streaks.
        EXPECT_EQ(calls.back().kind, DrawKind::Circle);
        EXPECT_EQ(calls.back().radius, 12.0f);
        EXPECT_EQ(calls.back().color, (Color{101, 102, 103, 100}));
    }
}

/*
 * Checks a Body's starting values, that copies keep separate strings, removal from a vector, and
 * the edge of the visible area. The first three work on plain values, while the last also depends
 * on the window size held by kit::headless, which it sets first and resets at the end.
 */
#include "world/body.h"

#include <gtest/gtest.h>

#include "kit/headless.h"

TEST(Body, DefaultsAreTheRecordsOwn) {
    const Body body;
    EXPECT_EQ(body.pos, (Vec3{2000, 400, 0}));
    EXPECT_EQ(body.life, 1);
    EXPECT_EQ(body.birthTimer, -1);
    EXPECT_EQ(body.birthPeriod, 100);
    EXPECT_EQ(body.color, (Color{255, 100, 100, 255}));
    EXPECT_EQ(body.moveMode, 1);
    EXPECT_EQ(body.alpha, 230);
    EXPECT_EQ(body.fade, 100);
    EXPECT_EQ(body.spawnRange, 3000);
    EXPECT_EQ(body.pulsePeriod, 500);
    EXPECT_FLOAT_EQ(body.maxSpeed, 2.0f);
    EXPECT_FLOAT_EQ(body.friction, 0.9f);
    EXPECT_FLOAT_EQ(body.savedBirthPeriod, 50.0f);
    EXPECT_FLOAT_EQ(body.spare10, -10000.0f);
    EXPECT_TRUE(body.canBirth);
    EXPECT_TRUE(body.spareFlag2);
    EXPECT_EQ(body.name, " ");
    EXPECT_EQ(body.nameGen.lastRoll, 1);
    EXPECT_EQ(body.nameGen.buffer, " ");
}

TEST(Body, CopyOwnsItsStrings) {
    Body first;
    first.name = "Vega";
    first.nameGen.buffer = "Veg";
    Body copy = first;
    copy.name = "Altair";
    copy.nameGen.buffer = "Alt";
    EXPECT_EQ(first.name, "Vega");
    EXPECT_EQ(first.nameGen.buffer, "Veg");
}

// Positions and seeds differ after the first removal: position 4 then holds seed 5, so removing it
// must leave seed 4 at the back.
TEST(Body, RemovalByPositionKeepsTheOrderOfTheRest) {
    std::vector<Body> bodies(6);
    for (int i = 0; i < 6; ++i) bodies[i].seed = i;
    removeBody(bodies, 3);
    ASSERT_EQ(bodies.size(), 5u);
    const int expected[] = {0, 1, 2, 4, 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bodies[i].seed, expected[i]);
    removeBody(bodies, 4);
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies.back().seed, 4);
}

// With radius 10 the margin is 50 on every side, so x must lie strictly between -50 and 1074 and y
// between -50 and 818.
TEST(Body, OnScreenMarginIsFiveRadiiStrict) {
    kit::headless::reset(1024, 768);
    struct Case {
        float x, y;
        bool onScreen;
    };
    const Case cases[] = {
        {-49.9f, 300, true}, {-50, 300, false}, {1073.9f, 300, true}, {1074, 300, false},
        {500, -49.9f, true}, {500, -50, false}, {500, 817.9f, true},  {500, 818, false},
    };
    Body body;
    body.radius = 10;
    for (const Case& c : cases) {
        body.pos = {c.x, c.y, 0};
        EXPECT_EQ(body.isOnScreen(), c.onScreen) << c.x << ", " << c.y;
    }
    // The window size is read afresh: a smaller window moves the far edge.
    kit::headless::setWindowSize(800, 600);
    // 900 was inside the old limit of 1074 but is beyond the new one, 800 + 50 = 850.
    body.pos = {900, 300, 0};
    EXPECT_FALSE(body.isOnScreen());
    kit::headless::reset();
}

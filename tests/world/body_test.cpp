#include <gtest/gtest.h>

#include "kit/headless.h"
#include "world/body.h"

TEST(Body, OnScreenMarginIsFiveRadiiStrict) {
    kit::headless::reset(1024, 768);
    Body body;
    body.radius = 10;
    body.pos = {-49.9f, 300, 0};
    EXPECT_TRUE(body.isOnScreen());
    body.pos.x = -50;
    EXPECT_FALSE(body.isOnScreen());
}

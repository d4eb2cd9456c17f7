/*
 * These tests call steer(), move() and tickTimers() directly on single Bodies, so each step of a
 * tick is seen apart from the rest. steer() sets vel from a pointer or from a leader's position
 * plus an offset; move() limits vel, adds it to pos, then damps it and handles bounds, death and
 * fade; tickTimers() runs life, birth and pulse and derives the radius. The bounds come from the
 * window width, so the fixture gives every test the same headless window. Where move() may draw
 * random numbers, the draws themselves are counted, since an extra one would shift every later
 * result of the shared sequence.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/headless.h"
#include "kit/kit.h"
#include "support/draw_counter.h"
#include "world/body.h"

namespace {

float lengthOf(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A Body that move() leaves to its own velocity: not a creature, no friction.
Body drifter(Vec3 vel, float maxSpeed) {
    Body body;
    body.pos = {500, 400, 0};
    body.vel = vel;
    body.maxSpeed = maxSpeed;
    // steer() leaves this mode's vel alone and move() applies no friction to it, so only the speed
    // limit and the snap to zero come between the given velocity and the position.
    body.moveMode = kMoveDrift;
    return body;
}

// The window size outlives a Body, so both ends reset it; a size set inside one test does not
// reach the next.
class Motion : public ::testing::Test {
protected:
    void SetUp() override { kit::headless::reset(1024, 768); }
    void TearDown() override { kit::headless::reset(); }
};

}  // namespace

TEST_F(Motion, SeekSlowsInsideAHundredPixelsAndRestsOnThePointer) {
    struct Case {
        float distance;
        float speed;
    };
    // Under 100 pixels the speed is maxSpeed × distance / 100: 4 × 50 / 100 = 2 and 4 × 10 / 100 =
    // 0.4. From 100 on it is the full 4.
    const Case cases[] = {{50, 2}, {200, 4}, {100, 4}, {10, 0.4f}, {0, 0}};
    for (const Case& c : cases) {
        Body body;
        body.moveMode = kMoveSeek;
        body.maxSpeed = 4;
        body.pos = {300, 300, 0};
        // The pointer lies up and to the left, along a 3-4-5 diagonal.
        const Vec3 pointer{300 - c.distance * 0.6f, 300 - c.distance * 0.8f, 0};
        // At distance 50 the pointer is 30 left and 40 up, so vel is (-1.2, -1.6), of length 2.
        // The far-off second argument, the leader's position, must have no effect in seek mode.
        body.steer(pointer, Vec3{9999, 9999, 0});
        EXPECT_NEAR(lengthOf(body.vel), c.speed, 1e-4f) << c.distance;
        // At distance 0 there is no direction and the ratio below would divide by zero, so the
        // exact zero vector is checked instead.
        if (c.distance > 0) {
            EXPECT_LT(body.vel.x, 0) << c.distance;
            EXPECT_NEAR(body.vel.y / body.vel.x, 0.8f / 0.6f, 1e-3f) << c.distance;
        } else {
            EXPECT_EQ(body.vel, (Vec3{0, 0, 0}));
        }
    }
}

TEST_F(Motion, FollowEasesInOnlyForThePlayersSide) {
    struct Case {
        int team;
        float distance;
        float speed;
    };
    // At 10 pixels the player's side slows to 3 × 10 / 100 = 0.3, while team 12 keeps its full 3
    // right up to the target.
    const Case cases[] = {{12, 10, 3}, {kTeamPlayer, 10, 0.3f}, {kTeamPlayer, 150, 3}, {12, 150, 3}};
    for (const Case& c : cases) {
        Body body;
        body.moveMode = kMoveFollow;
        body.team = c.team;
        body.maxSpeed = 3;
        body.pos = {100, 100, 0};
        // The target is the leader's position plus this offset: 100 + 10 = 110 against a Body at
        // 100, hence a positive vel.x.
        body.followOffset = {c.distance, 0, 0};
        // The seek point must not matter in follow mode.
        body.steer(Vec3{-5000, -5000, 0}, Vec3{100, 100, 0});
        EXPECT_NEAR(body.vel.x, c.speed, 1e-4f) << c.team << " at " << c.distance;
        EXPECT_FLOAT_EQ(body.vel.y, 0) << c.team;
    }
}

// Around the easing's edge of 100 pixels, for both ways of chasing: just
// inside it the speed is maxSpeed × L / 100, from 100 on the full maxSpeed, for
// a few limits (a follower's is its leader's, scaled at recruiting).
TEST_F(Motion, SpeedAndEasingAtAndAroundTheHundredPixelEdge) {
    for (const float limit : {0.5f, 3.0f, 4.0f, 7.25f}) {
        for (const float distance : {99.0f, 99.9f, 100.0f, 100.5f, 101.0f, 250.0f}) {
            const float expected = distance < 100.0f ? limit * distance * 0.01f : limit;
            Body seeker;
            seeker.moveMode = kMoveSeek;
            seeker.maxSpeed = limit;
            seeker.pos = {300, 300, 0};
            seeker.steer(Vec3{300 + distance, 300, 0}, Vec3{0, 0, 0});
            // The tolerance is relative. At 99.9 pixels the eased speed is 0.1% under the limit, a
            // hundred times the tolerance, so easing that stopped too early would show.
            EXPECT_NEAR(seeker.vel.x, expected, expected * 1e-5f) << "seek " << limit << " at " << distance;

            // The cast gives both list elements the type int, without which the loop's list has no
            // single type to deduce.
            for (const int team : {static_cast<int>(kTeamPlayer), 12}) {
                Body follower;
                follower.moveMode = kMoveFollow;
                follower.team = team;
                follower.maxSpeed = limit;
                follower.pos = {300, 300, 0};
                // The target lies straight above the follower, so the whole speed must appear as a
                // negative vel.y and x must stay exactly 0.
                follower.followOffset = {0, -distance, 0};
                follower.steer(Vec3{0, 0, 0}, Vec3{300, 300, 0});
                const float speed = team == kTeamPlayer ? expected : limit;
                EXPECT_NEAR(follower.vel.y, -speed, speed * 1e-5f)
                    << "follow, team " << team << ", " << limit << " at " << distance;
                EXPECT_EQ(follower.vel.x, 0.0f);
            }
        }
    }
}

// The seek step near its end: the speed falls with the distance until a step
// along an axis is under 0.01 pixels, which move() drops, so the Body rests
// short of the pointer instead of creeping on; on the pointer it is still.
TEST_F(Motion, TheSeekStepsFloorLeavesTheBodyAtRest) {
    struct Case {
        float distance;
        float step;  // the x step move() takes
    };
    // maxSpeed 4: a step of 0.04 × distance.
    const Case cases[] = {{0.3f, 0.012f}, {0.26f, 0.0104f}, {0.24f, 0.0f}, {0.1f, 0.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        Body body;
        body.moveMode = kMoveSeek;
        body.maxSpeed = 4;
        body.friction = 1;
        body.pos = {200, 300, 0};
        body.steer(Vec3{200 + c.distance, 300, 0}, Vec3{0, 0, 0});
        // Without a guard, distance 0 would give 0 / 0 in the direction. The assertion stops here,
        // before move() could carry a NaN into the position.
        ASSERT_FALSE(std::isnan(body.vel.x)) << c.distance;
        body.move();
        // Floats near 200 lie about 1.5e-5 apart, so adding the step can round by up to 7.6e-6,
        // just inside this tolerance.
        EXPECT_NEAR(body.pos.x - 200, c.step, 1e-5f) << c.distance;
        EXPECT_EQ(body.pos.y, 300) << c.distance;
    }
}

TEST_F(Motion, FollowOnTheTargetComesToRest) {
    for (int team : {-1, 12}) {
        Body body;
        body.moveMode = kMoveFollow;
        body.team = team;
        body.maxSpeed = 3;
        body.pos = {100, 100, 0};
        // The old velocity must be overwritten, not kept, even for a team that follows without
        // easing: at distance 0 no direction exists to apply the full speed to.
        body.vel = {5, 5, 0};
        body.steer(Vec3{0, 0, 0}, Vec3{100, 100, 0});
        EXPECT_EQ(body.vel, (Vec3{0, 0, 0})) << team;
    }
}

TEST_F(Motion, DriftAndBounceModesAreNotSteered) {
    for (int mode : {1, 3}) {
        Body body;
        body.moveMode = mode;
        // In the seek and follow modes steer() replaces vel outright, so a surviving (1, 2) shows
        // that these modes were skipped.
        body.vel = {1, 2, 0};
        body.steer(Vec3{0, 0, 0}, Vec3{0, 0, 0});
        EXPECT_EQ(body.vel, (Vec3{1, 2, 0})) << mode;
    }
}

TEST_F(Motion, ClampThenSnapPerAxis) {
    struct Case {
        Vec3 vel;
        float maxSpeed;
        Vec3 after;  // velocity as added to the position
    };
    // With limit -2, raising to -maxSpeed first and lowering to maxSpeed last takes -5 to 2 and
    // then to -2. The opposite order would end at 2, so the order of the two clamps matters.
    const Case cases[] = {
        {{3, -5, 0}, -2, {-2, -2, 0}},  // a negative limit forces every component
        {{0, 0, 0}, -2, {-2, -2, 0}},
        {{3, -5, 7}, 2, {2, -2, 7}},               // z is never clamped
        {{0.005f, -0.01f, 0}, 2, {0, -0.01f, 0}},  // the snap is strict
        {{-0.0099f, 0.0099f, 0}, 2, {0, 0, 0}},
        {{1.5f, -1.5f, 0}, 2, {1.5f, -1.5f, 0}},
    };
    for (const Case& c : cases) {
        Body body = drifter(c.vel, c.maxSpeed);
        body.move();
        // Clamp and snap are written back to vel, not just used for the step, and a drifting Body
        // has no damping after it, so vel and the change in pos must agree exactly.
        EXPECT_EQ(body.vel, c.after) << c.vel.x << ", " << c.vel.y << " limit " << c.maxSpeed;
        EXPECT_EQ(body.pos, (Vec3{500 + c.after.x, 400 + c.after.y, c.after.z}));
    }
}

TEST_F(Motion, FrictionAndTheCraftsDampingFollowTheStep) {
    struct Case {
        int moveMode;
        bool isPlayer;
        float factor;
    };
    // Two factors multiply: friction, 0.5 here, in every listed mode but drift, and 0.8 for the
    // player's craft in both of its modes. A following craft thus gets 0.5 × 0.8 = 0.4.
    const Case cases[] = {{kMoveDrift, false, 1.0f},
                          {kMoveBounce, false, 0.5f},
                          {kMoveSeek, false, 0.5f},
                          {kMoveFollow, true, 0.4f},
                          {kMoveDrift, true, 0.8f}};
    for (const Case& c : cases) {
        Body body = drifter({1, -1, 0}, 5);
        body.moveMode = c.moveMode;
        body.isPlayer = c.isPlayer;
        body.friction = 0.5f;
        body.move();
        // The Body moves by the undamped velocity, then slows.
        EXPECT_EQ(body.pos, (Vec3{501, 399, 0}));
        EXPECT_FLOAT_EQ(body.vel.x, c.factor) << c.moveMode << " " << c.isPlayer;
        EXPECT_FLOAT_EQ(body.vel.y, -c.factor) << c.moveMode << " " << c.isPlayer;
    }
}

TEST_F(Motion, WorldBoundsWrapOnceAndKillOnXOnly) {
    struct Case {
        Vec3 pos;
        Vec3 after;
        bool dies;
    };
    // With a window 1024 wide the bound is 3072, vertically too.
    const Case cases[] = {
        {{-3100, 0, 0}, {-28, 0, 0}, false},       {{3100, 0, 0}, {28, 0, 0}, false},
        {{0, -3100, 0}, {0, -28, 0}, false},       {{0, 3500, 0}, {0, 428, 0}, false},
        {{3072, 0, 0}, {3072, 0, 0}, true},        {{-3072, 0, 0}, {-3072, 0, 0}, true},
        {{0, 3072, 0}, {0, 3072, 0}, false},   // only x is tested for death
        {{-7000, 0, 0}, {-3928, 0, 0}, true},  // one wrap is not enough
        {{3071.5f, 0, 0}, {3071.5f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // With no velocity, no speed limit and no creature team, nothing but the bounds can change
        // the position.
        Body body = drifter({0, 0, 0}, 0);
        body.pos = c.pos;
        body.fade = 10;
        body.move();
        EXPECT_EQ(body.pos, c.after) << c.pos.x << ", " << c.pos.y;
        EXPECT_EQ(body.dead, c.dies) << c.pos.x << ", " << c.pos.y;
        EXPECT_EQ(body.canBirth, !c.dies) << c.pos.x << ", " << c.pos.y;
        // A Body that dies on the bound loses its first step of fade in the same call, so the fade
        // must come after the death test.
        EXPECT_EQ(body.fade, c.dies ? 9 : 10) << c.pos.x << ", " << c.pos.y;
    }
}

TEST_F(Motion, BoundsFollowTheWindowWidth) {
    kit::headless::setWindowSize(800, 600);
    Body body = drifter({0, 0, 0}, 0);
    body.pos = {-2500, -2500, 0};
    body.move();
    // The bound is 3 × 800 = 2400 on both axes. Derived from the height, 600, it would be 1800 and
    // y would end at -700.
    EXPECT_EQ(body.pos, (Vec3{-100, -100, 0}));
    EXPECT_FALSE(body.dead);
}

TEST_F(Motion, ADeadBodyStopsMovingButStillFadesAndWraps) {
    Body body = drifter({3, 3, 0}, 5);
    body.dead = true;
    body.fade = 3;
    body.pos = {-3100, 10, 0};
    body.move();
    // x is only wrapped, -3100 + 3072, without the 3 of its velocity, and y stays at 10.
    EXPECT_EQ(body.pos, (Vec3{-28, 10, 0}));
    EXPECT_EQ(body.vel, (Vec3{3, 3, 0}));
    EXPECT_EQ(body.fade, 2);
}

TEST_F(Motion, ACreatureWithoutSpeedPicksSomeFromTwoDraws) {
    kit::srand(42);
    Body creature = drifter({0, 0, 0}, 0);
    creature.team = 14;
    DrawCounter draws;
    creature.move();
    EXPECT_EQ(draws.count(), 2u);
    EXPECT_NE(creature.maxSpeed, 0.0f);
    // A negative limit is a legal outcome, and the clamp then forces x and y to that value. The
    // fixed seed keeps the case repeatable.
    EXPECT_GE(creature.maxSpeed, -4.0f);
    EXPECT_LT(creature.maxSpeed, 4.0f);
    // Only a creature gets speed, and only for the parts that are exactly zero.
    for (int team : {-1, -2, -3, 0}) {
        Body other = drifter({0, 0, 0}, 0);
        other.team = team;
        DrawCounter none;
        other.move();
        // These teams must leave the random sequence untouched as well as stay put.
        EXPECT_EQ(none.count(), 0u) << team;
        EXPECT_EQ(other.pos, (Vec3{500, 400, 0})) << team;
    }
    // vel.y is 0 here, yet nothing is drawn: an x velocity and a limit are enough to count as
    // having speed.
    Body moving = drifter({1, 0, 0}, 2);
    moving.team = 11;
    DrawCounter noDraw;
    moving.move();
    EXPECT_EQ(noDraw.count(), 0u);
}

TEST_F(Motion, TimersCountLifeAndBirthAndDeriveTheRadius) {
    Body body;  // life 1: dies at its first bookkeeping
    // A size of at least 1 leaves the life counter as the only cause of death. The radii expected
    // in these tests, 11 for size 4 and 3 for size 0, both fit 2 × size + 3.
    body.size = 4;
    body.tickTimers();
    EXPECT_EQ(body.life, 0);
    EXPECT_TRUE(body.dead);
    EXPECT_FALSE(body.canBirth);
    EXPECT_EQ(body.radius, 11);

    Body endless;
    // A life of -1 is never counted down, so such a Body does not die of age.
    endless.life = -1;
    endless.size = 3;
    for (int i = 0; i < 1000; ++i) endless.tickTimers();
    EXPECT_EQ(endless.life, -1);
    EXPECT_FALSE(endless.dead);
}

TEST_F(Motion, BirthTimerRaisesReadyEveryPeriod) {
    struct Case {
        int32_t period;
        int32_t timer;
        std::vector<int> readyTicks;
    };
    // A timer of n first raises birthReady on tick n, counted from 0, and then once per period:
    // timer 2 with period 5 gives ticks 2 and 7. Period 0 means every tick, and a negative timer
    // never fires.
    const Case cases[] = {
        {3, 0, {0, 3, 6, 9}},
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {5, 2, {2, 7}},
        {5, -1, {}},
    };
    for (const Case& c : cases) {
        Body body;
        body.life = -1;
        body.size = 2;
        body.birthPeriod = c.period;
        body.birthTimer = c.timer;
        std::vector<int> ready;
        for (int tick = 0; tick < 10; ++tick) {
            body.tickTimers();
            if (body.birthReady) ready.push_back(tick);
            body.birthReady = false;  // the world tick's part
        }
        EXPECT_EQ(ready, c.readyTicks) << c.period << "/" << c.timer;
    }
}

TEST_F(Motion, SizeBelowOneKillsAndPulseWraps) {
    Body body;
    body.life = -1;
    // Size 0 kills despite the endless life, and the radius and pulse are still updated for the
    // dead Body.
    body.size = 0;
    body.pulsePeriod = 2;
    body.tickTimers();
    EXPECT_TRUE(body.dead);
    EXPECT_FALSE(body.canBirth);
    EXPECT_EQ(body.radius, 3);
    EXPECT_EQ(body.pulse, 1);
    body.tickTimers();
    EXPECT_EQ(body.pulse, 2);
    body.tickTimers();
    // The pulse reaches its period before it wraps, so a period of 2 makes a cycle of three ticks:
    // 1, 2, 0.
    EXPECT_EQ(body.pulse, 0);
}

/*
 * Checks when update runs its two kinds of tick and what one world tick does to a running game.
 * The timing tests set the headless clock by hand, call update, and count ticks through TickProbe
 * or read the next due times. The others call worldTickStep directly, so the clock plays no part,
 * and follow the restart countdown, the warp countdown and the pinned craft.
 */
#include <gtest/gtest.h>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "support/started_game.h"

namespace {
// What one update ran, read from counters that only the ticks move.
struct TickProbe {
    // Must come before the two counters: members are initialised in declaration order, and both
    // starting values are read through this reference. A probe therefore counts only from the
    // moment it is built.
    const ofApp& app;
    int32_t decay = app.meterDecayTicks;  // +1 per slow tick outside a moment
    int32_t grace = app.contactGrace;     // -1 per world tick while above 0
    int slowTicks() const { return app.meterDecayTicks - decay; }
    // The grace counts down, hence start minus current. It stops at 0, so a probe is good for no
    // more world ticks than the grace it started with.
    int worldTicks() const { return grace - app.contactGrace; }
};

void updateAt(ofApp& app, double ms) {
    kit::headless::setClock(ms);
    app.update();
}

// A dead craft in a world where nothing can touch it or scroll it.
void killCraft(ofApp& app) {
    app.bodies[0].size = 0;
    // The pointer lies on the craft, so it gains no velocity and the camera shift stays zero.
    app.mouseMoved(512, 384);
}

void deadWorldTick(ofApp& app) {
    // Refilled before each tick, so the grace cannot run out in a loop of hundreds of ticks.
    app.contactGrace = 1000;
    app.worldTickStep();
}
}  // namespace

TEST(FrameLoop, FirstFrameRunsASlowTickAtOnceAndTheWorldWaitsPastTenMs) {
    auto app = startGame(12);
    TickProbe probe{*app};
    updateAt(*app, 1);
    EXPECT_EQ(probe.slowTicks(), 1);
    EXPECT_EQ(probe.worldTicks(), 0);
    // Due again 20 ms after the time of this frame: 1 + 20 = 21.
    EXPECT_EQ(nextSlowTick, 21.0f);

    updateAt(*app, 10.9);  // the kit's clock counts whole milliseconds: 10 is not past 10
    EXPECT_EQ(probe.worldTicks(), 0);
    updateAt(*app, 11);
    EXPECT_EQ(probe.worldTicks(), 1);
    EXPECT_EQ(probe.slowTicks(), 1);
    EXPECT_EQ(nextWorldTick, 16.0f);
}

TEST(FrameLoop, ALongFrameRunsOneTickOfEachKindAndSchedulesFromNow) {
    auto app = startGame(13);
    updateAt(*app, 11);
    TickProbe probe{*app};
    // 989 ms have passed, room for well over a hundred world ticks of 5 ms, yet the missed ones
    // are dropped: the next is due at 1000 + 5.
    updateAt(*app, 1000);
    EXPECT_EQ(probe.slowTicks(), 1);
    EXPECT_EQ(probe.worldTicks(), 1);
    EXPECT_EQ(nextSlowTick, 1020.0f);
    EXPECT_EQ(nextWorldTick, 1005.0f);

    updateAt(*app, 1005);  // not past either clock yet
    EXPECT_EQ(probe.slowTicks(), 1);
    EXPECT_EQ(probe.worldTicks(), 1);
    updateAt(*app, 1006);
    EXPECT_EQ(probe.worldTicks(), 2);
}

TEST(FrameLoop, AMomentSlowsTheWorldClock) {
    auto app = startGame(14);
    updateAt(*app, 11);
    // The interval is read when a tick is scheduled, so the next one falls at 100 + 20.
    worldTickInterval = 20.0f;
    updateAt(*app, 100);
    EXPECT_EQ(nextWorldTick, 120.0f);
}

TEST(FrameLoop, RestartsOnTheThreeHundredAndFirstDeadTick) {
    auto app = startGame(15);
    const int32_t firstSeed = galaxySeed;
    killCraft(*app);
    for (int tick = 1; tick <= 300; ++tick) {
        deadWorldTick(*app);
        ASSERT_EQ(app->bodies[0].size, 0) << "restarted early, on tick " << tick;
        ASSERT_EQ(restartCountdown, 300 - tick);
    }
    EXPECT_EQ(galaxySeed, firstSeed);

    // The value 1000 makes the check below telling: 99 can only come from the new game's own
    // grace, not from this one counted down.
    app->contactGrace = 1000;
    app->worldTickStep();
    EXPECT_NE(galaxySeed, firstSeed);
    EXPECT_EQ(app->bodies[0].size, 20);
    EXPECT_EQ(restartCountdown, 300);
    // The tick went on with the fresh game: its grace and warp each counted once.
    EXPECT_EQ(app->contactGrace, 99);
    EXPECT_EQ(app->warpCountdown, 119);
}

TEST(FrameLoop, SpaceBarLeavesTheCountdownPartlySpent) {
    auto app = startGame(16);
    killCraft(*app);
    for (int tick = 0; tick < 50; ++tick) deadWorldTick(*app);
    EXPECT_EQ(restartCountdown, 250);
    app->keyReleased(' ');
    EXPECT_EQ(app->bodies[0].size, 20);
    // A restart by key does not refill the countdown, while one by countdown leaves it at 300.
    EXPECT_EQ(restartCountdown, 250);

    // The next death restarts after fewer than 300 ticks.
    const int32_t seed = galaxySeed;
    killCraft(*app);
    for (int tick = 0; tick < 250; ++tick) deadWorldTick(*app);
    EXPECT_EQ(galaxySeed, seed);
    EXPECT_EQ(app->bodies[0].size, 0);
    // The countdown already stands at 0, and it is the tick that finds it there that restarts.
    deadWorldTick(*app);
    EXPECT_NE(galaxySeed, seed);
    EXPECT_EQ(app->bodies[0].size, 20);
}

TEST(FrameLoop, WarpScattersTheMotesOnceAsItPassesFromTwoToOne) {
    auto app = startGame(17);
    app->warpCountdown = 3;
    app->mouseMoved(512, 384);
    app->worldTickStep();  // 3 -> 2
    EXPECT_EQ(app->warpCountdown, 2);
    const Vec3 drifted = app->motes[5].pos;
    app->worldTickStep();  // 2 -> 1: scattered
    EXPECT_EQ(app->warpCountdown, 1);
    EXPECT_NE(app->motes[5].pos, drifted);
    const Vec3 scattered = app->motes[5].pos;
    app->worldTickStep();  // 1 -> 0: nothing more
    EXPECT_EQ(app->warpCountdown, 0);
    // Leaves room for ordinary drift, whereas another scatter would draw x anew across more than
    // the window's width.
    EXPECT_NEAR(app->motes[5].pos.x, scattered.x, 5.0f);
}

TEST(FrameLoop, TheCraftIsPinnedToTheCentreAfterEveryWorldTick) {
    auto app = startGame(18);
    app->mouseMoved(900, 100);
    for (int tick = 0; tick < 20; ++tick) {
        app->worldTickStep();
        EXPECT_EQ(app->bodies[0].pos, (Vec3{512, 384, 0}));
    }
    // Only the position is reset by the pin. The velocity toward the pointer, up and so negative
    // in y, survives and keeps scrolling the world.
    EXPECT_LT(app->bodies[0].vel.y, 0.0f);
}

#include <gtest/gtest.h>

#include <algorithm>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "support/started_game.h"

using kit::headless::DrawKind;

TEST(NewGame, CraftIsSetUpAtTheCentre) {
    for (unsigned seed : {1u, 2u, 3u, 99u, 123456u}) {
        auto app = startGame(seed);
        const Body& craft = app->bodies[0];
        EXPECT_EQ(craft.size, 20);
        EXPECT_EQ(craft.life, -1);
        EXPECT_EQ(craft.team, kTeamPlayer);
        EXPECT_TRUE(craft.isPlayer);
        EXPECT_EQ(craft.moveMode, kMoveSeek);
        EXPECT_EQ(craft.color, (Color{242, 233, 123, 255}));
        EXPECT_EQ(craft.damage, 4);
        EXPECT_EQ(craft.alpha, 255);
        EXPECT_EQ(craft.shotTimer, -1.0f);
        EXPECT_EQ(craft.shotLife, 120.0f);
        EXPECT_FLOAT_EQ(craft.shotSpeed, 2.1f);
        EXPECT_GE(craft.birthPeriod, 20);
        EXPECT_LE(craft.birthPeriod, 49);
        // The new game's one world step has moved it a little; it heads for (100, 100).
        EXPECT_NEAR(craft.pos.x, 512.0f, 10.0f);
        EXPECT_NEAR(craft.pos.y, 384.0f, 10.0f);
        EXPECT_LT(craft.vel.x, 0.0f);
        EXPECT_LT(craft.vel.y, 0.0f);
    }
}

TEST(NewGame, SetupPlayerSetsTheCraftsFieldsAndOnlyThose) {
    auto app = startGame(8);
    kit::srand(4242);
    app->bodies.assign(1, Body{});
    app->bodies[0].generate(kKindStar, 0.0f);
    const Body star = app->bodies[0];
    app->playerColor = Color{1, 2, 3, 4};
    app->setupPlayer();
    const Body& craft = app->bodies[0];
    EXPECT_EQ(craft.pos, (Vec3{512, 384, 0}));
    EXPECT_EQ(craft.radius, 40);
    EXPECT_EQ(craft.maxSpeed, 4.0f);
    EXPECT_EQ(craft.fireMode, 0.0f);
    EXPECT_EQ(craft.shotSize, 1.0f);
    EXPECT_EQ(craft.color, (Color{1, 2, 3, 4}));
    EXPECT_EQ(craft.birthTimer, craft.birthPeriod);
    EXPECT_TRUE(craft.canBirth);
    // What the star generation gave and the set-up does not name stays.
    EXPECT_EQ(craft.name, star.name);
    EXPECT_EQ(craft.seed, star.seed);
    EXPECT_EQ(craft.areaLevel, star.areaLevel);
    EXPECT_EQ(craft.vel, star.vel);
    EXPECT_EQ(craft.friction, star.friction);
}

TEST(NewGame, SetsItsValuesAndTheGalaxyAround) {
    auto app = startGame(21);
    EXPECT_EQ(pointerX, 100);
    EXPECT_EQ(pointerY, 100);
    EXPECT_EQ(maxBodies, 200);
    EXPECT_EQ(mainVolume, 1.0f);
    EXPECT_EQ(drumVolume, 0.1f);
    EXPECT_TRUE(inGalaxy);
    EXPECT_EQ(app->momentMeter, 0);
    EXPECT_EQ(app->momentThreshold, 30);
    EXPECT_EQ(app->warpTicks, 120);
    EXPECT_EQ(app->warpCountdown, 120);
    EXPECT_EQ(app->contactGraceTicks, 100);
    EXPECT_EQ(app->contactGrace, 100);
    EXPECT_EQ(app->gradientOuter, (Color{0, 0, 0, 80}));
    EXPECT_EQ(app->gradientInner, (Color{255, 255, 255, 80}));
    EXPECT_EQ(app->motes.size(), 100u);
    EXPECT_GE(galaxySeed, 0);
    EXPECT_LT(galaxySeed, 9999999);
    EXPECT_EQ(app->lastAreaSeed, -1);
    EXPECT_EQ(app->quoteFont.getSize(), 30);  // trunc(768 * 0.04)
    for (size_t i = 1; i < app->bodies.size(); ++i) {
        if (app->bodies[i].companion) continue;
        EXPECT_EQ(app->bodies[i].team, kTeamStar) << i;
    }
    EXPECT_EQ(app->exploredStars.size(), app->bodies.size());
    EXPECT_EQ(std::count(app->exploredStars.begin(), app->exploredStars.end(), true), 0);
}

TEST(NewGame, ClearsToTheNightThenTheGalaxySky) {
    kit::headless::reset(1024, 768);
    resetProcessState();
    kit::srand(3);
    ofApp app;
    kit::headless::clearRecords();
    app.newGame();
    std::vector<Color> clears;
    for (const auto& call : kit::headless::drawCalls()) {
        if (call.kind == DrawKind::Clear) clears.push_back(call.color);
    }
    ASSERT_GE(clears.size(), 2u);
    // The last two clears are the new game's own, after the galaxy's entry.
    EXPECT_EQ(clears[clears.size() - 2], (Color{30, 30, 45, 255}));
    EXPECT_EQ(clears.back(), (Color{208, 231, 250, 255}));
    EXPECT_EQ(kit::headless::backgroundColor(), (Color{208, 231, 250, 255}));
}

TEST(NewGame, SameGalaxySeedSameGame) {
    auto app = startGame(77);
    const int32_t first = galaxySeed;
    const std::vector<Body> bodies = app->bodies;
    const std::vector<Mote> motes = app->motes;

    // Restart twice from the same point of the sequence: the whole game repeats.
    auto again = startGame(77);
    EXPECT_EQ(galaxySeed, first);
    ASSERT_EQ(again->bodies.size(), bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(again->bodies[i].name, bodies[i].name);
        EXPECT_EQ(again->bodies[i].pos, bodies[i].pos);
    }
    for (size_t i = 0; i < motes.size(); ++i) EXPECT_EQ(again->motes[i].pos, motes[i].pos);
}

TEST(NewGame, ExploredBitsOnlyGrowAndStaySet) {
    auto app = startGame(31);
    const size_t before = app->exploredStars.size();
    app->exploredStars[3] = true;
    app->bodies[0].size = 0;
    app->keyReleased(' ');
    EXPECT_EQ(app->exploredStars.size(), before + app->bodies.size());
    EXPECT_TRUE(app->exploredStars[3]);
    EXPECT_TRUE(app->bodies[3].explored);
}

// Gates are the stars at positions 1 to G - 1 (G from 4 to 7) of the galaxy
// being built, whatever the galaxy before it: a new game after a gate's galaxy
// has the gates of its own seed and no other, and one of a larger number of
// gates leaves none behind.
TEST(NewGame, GatesAreTheNewGalaxysOwnAfterAGatesGalaxy) {
    auto fresh = startGame(57);
    std::vector<bool> freshGates;
    for (const Body& body : fresh->bodies) freshGates.push_back(body.gate);
    const auto gates = std::count(freshGates.begin(), freshGates.end(), true);
    EXPECT_GE(gates, 3);
    EXPECT_LE(gates, 6);
    for (size_t k = 0; k < freshGates.size(); ++k) {
        EXPECT_EQ(freshGates[k], k >= 1 && k <= static_cast<size_t>(gates)) << k;
    }

    // Another game passes through a gate's galaxy whose stars are all gates,
    // then starts anew from the same point of the sequence.
    auto app = startGame(58);
    app->enterArea(-424242, 3.0f);
    for (Body& body : app->bodies) body.gate = body.team == kTeamStar;
    kit::srand(57);
    app->newGame();
    ASSERT_EQ(app->bodies.size(), freshGates.size());
    for (size_t k = 0; k < freshGates.size(); ++k) EXPECT_EQ(app->bodies[k].gate, freshGates[k]) << k;
}

TEST(NewGame, KeepsTheMomentAndTheFeedRunning) {
    auto app = startGame(41);
    app->momentCountdown = 250;
    app->quote = "time has no time";
    app->meterShown = 7.5f;
    app->messages.pushMessage("a moment");
    app->galaxyOffset = Shift2{12, 34};
    restartCountdown = 123;
    worldTickInterval = 20.0f;
    app->newGame();
    EXPECT_EQ(app->momentCountdown, 250);
    EXPECT_EQ(app->quote, "time has no time");
    EXPECT_EQ(app->meterShown, 7.5f);
    EXPECT_EQ(app->messages.lines.size(), 1u);
    EXPECT_EQ(restartCountdown, 123);
    EXPECT_EQ(worldTickInterval, 5.0f);  // entering the galaxy restores the pace
    // The galaxy's scroll carries over and is added to by the new game's own step.
    EXPECT_GT(app->galaxyOffset.x, 11.0f);
}

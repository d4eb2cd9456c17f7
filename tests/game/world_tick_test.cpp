/*
 * Runs single world ticks over a small hand-built list of bodies and checks births, offspring
 * traits, removal, explosions and the end of the speed boost. The fixture gives each test a fresh
 * app whose bodies[0] is the craft; a test appends a parent or a dying body behind it, calls
 * worldTick and reads the list back by index. Births land at the end of the list, so with one
 * parent at index 1 the offspring is at 2. Loops that tick one app again and again first cut the
 * list back to the craft with resize(1). Random numbers come from the kit's seeded generator, so
 * tests about chance reseed it or count its draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kit/kit.h"
#include "support/draw_counter.h"
#include "support/world_app.h"

namespace {

class WorldTick : public ::testing::Test {
protected:
    void SetUp() override {
        app = makeWorldApp();
        // The birth table depends on this limit: the player's side is refused at exactly 200
        // bodies, team 12 already at 140, which is 60 lower.
        maxBodies = 200;
        // A fixed seed makes the random parts of each test repeat from run to run; tests that need
        // other sequences reseed inside their loops.
        kit::srand(1);
    }
    void TearDown() override { kit::headless::reset(); }

    // A parent of the player's side (never mutated) on screen, ready to fire.
    size_t addShooter(float fireMode, float shotSpeed) {
        Body parent = testCreature({300, 300, 0}, kTeamPlayer);
        // Uneven values with different signs, so an inherited velocity can be told from a scaled
        // one: shot speed 2 turns it into (3, -1), 0.5 into (0.75, -0.25).
        parent.vel = {1.5f, -0.5f, 0};
        parent.maxSpeed = 3;
        parent.fireMode = fireMode;
        parent.shotSpeed = shotSpeed;
        parent.birthReady = true;
        app->bodies.push_back(parent);
        // An index rather than a reference, because a later push_back may move the bodies in
        // memory.
        return app->bodies.size() - 1;
    }

    // Pads the list with bodies that are not ready to give birth, so the size after a tick changes
    // only through the body under test. A count at or below the present size adds nothing.
    void fillTo(size_t count) {
        while (app->bodies.size() < count) app->bodies.push_back(testCreature({-2000, -2000, 0}, 15));
    }

    std::unique_ptr<ofApp> app;
};

}  // namespace

TEST_F(WorldTick, PopulationCapAndTheOnScreenRule) {
    struct Case {
        // Counts the whole list before the tick, craft and parent included.
        size_t population;
        int team;
        Vec3 pos;
        bool born;
    };
    const Vec3 onScreen{300, 300, 0};
    const Vec3 offScreen{-900, 300, 0};
    // Each rule is tried on both sides of its edge: team 12 gives birth at 139 and not at 140, the
    // player's side at 199 and not at 200. Off screen, the player's side is refused even with 20
    // bodies, while team 12 is not held to the screen at all.
    const Case cases[] = {
        {139, 12, onScreen, true},           {140, 12, onScreen, false},
        {140, kTeamPlayer, onScreen, true},  {199, kTeamPlayer, onScreen, true},
        {200, kTeamPlayer, onScreen, false}, {150, kTeamPlayer, offScreen, false},
        {20, kTeamPlayer, offScreen, false}, {20, 12, offScreen, true},
    };
    for (const Case& c : cases) {
        app->bodies.resize(1);
        // One short of the wanted population, since the parent pushed below completes it: for 139
        // that is the craft, 137 fillers and the parent.
        fillTo(c.population - 1);
        Body parent = testCreature(c.pos, c.team);
        parent.birthReady = true;
        app->bodies.push_back(parent);
        const size_t parentIndex = app->bodies.size() - 1;
        // Created after the setup, so that only draws made by the tick are counted.
        DrawCounter draws;
        app->worldTick();
        const size_t expected = c.born ? c.population + 1 : c.population;
        EXPECT_EQ(app->bodies.size(), expected) << c.population << " team " << c.team;
        // A refused birth keeps the parent ready for the next tick and draws nothing.
        EXPECT_EQ(app->bodies[parentIndex].birthReady, !c.born) << c.population << " team " << c.team;
        if (!c.born) {
            EXPECT_EQ(draws.count(), 0u);
        }
    }
}

// One body is ready but barren, the other is able but not ready, so each lacks just one of the two
// conditions. The barren one keeps its ready flag, as a refused birth does not use it up.
TEST_F(WorldTick, ABarrenOrReadyLessBodyGivesNoBirth) {
    Body ready = testCreature({300, 300, 0});
    ready.birthReady = true;
    ready.canBirth = false;
    app->bodies.push_back(ready);
    Body idle = testCreature({300, 300, 0});
    app->bodies.push_back(idle);
    app->worldTick();
    EXPECT_EQ(app->bodies.size(), 3u);
    EXPECT_TRUE(app->bodies[1].birthReady);
}

TEST_F(WorldTick, FireModesSetTheOffspringsMotion) {
    struct Case {
        float fireMode;
        float shotSpeed;
        int moveMode;  // -1: the generated one
        Vec3 vel;
        float maxSpeedFactor;  // of the parent's; 0: as generated
    };
    // Modes 90 to 360 act as angles with a base speed of 6: 360 points to smaller y, 90 to larger
    // x, 180 to larger y, 270 to smaller x. Mode 1 drifts with the parent's own velocity, so shot
    // speed 2 gives (3, -1) and a speed limit of 3 * 2 = 6. A shot speed of 0 scales nothing and
    // leaves the generated limit.
    const Case cases[] = {
        {360, 0, kMoveDrift, {0, -6, 0}, 0},    {360, 2, kMoveDrift, {0, -12, 0}, 2},
        {180, 0, kMoveDrift, {0, 6, 0}, 0},     {270, 0, kMoveDrift, {-6, 0, 0}, 0},
        {90, 0, kMoveDrift, {6, 0, 0}, 0},      {90, -1, kMoveDrift, {-3, 0, 0}, -1},
        {0, 0, kMoveSeek, {1.5f, -0.5f, 0}, 0}, {1, 2, kMoveDrift, {3, -1, 0}, 2},
        {2, 0, kMoveFollow, {0, 0, 0}, 0},      {3, 0, -1, {1.5f, -0.5f, 0}, 0},
        {6000, 0, -1, {1.5f, -0.5f, 0}, 0},     {7000, 0.5f, -1, {0.75f, -0.25f, 0}, 0.5f},
    };
    for (const Case& c : cases) {
        app->bodies.resize(1);
        addShooter(c.fireMode, c.shotSpeed);
        app->worldTick();
        ASSERT_EQ(app->bodies.size(), 3u) << c.fireMode;
        const Body& child = app->bodies[2];
        EXPECT_FLOAT_EQ(child.vel.x, c.vel.x) << c.fireMode << " speed " << c.shotSpeed;
        EXPECT_FLOAT_EQ(child.vel.y, c.vel.y) << c.fireMode << " speed " << c.shotSpeed;
        if (c.moveMode >= 0) {
            EXPECT_EQ(child.moveMode, c.moveMode) << c.fireMode;
        }
        if (c.maxSpeedFactor != 0) {
            // The 3 is the parent's maxSpeed from addShooter, so the two must change together.
            EXPECT_FLOAT_EQ(child.maxSpeed, 3 * c.maxSpeedFactor) << c.fireMode;
        } else {
            EXPECT_EQ(child.maxSpeed, 0.0f) << c.fireMode;  // a level-0 creature's
        }
        // The offspring is still exactly where its parent stands, although its velocity is mostly
        // not zero: the birth tick does not move it.
        EXPECT_EQ(child.pos, (Vec3{300, 300, 0}));
        EXPECT_EQ(child.team, kTeamPlayer);
        EXPECT_FALSE(app->bodies[1].birthReady);
    }
}

TEST_F(WorldTick, ShotMembersShapeTheOffspring) {
    const size_t i = addShooter(1, 0);
    // This reference is good only until the tick, whose birth appends to the same vector; the
    // checks below index the list anew.
    Body& parent = app->bodies[i];
    parent.shotsExplode = 1;
    parent.shotLife = 120.9f;
    parent.shotTimer = -1;
    parent.shotSize = 12.7f;
    // Red and green sit next to the ends of the range to meet the clamp, while blue has room both
    // ways. The bounds fit a shift of just under 2: 101.9 is cut to 101 and 98.1 to 98. Alpha is
    // not shifted.
    parent.color = Color(254, 1, 100, 77);
    parent.companion = true;
    app->worldTick();
    ASSERT_EQ(app->bodies.size(), 3u);
    const Body& child = app->bodies[2];
    EXPECT_TRUE(child.explodes);
    EXPECT_EQ(child.life, 119);  // cut to 120, then one tick of bookkeeping
    EXPECT_EQ(child.birthTimer, -1);
    EXPECT_EQ(child.size, 12);
    EXPECT_EQ(child.radius, 27);
    EXPECT_FALSE(child.canBirth);  // a companion's shots never breed
    // One shift for all three channels, clamped to 0..255 and cut to whole numbers.
    EXPECT_GE(child.color.r, 252);
    EXPECT_LE(child.color.g, 2);
    EXPECT_GE(child.color.b, 98);
    EXPECT_LE(child.color.b, 101);
    EXPECT_EQ(child.color.a, 77);
}

TEST_F(WorldTick, ThePlayersShotsTakeDamageFromItsSize) {
    struct Case {
        int32_t size;
        int32_t damage;
    };
    // The values fit size * 0.3 + 1 cut to a whole number: 20 gives 7, 3 gives 1.9 and so 1, 100
    // gives 31.
    const Case cases[] = {{20, 7}, {1, 1}, {10, 4}, {3, 1}, {100, 31}};
    for (const Case& c : cases) {
        app->bodies.resize(1);
        // Here the craft itself is the parent, so its offspring is at index 1. The reference is
        // taken anew in each pass because the previous birth may have moved the list.
        Body& craft = app->bodies[0];
        craft.size = c.size;
        craft.birthReady = true;
        // A tiny shot shows that the damage follows the craft's size and not the offspring's.
        craft.shotSize = 1;
        app->worldTick();
        ASSERT_EQ(app->bodies.size(), 2u) << c.size;
        EXPECT_EQ(app->bodies[1].damage, c.damage) << c.size;
    }
    // Anyone else's offspring keep the damage of their generated size (2..9).
    app->bodies.resize(1);
    const size_t i = addShooter(1, 0);
    // Size 20 would give 7 under the craft's rule, so a result of at most 3 proves that a shooter
    // on the player's team, but not the craft, does not get it.
    app->bodies[i].size = 20;
    app->bodies[i].shotSize = 20;
    app->worldTick();
    ASSERT_EQ(app->bodies.size(), 3u);
    EXPECT_EQ(app->bodies[2].size, 20);
    EXPECT_LE(app->bodies[2].damage, 3);
}

TEST_F(WorldTick, NoCreatureOffspringOutrunsTheCraft) {
    // Many seeds, because the offspring is random and now and then a mutant; the limit must hold
    // for those too.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        kit::srand(seed);
        app->bodies.resize(1);
        Body parent = testCreature({300, 300, 0});
        parent.maxSpeed = 10;
        parent.shotSpeed = 1;
        parent.fireMode = 1;
        parent.birthReady = true;
        app->bodies.push_back(parent);
        app->worldTick();
        ASSERT_EQ(app->bodies.size(), 3u);
        EXPECT_LE(app->bodies[2].maxSpeed, 4.1f) << seed;
    }
    // The player's side may be faster.
    app->bodies.resize(1);
    // Limit 3 times shot speed 3 is 9, more than twice the craft's 4, and it stays uncut.
    const size_t i = addShooter(1, 3);
    app->worldTick();
    EXPECT_FLOAT_EQ(app->bodies[i + 1].maxSpeed, 9);
}

// The cap at its edge: an offspring more than 0.1 faster than the craft is
// brought down to 0.01 above it; one at 0.1 above or less keeps its speed.
TEST_F(WorldTick, TheOffspringsSpeedCapAtItsEdge) {
    struct Case {
        float parentSpeed;  // times a shot speed of 1: the offspring's limit
        float after;
    };
    const Case cases[] = {{4.05f, 4.05f}, {4.1f, 4.1f}, {4.11f, 4.01f}, {4.15f, 4.01f}, {9.0f, 4.01f}};
    for (const Case& c : cases) {
        // A seed whose offspring is not a mutant (a mutant lands anywhere).
        bool checked = false;
        for (unsigned seed = 1; seed <= 40 && !checked; ++seed) {
            kit::srand(seed);
            app->bodies.resize(1);
            Body parent = testCreature({300, 300, 0});
            parent.maxSpeed = c.parentSpeed;
            parent.shotSpeed = 1;
            parent.fireMode = 1;
            parent.birthReady = true;
            app->bodies.push_back(parent);
            app->worldTick();
            ASSERT_EQ(app->bodies.size(), 3u);
            // A mutant is known by its position, since an ordinary offspring starts exactly on its
            // parent.
            if (app->bodies[2].pos != parent.pos) continue;
            // Compared exactly and not nearly, since 4.05 and 4.1 must come through untouched and
            // the capped ones must all be the same 4.01.
            EXPECT_EQ(app->bodies[2].maxSpeed, c.after) << c.parentSpeed;
            checked = true;
        }
        EXPECT_TRUE(checked) << c.parentSpeed;
    }
}

TEST_F(WorldTick, OneCreatureOffspringInTwentyMutates) {
    int mutants = 0;
    const int births = 1000;
    for (int n = 0; n < births; ++n) {
        app->bodies.resize(1);
        Body parent = testCreature({300, 300, 0}, 17);
        parent.fireMode = 1;
        parent.birthReady = true;
        app->bodies.push_back(parent);
        app->worldTick();
        ASSERT_EQ(app->bodies.size(), 3u);
        const Body& child = app->bodies[2];
        EXPECT_EQ(child.team, 17);  // a mutant stays of its parent's tribe
        if (!(child.pos == parent.pos)) ++mutants;
    }
    // One in twenty of 1000 is 50 on average with a spread of about 7, so the limits of 20 and 90
    // leave wide room for chance but still catch a rate of one in fifty or one in ten.
    EXPECT_GT(mutants, births * 2 / 100);
    EXPECT_LT(mutants, births * 9 / 100);
}

TEST_F(WorldTick, ABirthDrawsAGenerationAndTheColourShift) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        kit::srand(seed);
        const uint64_t start = kit::randomDrawCount();
        Body reference;
        // Measures how many draws one generation takes from this seed. The tick below starts from
        // the same seed, so its generation meets the same numbers and the counts can be compared.
        reference.generate(kKindCreature, 0.0f);
        const uint64_t generation = kit::randomDrawCount() - start;

        kit::srand(seed);
        app->bodies.resize(1);
        addShooter(1, 0);
        DrawCounter draws;
        app->worldTick();
        // The one extra draw is the colour shift, a single one for all three channels.
        EXPECT_EQ(draws.count(), generation + 1) << seed;
        // A creature parent adds its mutation roll (and, one time in twenty, a second generation).
        kit::srand(seed);
        app->bodies.resize(1);
        Body parent = testCreature({300, 300, 0});
        parent.birthReady = true;
        app->bodies.push_back(parent);
        DrawCounter creatureDraws;
        app->worldTick();
        // Mutants are left out, as their second generation adds a number of draws not measured
        // here. For the rest the two extras are the colour shift and the mutation roll.
        if (app->bodies[2].pos == parent.pos) {
            EXPECT_EQ(creatureDraws.count(), generation + 2) << seed;
        }
    }
}

TEST_F(WorldTick, OffspringBornInThePassAreVisitedInIt) {
    // A shot of life 1 is dead from its first bookkeeping; the same pass
    // reaches it and sets it drifting.
    const size_t i = addShooter(0, 0);
    app->bodies[i].shotLife = 1;
    app->worldTick();
    ASSERT_EQ(app->bodies.size(), 3u);
    EXPECT_TRUE(app->bodies[2].dead);
    // Fire mode 0 makes a seeking offspring, so drifting can only come from the pass having
    // reached it as a dead body.
    EXPECT_EQ(app->bodies[2].moveMode, kMoveDrift);
}

TEST_F(WorldTick, RemovalKeepsOrderAndSkipsTheBodyThatMovesIn) {
    for (int k = 1; k <= 5; ++k) {
        Body body = testCreature({100, 100, 0});
        // The seed serves as a name tag, so the checks can tell which bodies are left and in what
        // order.
        body.seed = k;
        app->bodies.push_back(body);
    }
    app->bodies[2].dead = true;
    app->bodies[2].fade = 0;
    app->bodies[3].dead = true;
    // A fade below zero counts as run out, just like zero.
    app->bodies[3].fade = -3;
    // Marks whether the body was visited: a visited dead body is removed or set drifting, so a
    // mode that is still bouncing means the pass stepped over it.
    app->bodies[3].moveMode = kMoveBounce;
    app->bodies[5].dead = true;
    app->bodies[5].fade = 0;
    // At index 2 the pass removes 2 and 3 slides into that place; the pass goes on to index 3,
    // which now holds 4, and then removes 5 at index 4.
    app->worldTick();
    // 2 goes; 3 moves into its place and waits for the next tick; 5, the last, goes.
    ASSERT_EQ(app->bodies.size(), 4u);
    EXPECT_EQ(app->bodies[1].seed, 1);
    EXPECT_EQ(app->bodies[2].seed, 3);
    EXPECT_EQ(app->bodies[2].moveMode, kMoveBounce);
    EXPECT_EQ(app->bodies[3].seed, 4);
    app->worldTick();
    ASSERT_EQ(app->bodies.size(), 3u);
    EXPECT_EQ(app->bodies[1].seed, 1);
    EXPECT_EQ(app->bodies[2].seed, 4);
}

TEST_F(WorldTick, ADyingBodyDriftsUntilItsFadeRunsOut) {
    Body dying = testCreature({100, 100, 0});
    dying.dead = true;
    // One above the removal edge of 0, so the body outlives this tick and only its movement
    // changes.
    dying.fade = 1;
    dying.moveMode = kMoveSeek;
    app->bodies.push_back(dying);
    app->worldTick();
    ASSERT_EQ(app->bodies.size(), 2u);
    EXPECT_EQ(app->bodies[1].moveMode, kMoveDrift);
}

TEST_F(WorldTick, TheCraftIsNeverRemoved) {
    // The same state that removes other bodies; the craft must keep index 0, so it stays and gets
    // its fade back.
    app->bodies[0].dead = true;
    app->bodies[0].fade = 0;
    app->worldTick();
    ASSERT_EQ(app->bodies.size(), 1u);
    EXPECT_EQ(app->bodies[0].fade, 100);
    EXPECT_TRUE(app->bodies[0].isPlayer);
}

TEST_F(WorldTick, AnExplodingBodyLeavesABlast) {
    Body bomb = testCreature({321, 123, 0}, 13);
    bomb.explodes = true;
    bomb.dead = true;
    bomb.fade = 0;
    bomb.color = Color(100, 150, 200, 255);
    app->bodies.push_back(bomb);
    // A bystander behind the bomb shows the order: it slides to index 1 when the bomb goes, and
    // the blast is appended after it at index 2.
    app->bodies.push_back(testCreature({0, 0, 0}));
    DrawCounter draws;
    app->worldTick();
    ASSERT_EQ(app->bodies.size(), 3u);
    const Body& blast = app->bodies[2];
    EXPECT_EQ(blast.pos, (Vec3{321, 123, 0}));
    EXPECT_EQ(blast.vel, (Vec3{0, 0, 0}));
    EXPECT_EQ(blast.moveMode, kMoveDrift);
    EXPECT_EQ(blast.size, 40);
    EXPECT_EQ(blast.radius, 40);
    EXPECT_EQ(blast.life, 6);  // its bookkeeping has not run
    EXPECT_EQ(blast.team, 13);
    EXPECT_EQ(blast.alpha, 80);
    EXPECT_EQ(blast.fade, 55);
    EXPECT_FALSE(blast.dead);
    EXPECT_NEAR(blast.color.r, 100, 2);
    EXPECT_NEAR(blast.color.g, 150, 2);
    EXPECT_NEAR(blast.color.b, 200, 2);
    // A colour shift alone would be one draw, so the blast must have used more than that.
    EXPECT_GT(draws.count(), 1u);
}

TEST_F(WorldTick, SpeedBoostEndsOnlyWithARecruitedSpeedCompanion) {
    struct Case {
        float fireMode;
        bool recruited;
        bool boostGone;
    };
    // The second and third rows each change one condition of the first, so neither the fire mode
    // nor the recruited flag is enough alone.
    const Case cases[] = {{7000, true, true}, {7000, false, false}, {6000, true, false}};
    for (const Case& c : cases) {
        // A new app for each case, because messages and the craft's changed speed would otherwise
        // carry over.
        app = makeWorldApp();
        app->bodies[0].maxSpeed = 5;
        Body companion = testCreature({200, 200, 0}, kTeamPlayer);
        companion.companion = true;
        companion.fireMode = c.fireMode;
        companion.recruited = c.recruited;
        companion.dead = true;
        companion.fade = 0;
        app->bodies.push_back(companion);
        app->worldTick();
        EXPECT_EQ(app->bodies.size(), 1u);
        // The boost is worth 1: the craft set to 5 above falls back to 4, or stays at 5.
        EXPECT_FLOAT_EQ(app->bodies[0].maxSpeed, c.boostGone ? 4.0f : 5.0f) << c.fireMode;
        const std::vector<std::string> expected =
            c.boostGone ? std::vector<std::string>{"Speed boost gone!"} : std::vector<std::string>{};
        EXPECT_EQ(app->messages.lines, expected) << c.fireMode;
    }
}

/*
 * Puts bodies on or away from the craft, resolves their contacts and checks what changed: sizes,
 * flags, the moment meter, messages, sounds and the number of random draws. The craft is at index
 * 0 and the tests append the others. resolveContacts runs the whole pass, including Area changes,
 * while resolveContact handles one pair by index. Expected random values are found by seeding,
 * drawing in the rules' order and seeding again before the contact, so the order of draws is part
 * of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/kit.h"
#include "support/draw_counter.h"
#include "support/world_app.h"

namespace {

// Matches the player by address, so it counts plays of that very object; loads are logged in the
// same list and are skipped.
int plays(const ofSoundPlayer& player) {
    int count = 0;
    for (const auto& event : kit::headless::soundEvents()) {
        if (event.op == "play" && event.player == &player) ++count;
    }
    return count;
}

// Gives each test a fresh world with the craft alone. Loops call SetUp again to start a case over,
// which replaces the app and clears the sound log, so indexes and body references from the case
// before must not be used afterwards.
class Contacts : public ::testing::Test {
protected:
    void SetUp() override {
        app = makeWorldApp();
        // High enough that the single discovery in most tests, worth 1 on the meter, stays far
        // below it; a moment would make draws of its own and upset the counts.
        app->momentThreshold = 30;
        app->warpTicks = 120;
        app->contactGraceTicks = 100;
        kit::srand(3);
        kit::headless::clearSoundEvents();
    }
    // The headless kit's records outlive the app, so they are reset here to keep one test from
    // seeing another's.
    void TearDown() override { kit::headless::reset(); }

    // Looks the craft up on each call instead of keeping a reference, as adding bodies or entering
    // an Area can move the vector's storage.
    Body& craft() { return app->bodies[0]; }
    // Returns an index and not a reference for the same reason: it stays right when more bodies
    // are added, though not after an Area change rebuilds the list.
    size_t add(const Body& body) {
        app->bodies.push_back(body);
        return app->bodies.size() - 1;
    }

    std::unique_ptr<ofApp> app;
};

// Overlapping the craft at the window centre.
const Vec3 kAtCraft{520, 384, 0};
// About 507 away from the craft, far beyond its radius of 40 plus a creature's 13, so bodies
// placed here meet only each other.
const Vec3 kElsewhere{100, 100, 0};

// A companion before it is recruited: drifting, not firing, and not yet joined. fireMode selects
// the gift it brings, and its size of 6 is what the grow gift adds to the craft.
Body companionAt(Vec3 pos, float fireMode) {
    Body companion = testCreature(pos, kTeamPlayer);
    companion.companion = true;
    companion.moveMode = kMoveDrift;
    companion.canBirth = false;
    companion.fireMode = fireMode;
    companion.size = 6;
    return companion;
}

// The radius is twice the size, as for the planets an Area entry builds.
Body planetAt(Vec3 pos, const std::string& name) {
    Body planet = testCreature(pos, kTeamPlanet);
    planet.name = name;
    planet.size = 12;
    planet.radius = 24;
    return planet;
}

Body starAt(Vec3 pos, int32_t seed) {
    Body star = testCreature(pos, kTeamStar);
    star.seed = seed;
    star.areaLevel = 2.0f;
    star.name = "Vegalune";
    return star;
}

}  // namespace

// The limit itself counts as touching: 126 - 100 is exactly 26, while 26.1 is too far. Diagonally,
// 18 and 18 give about 25.5 and touch, 19 and 19 give about 26.9 and do not. A touch shows as size
// 5 less damage 2, so 3.
TEST_F(Contacts, TouchingIsTheSumOfRadiiInXAndYOnly) {
    struct Case {
        Vec3 other;
        bool touches;
    };
    // Radii 13 + 13 = 26; z never counts.
    const Case cases[] = {{{126, 100, 0}, true},
                          {{126.1f, 100, 0}, false},
                          {{100, 74, 0}, true},
                          {{118, 118, 900}, true},
                          {{119, 119, 0}, false}};
    for (const Case& c : cases) {
        // Keeps the craft and drops the pair of the case before, which would otherwise still be in
        // place to fight the new one.
        app->bodies.resize(1);
        const size_t a = add(testCreature(kElsewhere, 11));
        const size_t b = add(testCreature(c.other, 12));
        app->resolveContacts();
        EXPECT_EQ(app->bodies[a].size, c.touches ? 3 : 5) << c.other.x << ", " << c.other.y;
        EXPECT_EQ(app->bodies[b].size, c.touches ? 3 : 5) << c.other.x << ", " << c.other.y;
    }
}

// Both stand on the same spot, so distance cannot be what spares them; the equal team number is.
// No draws are made either, so such pairs leave the random sequence alone.
TEST_F(Contacts, TheSameTribePassesThrough) {
    const size_t a = add(testCreature(kElsewhere, 14));
    const size_t b = add(testCreature(kElsewhere, 14));
    DrawCounter draws;
    app->resolveContacts();
    EXPECT_EQ(app->bodies[a].size, 5);
    EXPECT_EQ(app->bodies[b].size, 5);
    EXPECT_EQ(draws.count(), 0u);
    EXPECT_EQ(app->momentMeter, 0);
}

// Each side loses the other's damage, down to 0 at the least: the creature goes from 5 - 7 = -2 to
// 0, the shot from 3 - 2 to 1.
TEST_F(Contacts, ACreatureWornDownByAPlayerShot) {
    const size_t creature = add(testCreature(kElsewhere, 12));  // size 5, damage 2
    Body shot = testCreature(kElsewhere, kTeamPlayer);
    shot.size = 3;
    shot.damage = 7;
    const size_t s = add(shot);
    app->resolveContacts();
    EXPECT_EQ(app->bodies[creature].size, 0);  // not below 0
    EXPECT_EQ(app->bodies[s].size, 1);
    // Hitting the player's side is a discovery and sounds the ally-hit cue.
    EXPECT_EQ(app->momentMeter, 1);
    EXPECT_EQ(plays(app->hushPlayer), 1);
    EXPECT_EQ(plays(app->hush2Player), 0);
    // Death is looked for after the body's own tick, which turns a size of 0 into the dead flag.
    app->bodies[creature].tickTimers();
    EXPECT_TRUE(app->bodies[creature].dead);
}

// One dead body is enough to call the fight off for both: the living one of another tribe keeps
// its size too.
TEST_F(Contacts, DyingBodiesNoLongerFight) {
    const size_t a = add(testCreature(kElsewhere, 12));
    Body dying = testCreature(kElsewhere, 13);
    dying.dead = true;
    const size_t b = add(dying);
    app->resolveContacts();
    EXPECT_EQ(app->bodies[a].size, 5);
    EXPECT_EQ(app->bodies[b].size, 5);
}

// The craft goes from 20 to 17 by the bouncer's damage of 3, and the bouncer from 5 to 1, a loss
// of 4. Both cues sound, since the craft was hit and the player's side also scored a hit.
TEST_F(Contacts, ABouncerReversesTheCraftAndBothLoseSize) {
    craft().vel = {2, -3, 0};
    Body bouncer = testCreature(kAtCraft, 16);
    bouncer.moveMode = kMoveBounce;
    bouncer.damage = 3;
    const size_t b = add(bouncer);
    app->resolveContacts();
    EXPECT_EQ(craft().vel, (Vec3{-2, 3, 0}));
    EXPECT_EQ(craft().size, 17);
    EXPECT_EQ(app->bodies[b].size, 1);
    EXPECT_EQ(plays(app->hush2Player), 1);  // the craft was hit
    EXPECT_EQ(plays(app->hushPlayer), 1);
    EXPECT_EQ(app->momentMeter, 1);
}

// The creature drops from 5 to 2 by the companion's damage of 3, while the companion stays at 6
// although the creature deals damage as well.
TEST_F(Contacts, ACompanionDealsDamageButTakesNone) {
    const size_t c = add(companionAt(kElsewhere, 1));
    app->bodies[c].damage = 3;
    const size_t creature = add(testCreature(kElsewhere, 12));
    app->resolveContacts();
    EXPECT_EQ(app->bodies[c].size, 6);
    EXPECT_EQ(app->bodies[creature].size, 2);
}

TEST_F(Contacts, RecruitingACompanionGrantsItsGift) {
    struct Case {
        float fireMode;
        float craftSpeed;
        bool companionFires;
        int extraSize;
    };
    // 6000 is the grow gift and adds the companion's size of 6; 7000 raises the craft's limit from
    // 4 to 5 and leaves the companion unable to fire. The other two change neither size nor speed
    // beyond the usual growth.
    const Case cases[] = {{1, 4, true, 0}, {360, 4, true, 0}, {6000, 4, true, 6}, {7000, 5, false, 0}};
    for (const Case& c : cases) {
        SetUp();
        const size_t k = add(companionAt(kAtCraft, c.fireMode));
        DrawCounter draws;
        app->resolveContacts();
        const Body& companion = app->bodies[k];
        EXPECT_TRUE(companion.recruited) << c.fireMode;
        EXPECT_EQ(companion.canBirth, c.companionFires) << c.fireMode;
        EXPECT_EQ(companion.birthTimer, 0) << c.fireMode;
        EXPECT_GE(companion.life, 5000) << c.fireMode;
        EXPECT_LT(companion.life, 20000) << c.fireMode;
        EXPECT_EQ(companion.moveMode, kMoveFollow) << c.fireMode;
        EXPECT_TRUE(companion.joined) << c.fireMode;
        EXPECT_FLOAT_EQ(craft().maxSpeed, c.craftSpeed) << c.fireMode;
        // The pace is a share of the limit after the speed gift, so with 7000 it lies between 4.55
        // and 4.95, not below 4.
        EXPECT_GE(companion.maxSpeed, c.craftSpeed * 0.91f) << c.fireMode;
        EXPECT_LT(companion.maxSpeed, c.craftSpeed * 0.99f) << c.fireMode;
        // Grows by 1..4, and by the companion's size with the grow gift.
        EXPECT_GE(craft().size, 21 + c.extraSize) << c.fireMode;
        EXPECT_LE(craft().size, 24 + c.extraSize) << c.fireMode;
        EXPECT_EQ(app->momentMeter, 1) << c.fireMode;
        EXPECT_EQ(plays(app->chimePlayer), 1) << c.fireMode;
        // Growth, life and pace; the companion's own contact with the craft deals nothing.
        EXPECT_EQ(draws.count(), 3u) << c.fireMode;
        EXPECT_EQ(plays(app->hushPlayer), 0) << c.fireMode;
    }
}

// Each gift at recruiting, against the draws the rules make: the craft grows
// by trunc(random(1, 5)), its radius is twice that size (taken before the
// grow gift adds the companion's size), and the pace is the craft's limit
// (after the speed gift) times random(0.91, 0.99); life comes in between.
TEST_F(Contacts, EachGiftsEffectOnTheCraftsSizeRadiusAndSpeedByTheDraws) {
    for (const float fireMode : {0.0f, 1.0f, 90.0f, 180.0f, 270.0f, 360.0f, 6000.0f, 7000.0f}) {
        for (const unsigned seed : {3u, 8u, 21u}) {
            SetUp();
            // Makes the three draws in the rules' order to learn the values, then seeds again so
            // that the contact makes the same ones. Nothing between the second seeding and the
            // contact may draw, or every expected value would shift.
            kit::srand(seed);
            const float growth = kit::random(1.0f, 5.0f);
            const auto life = static_cast<int32_t>(kit::random(5000.0f, 20000.0f));
            const float pace = kit::random(0.91f, 0.99f);
            kit::srand(seed);
            const size_t k = add(companionAt(kAtCraft, fireMode));
            app->bodies[k].size = 9;
            // Resolves just this pair, with the craft first, so no other contact of a pass can use
            // up a draw.
            app->resolveContact(0, k);

            // Growth is added to the old size of 20 before the fraction is cut. A draw of 3.7
            // gives 23; with the grow gift the size is then 23 + 9 = 32 while the radius stays at
            // 46, twice the 23.
            const int32_t grown = static_cast<int32_t>(growth + 20.0f);
            const int32_t extra = fireMode == 6000.0f ? 9 : 0;
            const float limit = fireMode == 7000.0f ? 5.0f : 4.0f;
            EXPECT_EQ(craft().size, grown + extra) << fireMode << " seed " << seed;
            EXPECT_EQ(craft().radius, 2 * grown) << fireMode << " seed " << seed;
            EXPECT_EQ(craft().maxSpeed, limit) << fireMode << " seed " << seed;
            EXPECT_EQ(app->bodies[k].life, life) << fireMode << " seed " << seed;
            EXPECT_EQ(app->bodies[k].maxSpeed, limit * pace) << fireMode << " seed " << seed;
            EXPECT_EQ(app->bodies[k].canBirth, fireMode != 7000.0f) << fireMode;
            EXPECT_EQ(app->bodies[k].size, 9) << "the companion keeps its own size";
        }
    }
}

// A recruit's life is trunc(random(5000, 20000)) exactly: the bounds move
// it by less than one tick on most draws, so many draws are compared.
TEST_F(Contacts, ARecruitsLifeIsItsOwnDraw) {
    int differentLives = 0;
    int32_t lastLife = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        // One app serves all 400 seeds, so the list goes back to a fresh craft each time. The
        // meter has to be cleared with it: at 1 per recruit it would reach the threshold of 30
        // early in the loop.
        app->bodies.assign(1, testCraft());
        app->momentMeter = 0;  // no moment, and none of its draws
        const size_t k = add(companionAt(kAtCraft, 1));
        kit::srand(seed);
        // The value is thrown away, but the draw must be made: without it the next line would
        // compare the life with the wrong place in the sequence.
        kit::random(1.0f, 5.0f);  // the craft's growth comes first
        const auto life = static_cast<int32_t>(kit::random(5000.0f, 20000.0f));
        kit::srand(seed);
        app->resolveContact(0, k);
        EXPECT_EQ(app->bodies[k].life, life) << "seed " << seed;
        differentLives += app->bodies[k].life != lastLife;
        lastLife = app->bodies[k].life;
    }
    // Guards against a constant: if the life did not vary with the seed, the comparison in the
    // loop would say little about the draw.
    EXPECT_GT(differentLives, 300);
}

// A companion that is recruited already, though drifting again, is not
// recruited twice: no discovery, no growth, no second gift; it only follows
// at a new pace, and chimes if it never joined.
TEST_F(Contacts, AnAlreadyRecruitedCompanionIsNotRecruitedAgain) {
    for (const bool joined : {false, true}) {
        SetUp();
        // The speed gift is chosen because a second recruiting would be plain to see, as a craft
        // limit of 5 in place of 4.
        Body companion = companionAt(kAtCraft, 7000);
        companion.recruited = true;
        companion.joined = joined;
        companion.life = 777;
        companion.birthTimer = 12;
        const size_t k = add(companion);
        kit::srand(5);
        // The first draw after seeding is the pace here, not the growth, because a recruited
        // companion skips the growth and life draws.
        const float pace = kit::random(0.91f, 0.99f);
        kit::srand(5);
        DrawCounter draws;
        app->resolveContact(0, k);
        EXPECT_EQ(draws.count(), 1u) << joined;
        EXPECT_EQ(app->momentMeter, 0) << joined;
        EXPECT_EQ(craft().size, 20) << joined;
        EXPECT_EQ(craft().radius, 40) << joined;
        EXPECT_EQ(craft().maxSpeed, 4.0f) << "no second speed boost";
        EXPECT_EQ(app->bodies[k].life, 777) << joined;
        EXPECT_EQ(app->bodies[k].birthTimer, 12) << joined;
        EXPECT_FALSE(app->bodies[k].canBirth) << joined;
        EXPECT_EQ(app->bodies[k].moveMode, kMoveFollow) << joined;
        EXPECT_EQ(app->bodies[k].maxSpeed, 4.0f * pace) << joined;
        EXPECT_TRUE(app->bodies[k].joined);
        EXPECT_EQ(plays(app->chimePlayer), joined ? 0 : 1);
    }
}

// Holds for a gift that adds no size. With the grow gift the radius is set before the extra size
// comes in and would be less than twice the final size.
TEST_F(Contacts, TheCraftsRadiusAfterRecruitingIsTwiceItsSize) {
    const size_t k = add(companionAt(kAtCraft, 1));
    app->resolveContact(0, k);
    EXPECT_EQ(craft().radius, craft().size * 2);
}

TEST_F(Contacts, AJoinedCompanionOnlyRedrawsItsPace) {
    const size_t k = add(companionAt(kAtCraft, 1));
    app->resolveContacts();
    // Taken after the first pass has recruited the companion, so the second pass is measured
    // against the grown craft and the drawn life.
    const int32_t size = craft().size;
    const int32_t life = app->bodies[k].life;
    DrawCounter draws;
    app->resolveContacts();
    EXPECT_EQ(draws.count(), 1u);
    EXPECT_EQ(craft().size, size);
    EXPECT_EQ(app->bodies[k].life, life);
    EXPECT_EQ(plays(app->chimePlayer), 1);
    EXPECT_EQ(app->momentMeter, 1);
}

// A dead body takes no part in fights, but recruiting must still work for a dead craft: this
// contact is what clears the flag.
TEST_F(Contacts, ANewCompanionRevivesADyingCraft) {
    craft().dead = true;
    const size_t k = add(companionAt(kAtCraft, 90));
    app->resolveContacts();
    EXPECT_FALSE(craft().dead);
    EXPECT_TRUE(app->bodies[k].joined);
}

// Recruiting needs the craft itself as the other side; sharing its team, as these two do, is not
// enough.
TEST_F(Contacts, ACompanionTouchingAnotherCompanionIsNotRecruited) {
    const size_t a = add(companionAt(kElsewhere, 1));
    const size_t b = add(companionAt(kElsewhere, 1));
    app->resolveContacts();
    EXPECT_FALSE(app->bodies[a].recruited);
    EXPECT_FALSE(app->bodies[b].recruited);
    EXPECT_EQ(app->bodies[b].moveMode, kMoveDrift);
}

// The first touch writes the name, grows the craft by 1 to 4 and adds 1 to the meter. The explored
// flag then stops two more passes from doing so again, though the planet still overlaps the craft.
TEST_F(Contacts, APlanetIsExploredOnce) {
    const size_t p = add(planetAt(kAtCraft, "Ostrada"));
    DrawCounter draws;
    app->resolveContacts();
    EXPECT_TRUE(app->bodies[p].explored);
    EXPECT_EQ(app->messages.lines, std::vector<std::string>{"Ostrada"});
    EXPECT_EQ(app->momentMeter, 1);
    EXPECT_GE(craft().size, 21);
    EXPECT_LE(craft().size, 24);
    EXPECT_EQ(draws.count(), 2u);  // the cue number, then the growth
    const int32_t grown = craft().size;
    app->resolveContacts();
    app->resolveContacts();
    EXPECT_EQ(app->messages.lines.size(), 1u);
    EXPECT_EQ(craft().size, grown);
    EXPECT_EQ(app->momentMeter, 1);
    // The planet takes no part in fights.
    EXPECT_EQ(app->bodies[p].size, 12);
}

TEST_F(Contacts, TheExploreCueIsDrawnBeforeTheGrowth) {
    std::set<int> cuesHeard;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SetUp();
        kit::srand(seed);
        // The draw cut to a whole number is 0 to 4, and 0 is raised to 1, so cue 1 covers two of
        // the five values. This draw comes before the growth; the other order would give both a
        // wrong cue and a wrong size.
        const int cue = std::clamp(static_cast<int>(kit::random(0, 5)), 1, 4);
        const int32_t size = static_cast<int32_t>(kit::random(1, 5) + 20.0f);
        kit::srand(seed);
        add(planetAt(kAtCraft, "Ostrada"));
        app->resolveContacts();
        EXPECT_EQ(craft().size, size) << seed;
        std::vector<std::string> loaded;
        for (const auto& event : kit::headless::soundEvents()) {
            if (event.op == "load" && event.player == &app->leadPlayer) loaded.push_back(event.path);
        }
        // Exactly one load is wanted, and the test stops otherwise, since the next lines read the
        // first entry.
        ASSERT_EQ(loaded.size(), 1u) << seed;
        const std::string expected = "sounds/explore" + std::to_string(cue) + ".wav";
        // Compares only the end of the path, so a directory put before the sound's relative name
        // does not matter.
        EXPECT_EQ(loaded[0].substr(loaded[0].size() - expected.size()), expected) << seed;
        cuesHeard.insert(cue);
    }
    // 0 counts as 1, so every cue from 1 to 4 turns up.
    EXPECT_EQ(cuesHeard.size(), 4u);
}

// All four share one spot away from the craft. Exploring a planet or entering a star takes the
// craft's own touch, and the creature loses no size to bodies that do not fight.
TEST_F(Contacts, PlanetsAndStarsIgnoreEachOtherAndCreatures) {
    const size_t p1 = add(planetAt(kElsewhere, "One"));
    const size_t p2 = add(planetAt(kElsewhere, "Two"));
    const size_t s = add(starAt(kElsewhere, 77));
    const size_t c = add(testCreature(kElsewhere, 12));
    DrawCounter draws;
    app->resolveContacts();
    EXPECT_FALSE(app->bodies[p1].explored);
    EXPECT_FALSE(app->bodies[p2].explored);
    EXPECT_FALSE(app->bodies[s].explored);
    EXPECT_EQ(app->bodies[c].size, 5);
    EXPECT_EQ(app->bodies[p1].size, 12);
    EXPECT_EQ(draws.count(), 0u);
    EXPECT_TRUE(app->messages.lines.empty());
}

// The list still holding just the craft and the star shows that no new Area was built, as a system
// would have over a hundred bodies.
TEST_F(Contacts, AnExploredStarDoesNothing) {
    Body star = starAt(kAtCraft, 77);
    star.explored = true;
    add(star);
    app->resolveContacts();
    EXPECT_TRUE(inGalaxy);
    EXPECT_EQ(app->warpCountdown, 0);
    EXPECT_EQ(app->bodies.size(), 2u);
    EXPECT_TRUE(app->messages.lines.empty());
}

TEST_F(Contacts, AStarInTheGalaxyLeadsIntoItsSystem) {
    // Fills indexes 1 to 5 so that the star lands at 6, the value of its own index field. The
    // fillers are far from the craft and of one tribe, so they cause no contacts that count.
    for (int i = 0; i < 5; ++i) add(testCreature({-2000, -2000, 0}, 12));
    Body star = starAt(kAtCraft, 4242);
    star.index = 6;
    const size_t s = add(star);
    ASSERT_EQ(s, 6u);
    app->exploredStars.assign(10, false);
    inGalaxy = true;
    app->resolveContacts();
    EXPECT_FALSE(inGalaxy);
    EXPECT_EQ(app->warpCountdown, 120);
    EXPECT_EQ(app->momentMeter, 1);
    ASSERT_FALSE(app->messages.lines.empty());
    EXPECT_EQ(app->messages.lines.front(), "Vegalune");
    EXPECT_TRUE(app->exploredStars[6]);
    // Exactly one bit is set, so the star marked its own place and no neighbour's.
    EXPECT_EQ(std::count(app->exploredStars.begin(), app->exploredStars.end(), true), 1);
    // The system is built and holds off contacts for its grace.
    EXPECT_EQ(app->contactGrace, 100);
    EXPECT_TRUE(app->bodies[0].isPlayer);
    EXPECT_GT(app->bodies.size(), 100u);
}

// The mark is skipped when the star's index, 40, lies outside the list of 10: the list is neither
// grown nor written beyond its end, and the system is entered all the same.
TEST_F(Contacts, AStarBeyondTheExploredListIsNotMarked) {
    Body star = starAt(kAtCraft, 4242);
    star.index = 40;
    add(star);
    app->exploredStars.assign(10, false);
    inGalaxy = true;
    app->resolveContacts();
    EXPECT_FALSE(inGalaxy);
    EXPECT_EQ(app->exploredStars.size(), 10u);
    EXPECT_EQ(std::count(app->exploredStars.begin(), app->exploredStars.end(), true), 0);
}

TEST_F(Contacts, ASunLeadsBackToTheGalaxy) {
    add(starAt(kAtCraft, 4242));
    // This global alone makes the star a sun: touched outside the galaxy, the same kind of body
    // leads back instead of into its system.
    inGalaxy = false;
    galaxySeed = 99;
    app->resolveContacts();
    EXPECT_TRUE(inGalaxy);
    EXPECT_EQ(app->warpCountdown, 120);
    EXPECT_EQ(app->momentMeter, 0);  // going back is no discovery
    EXPECT_TRUE(app->messages.lines.empty());
    EXPECT_EQ(app->contactGrace, 100);
    // The galaxy is all stars around the craft.
    for (size_t i = 1; i < app->bodies.size(); ++i) EXPECT_EQ(app->bodies[i].team, kTeamStar) << i;
}

TEST_F(Contacts, AGateOpensANewGalaxy) {
    // A gate opens a new galaxy from either side, so its flag is looked at before inGalaxy has a
    // say.
    for (bool startInGalaxy : {true, false}) {
        SetUp();
        Body gate = starAt(kAtCraft, 4242);
        gate.gate = true;
        add(gate);
        // Three bits to begin with, plus one each for the craft and the gate, make the 5 expected
        // below.
        app->exploredStars.assign(3, false);
        inGalaxy = startInGalaxy;
        app->resolveContacts();
        EXPECT_TRUE(inGalaxy);
        EXPECT_EQ(app->warpCountdown, 120);
        EXPECT_EQ(app->messages.lines, std::vector<std::string>{"Entering new area"});
        // One cleared bit per Body there was before the new galaxy.
        EXPECT_EQ(app->exploredStars.size(), 5u);
        EXPECT_EQ(app->momentMeter, 0);
        EXPECT_EQ(app->contactGrace, 100);
        for (size_t i = 1; i < app->bodies.size(); ++i) EXPECT_EQ(app->bodies[i].team, kTeamStar) << i;
    }
}

// Without the grace the two creatures would each drop to 3 and the planet would write its name, so
// unchanged sizes and no message show that both kinds of contact are held off.
TEST_F(Contacts, GraceHoldsOffEveryPair) {
    app->contactGrace = 3;
    const size_t a = add(testCreature(kElsewhere, 11));
    const size_t b = add(testCreature(kElsewhere, 12));
    add(planetAt(kAtCraft, "Ostrada"));
    app->resolveContacts();
    EXPECT_EQ(app->bodies[a].size, 5);
    EXPECT_EQ(app->bodies[b].size, 5);
    EXPECT_TRUE(app->messages.lines.empty());
}

TEST_F(Contacts, AfterAnAreaChangeTheRestOfThePassIsSkipped) {
    // A hostile companion following the craft is carried into the new system,
    // still overlapping it. Had the pass gone on over the new list, its turn
    // as the first of a pair would sound the craft-hit cue.
    add(starAt(kAtCraft, 4242));
    Body hostile = companionAt(kAtCraft, 1);
    hostile.team = 12;
    // Following mode is what gets it carried along; a drifting companion would stay behind and the
    // case would test nothing.
    hostile.moveMode = kMoveFollow;
    add(hostile);
    inGalaxy = true;
    app->exploredStars.assign(3, false);
    app->resolveContacts();
    EXPECT_FALSE(inGalaxy);
    EXPECT_EQ(app->contactGrace, 100);
    // Bodies brought along come last in the new list. The test stops if this one did not arrive,
    // since a silent cue would then prove nothing.
    ASSERT_TRUE(app->bodies.back().companion);
    EXPECT_EQ(app->bodies.back().team, 12);
    EXPECT_EQ(plays(app->hush2Player), 0);
    // The craft's 20 less one hit of 2. A second contact in the new system would take it lower.
    EXPECT_EQ(app->bodies[0].size, 18);  // the one hit the craft took before the star
    EXPECT_EQ(app->messages.lines, std::vector<std::string>{"Vegalune"});
}

/*
 * Enters Areas by seed and level on a started game and checks what the entry leaves behind: the
 * body list, background colour, music paths, world pace, galaxy offset and log lines. A positive
 * seed builds a star system, -1 the current galaxy from the global galaxySeed, and another
 * negative seed a gate's new galaxy. Index 0 is the craft, generated bodies follow, and companions
 * brought along come last. Since the kit's random sequence and the world globals are shared, the
 * tests seed or set them just before the entry that depends on them.
 */
#include "game/area_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "game/area_music.h"
#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "summary/body_fields.h"
#include "support/started_game.h"

using kit::headless::DrawKind;

namespace {

struct Stems {
    std::string beat, kick, bass, lead;
    bool operator==(const Stems&) const = default;
};

// The fields are filled by position, so this order must match the struct; the bass stem is the
// path loaded in chimePlayer.
Stems stemsOf(const ofApp& app) {
    return {app.beatPlayer.path(), app.kickPlayer.path(), app.chimePlayer.path(), app.leadPlayer.path()};
}

// Keeps the list's order, so comparing two results checks the number of bodies and their places as
// well as their contents.
std::vector<uint64_t> hashes(const std::vector<Body>& bodies) {
    std::vector<uint64_t> out;
    for (const Body& body : bodies) out.push_back(hashBody(body));
    return out;
}

// Returns the list's size when there is no sun, which the caller's check for index 2 or 3 then
// turns down.
size_t firstSun(const std::vector<Body>& bodies) {
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i].sunMark) return i;
    }
    return bodies.size();
}

// A companion the player has touched: it follows and comes along to the next Area.
Body followingCompanion(float offsetX) {
    // The x offset works as a tag: two followers built with different values can be told apart by
    // hash after an entry, which shows that their order was kept.
    Body companion;
    companion.companion = true;
    companion.moveMode = kMoveFollow;
    companion.team = kTeamPlayer;
    companion.life = -1;
    companion.followOffset = {offsetX, 5, 0};
    companion.name = "follower";
    return companion;
}

}  // namespace

TEST(AreaEntry, SameSeedAndLevelGiveTheSameArea) {
    auto app = startGame(101);
    for (float level : {1.0f, 2.5f, 7.25f}) {
        // The two entries start from different shared streams, 1 and 2, so equal bodies can only
        // come from the Area's own seed and level.
        kit::srand(1);
        app->enterArea(987654, level);
        const std::vector<Body> first = app->bodies;
        const Stems firstStems = stemsOf(*app);

        kit::srand(2);  // a different stream before the entry changes only the background
        app->enterArea(987654, level);
        EXPECT_EQ(hashes(app->bodies), hashes(first)) << "level " << level;
        EXPECT_EQ(stemsOf(*app), firstStems);
        // Names and positions are compared one by one as well, so that a failure shows the
        // differing values and not just two hashes.
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(app->bodies[i].name, first[i].name);
            EXPECT_EQ(app->bodies[i].pos, first[i].pos);
        }
    }
}

TEST(AreaEntry, BackgroundIsDrawnBeforeTheReseed) {
    auto app = startGame(102);
    kit::srand(4321);
    // The draws come in the order blue, green, red, while Color takes red first. Swapping two of
    // these lines would expect the right numbers in the wrong channels.
    const int blue = static_cast<int>(kit::random(100, 200));
    const int green = static_cast<int>(kit::random(100, 200));
    const int red = static_cast<int>(kit::random(100, 200));
    kit::srand(4321);
    // Drops what starting the game drew, so that calls[0] below is the first draw call of the
    // entry itself.
    kit::headless::clearRecords();
    app->enterArea(55555, 3.0f);
    const auto& calls = kit::headless::drawCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].kind, DrawKind::Clear);
    EXPECT_EQ(calls[0].color, (Color{red, green, blue, 255}));
    EXPECT_EQ(kit::headless::backgroundColor(), (Color{red, green, blue, 255}));
    // The upper bound of 200 is not reached and the cast cuts off the fraction, so a channel lies
    // in 100 to 199.
    for (int channel : {red, green, blue}) {
        EXPECT_GE(channel, 100);
        EXPECT_LE(channel, 199);
    }
}

TEST(AreaEntry, GalaxySeedGivesFixedSkyStemsAndTheStarsOfTheGalaxySeed) {
    auto app = startGame(103);
    // Kept because a galaxy is laid out relative to this offset; the second visit must start from
    // the same value or the positions could not be equal.
    const Shift2 offset = app->galaxyOffset;
    app->enterArea(-1, 1.0f);
    const std::vector<Body> galaxy = app->bodies;
    const Stems stems = stemsOf(*app);

    app->enterArea(31337, 2.0f);  // a star system in between
    worldTickInterval = 20.0f;    // as a moment leaves it
    // Another shared stream than on the first visit: the stars must not depend on it, and the
    // background must be the fixed colour instead of a drawn one.
    kit::srand(999);
    kit::headless::clearRecords();
    app->galaxyOffset = offset;
    app->enterArea(-1, 1.0f);

    EXPECT_EQ(kit::headless::backgroundColor(), (Color{208, 231, 250, 255}));
    EXPECT_EQ(worldTickInterval, 5.0f);
    EXPECT_EQ(stemsOf(*app), stems);
    EXPECT_EQ(stems.lead, "sounds/leaving1.wav");
    ASSERT_EQ(app->bodies.size(), galaxy.size());
    // Starts at 1, since index 0 is the craft, which is carried from Area to Area and is not drawn
    // from the galaxy's seed.
    for (size_t i = 1; i < galaxy.size(); ++i) {
        EXPECT_EQ(app->bodies[i].name, galaxy[i].name) << i;
        EXPECT_EQ(app->bodies[i].pos, galaxy[i].pos) << i;
        EXPECT_EQ(app->bodies[i].gate, galaxy[i].gate) << i;
    }
}

// Being negative is not enough: -777 is a galaxy too and leaves the interval at 20, while -1 sets
// it back to 5.
TEST(AreaEntry, OnlyTheGalaxyRestoresTheWorldsPace) {
    auto app = startGame(104);
    worldTickInterval = 20.0f;
    app->enterArea(777, 1.0f);
    EXPECT_EQ(worldTickInterval, 20.0f);
    app->enterArea(-777, 1.0f);
    EXPECT_EQ(worldTickInterval, 20.0f);
    app->enterArea(-1, 1.0f);
    EXPECT_EQ(worldTickInterval, 5.0f);
}

// Walks the list once in the order it is built: craft, one or two creatures of the Area's level,
// three suns, level-0 creatures, companions, planets. With level 1.0 and the first sun at 2, the
// suns are 2 to 4, level-0 creatures 5 to 100, one companion is at 101 and planets start at 102.
TEST(AreaEntry, StarSystemPopulation) {
    auto app = startGame(105);
    struct Case {
        int32_t seed;
        float level;
        size_t creatures;  // ceil(level + 100), the craft's place included
    };
    // The count rounds up: 2.5 gives 102.5 and so 103, and 10.9 gives 111, while a whole level
    // such as 4.0 gives 104 exactly.
    const Case cases[] = {{11, 1.0f, 101}, {22, 2.5f, 103}, {33, 4.0f, 104}, {44, 10.9f, 111},
                          {55, 1.0f, 101}, {66, 3.3f, 104}, {77, 5.5f, 106}, {88, 1.0f, 101}};
    std::vector<size_t> sunsAt;
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        app->enterArea(c.seed, c.level);
        const auto& bodies = app->bodies;
        EXPECT_TRUE(bodies[0].isPlayer);

        // The first sun's index fixes the rest of the layout, so the test stops here if it is
        // neither 2 nor 3; the loops below would otherwise check the wrong bodies.
        const size_t pi = firstSun(bodies);
        ASSERT_TRUE(pi == 2 || pi == 3) << pi;
        sunsAt.push_back(pi);
        for (size_t k = 1; k < pi; ++k) {
            EXPECT_GE(bodies[k].team, 10) << k;
            EXPECT_GE(bodies[k].maxSpeed, 1.0f) << "a creature of the Area's level, " << k;
        }
        for (size_t k = pi; k < pi + 3; ++k) {
            const Body& sun = bodies[k];
            EXPECT_TRUE(sun.sunMark);
            EXPECT_EQ(sun.team, kTeamStar);
            EXPECT_EQ(sun.name, " ");
            EXPECT_GE(sun.size, 10);
            EXPECT_LE(sun.size, 19);
            EXPECT_EQ(sun.color, (Color{255, 255, 255, 255}));
            EXPECT_EQ(sun.alpha, 180);
        }
        // The creature count includes the craft, the leading creatures and the suns, so it is the
        // end index of this stretch and not its length.
        for (size_t k = pi + 3; k < c.creatures; ++k) {
            EXPECT_GE(bodies[k].team, 10) << k;
            EXPECT_FALSE(bodies[k].sunMark) << k;
            EXPECT_EQ(bodies[k].maxSpeed, 0.0f) << "a level-0 creature, " << k;
        }
        size_t k = c.creatures;
        // There are as many companions as creatures before the suns: one when the first sun is at
        // 2, two when it is at 3. k goes on from here to the planets.
        for (size_t n = 1; n < pi; ++n, ++k) {
            ASSERT_LT(k, bodies.size());
            const Body& companion = bodies[k];
            EXPECT_TRUE(companion.companion);
            EXPECT_EQ(companion.team, kTeamPlayer);
            EXPECT_EQ(companion.moveMode, kMoveDrift);
            EXPECT_EQ(companion.radius, 20);
            EXPECT_EQ(companion.life, -1);
            EXPECT_EQ(companion.maxSpeed, 1.0f);
            EXPECT_FALSE(companion.canBirth);
            EXPECT_EQ(companion.color, app->playerColor);
            EXPECT_EQ(companion.shotLife, 200.0f);
            EXPECT_GE(companion.shotSpeed, 2.1f);
            EXPECT_LT(companion.shotSpeed, 3.1f);
            EXPECT_LE(std::fabs(companion.followOffset.x), 102.0f);
            EXPECT_LE(std::fabs(companion.followOffset.y), 76.0f);
        }
        // Whatever is left after the companions must be planets. Had k run past the end, this
        // unsigned difference would wrap to a huge number and fail the upper bound.
        const size_t planets = bodies.size() - k;
        EXPECT_GE(planets, 1u);
        EXPECT_LE(planets, 7u);
        for (; k < bodies.size(); ++k) {
            EXPECT_EQ(bodies[k].team, kTeamPlanet);
            EXPECT_EQ(bodies[k].radius, 2 * bodies[k].size);
            EXPECT_EQ(bodies[k].life, -1);
            EXPECT_FALSE(bodies[k].canBirth);
        }
        EXPECT_EQ(app->contactGrace, app->contactGraceTicks);
    }
    // Both layouts turn up.
    EXPECT_NE(std::count(sunsAt.begin(), sunsAt.end(), 2u), 0);
    EXPECT_NE(std::count(sunsAt.begin(), sunsAt.end(), 3u), 0);
}

// In a galaxy the places that hold creatures, companions and planets in a system all hold stars.
// At level 1.0 that is 100 places after the craft's, plus 2 to 9 more, so 102 to 109 stars.
TEST(AreaEntry, GalaxyPopulation) {
    auto app = startGame(106);
    struct Case {
        int32_t seed;
        float level;
        size_t creatures;
    };
    const Case cases[] = {{-1, 1.0f, 101}, {-2024, 3.5f, 104}, {-99, 1.0f, 101}, {-123456, 6.2f, 107}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        app->enterArea(c.seed, c.level);
        const auto& bodies = app->bodies;
        // Stars for the creatures' places after the craft's, 1 or 2 companions and 1 to 7 planets.
        const size_t stars = bodies.size() - 1;
        EXPECT_GE(stars, c.creatures - 1 + 1 + 1);
        EXPECT_LE(stars, c.creatures - 1 + 2 + 7);
        // Counts the unbroken run of gates from index 1. The loop below then demands a gate
        // exactly up to that index, so a stray gate further on fails.
        size_t gates = 0;
        while (gates + 1 < bodies.size() && bodies[gates + 1].gate) ++gates;
        EXPECT_GE(gates, 3u);
        EXPECT_LE(gates, 6u);
        for (size_t k = 1; k < bodies.size(); ++k) {
            const Body& star = bodies[k];
            EXPECT_EQ(star.team, kTeamStar) << k;
            EXPECT_EQ(star.name.size(), 9u) << k;
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(star.name[0]))) << star.name;
            EXPECT_EQ(star.gate, k <= gates) << k;
            EXPECT_FALSE(star.companion) << k;
            EXPECT_FALSE(star.sunMark) << k;
        }
    }
}

TEST(AreaEntry, AGatesGalaxyHasTheStarsOfItsSeedAndStartsUnscrolled) {
    auto app = startGame(107);
    const int32_t gateSeed = 4455667;
    // Entry with -1 takes its stars from this global, so it has to be set before the call for both
    // galaxies to share one seed.
    galaxySeed = gateSeed;
    app->galaxyOffset = Shift2{0, 0};
    app->enterArea(-1, 1.0f);
    const std::vector<Body> home = app->bodies;

    // Not zero on purpose: the checks below would prove nothing about the reset if the offset
    // already was 0, 0.
    app->galaxyOffset = Shift2{250, -40};
    app->enterArea(-gateSeed, 2.0f);
    EXPECT_EQ(app->galaxyOffset.x, 0.0f);
    EXPECT_EQ(app->galaxyOffset.y, 0.0f);
    // Both rebuilds draw their stars from a stream seeded with the same number.
    const size_t common = std::min(home.size(), app->bodies.size());
    // The levels differ, 1.0 against 2.0, and so may the list lengths; only the shared part is
    // compared. The bound makes sure that this part is more than a handful of stars.
    ASSERT_GT(common, 100u);
    for (size_t i = 1; i < common; ++i) {
        EXPECT_EQ(app->bodies[i].name, home[i].name) << i;
        EXPECT_EQ(app->bodies[i].pos, home[i].pos) << i;
    }
}

TEST(AreaEntry, TheGalaxyIsLaidOutWhereThePlayerLeftIt) {
    auto app = startGame(108);
    app->galaxyOffset = Shift2{0, 0};
    app->enterArea(-1, 1.0f);
    const std::vector<Body> still = app->bodies;
    // Both values are exact in binary, so the shift can be compared without a tolerance. The
    // offset is subtracted: y at -120.25 moves the bodies by +120.25.
    app->galaxyOffset = Shift2{300.5f, -120.25f};
    app->enterArea(-1, 1.0f);
    ASSERT_EQ(app->bodies.size(), still.size());
    // Starts at 0, unlike the other galaxy comparisons, because the craft is shifted along with
    // the stars.
    for (size_t i = 0; i < still.size(); ++i) {
        EXPECT_EQ(app->bodies[i].pos.x, still[i].pos.x - 300.5f) << i;
        EXPECT_EQ(app->bodies[i].pos.y, still[i].pos.y + 120.25f) << i;
    }
}

TEST(AreaEntry, CraftAndFollowingCompanionsComeAlong) {
    auto app = startGame(109);
    // This reference is used only before the push_back calls below, which may move the vector's
    // storage; craftBefore is a copy and stays valid.
    Body& craft = app->bodies[0];
    craft.size = 33;
    craft.maxSpeed = 5.0f;
    craft.name = "craft";
    const Body craftBefore = craft;
    Body drifting = followingCompanion(1);
    drifting.moveMode = kMoveDrift;  // not yet touched: stays behind
    app->bodies.push_back(followingCompanion(10));
    app->bodies.push_back(drifting);
    app->bodies.push_back(followingCompanion(20));
    Body followerNoCompanion = followingCompanion(30);
    followerNoCompanion.companion = false;  // a guard shot follows too, but is no companion
    app->bodies.push_back(followerNoCompanion);

    // The three entries run one after another on the same game, a system and two kinds of galaxy,
    // so the followers must survive repeated moves without being lost or doubled.
    for (int32_t seed : {2468, -1, -97531}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A scrolled galaxy shifts the craft's position, so the offset is cleared to keep the
        // craft comparable with the copy taken before.
        app->galaxyOffset = Shift2{0, 0};
        app->enterArea(seed, 1.5f);
        const auto& bodies = app->bodies;
        ASSERT_GE(bodies.size(), 3u);
        EXPECT_EQ(bodies[0].size, 33);
        EXPECT_EQ(bodies[0].name, "craft");
        EXPECT_EQ(hashBody(bodies[0]), hashBody(craftBefore));
        const Body& last = bodies[bodies.size() - 1];
        const Body& beforeLast = bodies[bodies.size() - 2];
        EXPECT_EQ(hashBody(beforeLast), hashBody(followingCompanion(10)));
        EXPECT_EQ(hashBody(last), hashBody(followingCompanion(20)));
        // All four added bodies carry this name, so a count of 2 shows that the drifting one and
        // the one that is no companion stayed behind.
        const auto followers =
            std::count_if(bodies.begin(), bodies.end(), [](const Body& b) { return b.name == "follower"; });
        EXPECT_EQ(followers, 2);
    }
}

TEST(AreaEntry, ExploredBitsMarkTheirStarsAndNothingBeyondTheGalaxy) {
    auto app = startGame(110);
    app->enterArea(-1, 1.0f);
    for (size_t i = 0; i < app->bodies.size(); ++i) EXPECT_FALSE(app->bodies[i].explored) << i;

    const size_t size = app->bodies.size();
    // A bit's index is the body's index. The list is made longer than the galaxy so that the bits
    // from size onwards test the bound: they must be ignored, not written past the last body.
    app->exploredStars.assign(size + 400, false);
    app->exploredStars[5] = true;
    app->exploredStars[size - 1] = true;
    app->exploredStars[size] = true;        // one past the end of this galaxy
    app->exploredStars[size + 250] = true;  // from a much larger one
    app->enterArea(-1, 1.0f);
    ASSERT_EQ(app->bodies.size(), size);
    for (size_t i = 0; i < size; ++i) {
        EXPECT_EQ(app->bodies[i].explored, i == 5 || i == size - 1) << i;
    }
}

// A draw above 30 has the level taken off twice, cut to a whole number after each step, and 5 is
// the least period. 35 at 2.5 gives 32.5, so 32, then 29.5, so 29; cutting only once would give
// 30. The draw decides, not the reduced value: 31 at 1.0 passes 30 and still ends at 29.
TEST(AreaEntry, CompanionBirthPeriodTakesTheLevelOffTwiceAboveThirty) {
    struct Case {
        int32_t draw;
        float level;
        int32_t period;
    };
    const Case cases[] = {
        {40, 4.0f, 32}, {8, 5.0f, 5},  {30, 4.0f, 26}, {31, 1.0f, 29}, {79, 0.0f, 79},
        {5, 0.0f, 5},   {10, 2.5f, 7}, {35, 2.5f, 29}, {6, 1.0f, 5},   {79, 10.9f, 57},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(companionBirthPeriod(c.draw, c.level), c.period) << c.draw << " at level " << c.level;
    }
}

TEST(AreaEntry, EachCompanionLogsTheLevelAtNoticeLevel) {
    EXPECT_EQ(levelText(1.0f), "1");
    EXPECT_EQ(levelText(2.5f), "2.5");
    EXPECT_EQ(levelText(4.0f), "4");
    // As a stream writes a float, across the levels a long game reaches and
    // beyond, where six digits and exponents begin.
    for (const float level : {1.1f, 0.1f, 3.14159274f, 10.9f, 123456.7f, 1234567.0f, 1e-5f, -2.75f, 1e30f}) {
        std::ostringstream stream;
        stream << level;
        EXPECT_EQ(levelText(level), stream.str()) << level;
    }
    // Steps of 0.05 from 1.0 to 100.95, where float rounding could show in the text if it were
    // written with too many digits.
    for (int k = 0; k < 2000; ++k) {
        const float level = 1.0f + 0.05f * static_cast<float>(k);
        std::ostringstream stream;
        stream << level;
        ASSERT_EQ(levelText(level), stream.str()) << level;
    }

    auto app = startGame(111);
    kit::headless::clearRecords();
    app->enterArea(8642, 2.5f);
    const size_t companions =
        std::count_if(app->bodies.begin(), app->bodies.end(), [](const Body& b) { return b.companion; });
    size_t notices = 0;
    for (const auto& line : kit::headless::logLines()) {
        if (line.level == kit::LogLevel::Notice && line.text == "2.5") ++notices;
    }
    // Without this bound, zero companions and zero notices would count as equal and the check
    // below would pass on an empty case.
    EXPECT_GE(companions, 1u);
    EXPECT_EQ(notices, companions);
}

// The music an entry plays, as a look ahead knows it before the entry: the
// same files, and the shared sequence neither moved nor counted for it.
TEST(AreaEntry, ItsMusicIsKnownBeforehandWithoutMovingTheSequence) {
    auto app = startGame(17);
    for (const int32_t seed : {-1, 1, 7, 4242, 987654, -31337, 2147483647}) {
        kit::srand(99);
        const uint64_t draws = kit::randomDrawCount();
        const std::vector<std::string> ahead = areaMusicFiles(seed);
        EXPECT_EQ(kit::randomDrawCount(), draws);
        // The count alone would miss a reseed, so the next value is also compared with a fresh
        // sequence from 99. That comparison uses up one shared draw, which must not change the
        // music the entry then picks.
        kit::RandomSequence untouched{99};
        EXPECT_EQ(kit::rand(), untouched.rand()) << "the shared sequence stayed where it was";

        app->enterArea(seed, 1.0f);
        EXPECT_EQ(ahead, (std::vector<std::string>{app->beatPlayer.path(), app->leadPlayer.path()})) << seed;
    }
}

// The flag says whether the craft is in the galaxy. There a plain star gives its own seed, 555,
// and a gate the negated one, -555, as negative seeds build galaxies; outside it a plain star
// gives -1.
TEST(AreaEntry, TheAreaAStarEntersDependsOnWhereTheCraftIs) {
    Body star;
    star.seed = 555;
    EXPECT_EQ(areaSeedEnteredBy(star, true), 555) << "a star's system";
    EXPECT_EQ(areaSeedEnteredBy(star, false), -1) << "a sun, back to the galaxy";
    star.gate = true;
    EXPECT_EQ(areaSeedEnteredBy(star, true), -555) << "a gate's new galaxy";
}

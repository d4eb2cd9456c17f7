/*
 * Checks how bodies are generated from random rolls: first the tables that turn a roll into a
 * class, size, colour, fire mode or gift, then whole bodies of each kind. Many tests count draws
 * as well as results, because every draw moves the shared random sequence and so changes all that
 * is generated after it. The replay tests seed the generator, make the expected draws by hand,
 * seed it again with the same number and compare what generate() produces. A change to the order
 * or number of draws in generation must therefore be matched in these replays.
 */
#include "world/generation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "kit/headless.h"
#include "kit/kit.h"
#include "support/draw_counter.h"
#include "world/body.h"

namespace {

// Each test starts with the same headless state and a 1024 by 768 window, and resets it afterwards
// so that nothing carries over to the next test.
class Generation : public ::testing::Test {
protected:
    void SetUp() override { kit::headless::reset(1024, 768); }
    void TearDown() override { kit::headless::reset(); }
};

// The cast drops the fraction, so whole(3.5, 11.5) gives 3 to 11. Each call makes one kit::random
// call, so in a replay it has to stand exactly where generation makes its own.
int32_t whole(float a, float b) { return static_cast<int32_t>(kit::random(a, b)); }

// Tries the rolls 5, 15 and so on up to 95, one from the middle of each band of ten, and looks for
// an exact colour match.
bool isMPaletteColor(Color c) {
    for (float q = 5; q < 100; q += 10) {
        if (mStarColor(q) == c) return true;
    }
    return false;
}

}  // namespace

TEST_F(Generation, StarClassBoundaries) {
    struct Case {
        float roll;
        StarClass starClass;
    };
    const Case cases[] = {
        {0.0001f, StarClass::B}, {0.13f, StarClass::B}, {0.14f, StarClass::A}, {0.6f, StarClass::A},
        {0.61f, StarClass::F},   {3.0f, StarClass::F},  {3.01f, StarClass::G}, {7.6f, StarClass::G},
        {7.7f, StarClass::K},    {12.0f, StarClass::K}, {12.1f, StarClass::K}, {12.2f, StarClass::M},
        {99.9f, StarClass::M},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(starClassName(starClassFor(c.roll)), starClassName(c.starClass)) << c.roll;
    }
}

TEST_F(Generation, StarLooksDrawEveryRowTheRollPasses) {
    struct Case {
        float roll;
        uint64_t draws;
        int minSize, maxSize;
    };
    const Case cases[] = {
        {12.2f, 2, 3, 6},  {12.0f, 3, 7, 9},   {7.0f, 4, 9, 10},
        {2.0f, 8, 11, 14}, {0.5f, 11, 14, 17}, {0.1f, 14, 18, 65},
    };
    kit::srand(3);
    for (const Case& c : cases) {
        for (int i = 0; i < 50; ++i) {
            Body star;
            // Created right before the call, so that the count covers dressStar alone.
            DrawCounter draws;
            dressStar(star, c.roll);
            EXPECT_EQ(draws.count(), c.draws) << c.roll;
            EXPECT_GE(star.size, c.minSize) << c.roll;
            EXPECT_LE(star.size, c.maxSize) << c.roll;
            const Color col = star.color;
            EXPECT_EQ(col.a, 255);
            switch (starClassFor(c.roll)) {
                case StarClass::M:
                    EXPECT_TRUE(isMPaletteColor(col)) << c.roll;
                    break;
                case StarClass::K:
                    EXPECT_EQ(col, Color(251, 190, 233));
                    break;
                case StarClass::G:
                    EXPECT_EQ(col, Color(214, 212, 125));
                    break;
                case StarClass::F:
                    // Blue stays below 255 for F and is exactly 255 for A and B.
                    // ManyStarsKeepTheirClassesSizesAndShares uses this to tell the classes apart.
                    EXPECT_TRUE(col.r >= 114 && col.r < 228 && col.g >= 116 && col.g < 232 && col.b >= 248 &&
                                col.b < 255);
                    break;
                case StarClass::A:
                    EXPECT_TRUE(col.r >= 92 && col.r < 186 && col.g >= 102 && col.g < 204 && col.b == 255);
                    break;
                case StarClass::B:
                    EXPECT_TRUE(col.r >= 81 && col.r < 162 && col.g >= 92 && col.g < 185 && col.b == 255);
                    break;
            }
        }
    }
}

// Every class's size range whole, from both ends: every size it allows turns
// up and no other.
TEST_F(Generation, EachStarClassReachesEverySizeOfItsRangeAndNoOther) {
    struct Case {
        float roll;
        int minSize, maxSize;
    };
    const Case cases[] = {{50.0f, 3, 6},  {12.0f, 7, 9},  {7.0f, 9, 10},
                          {2.0f, 11, 14}, {0.5f, 14, 17}, {0.1f, 18, 65}};
    kit::srand(11);
    for (const Case& c : cases) {
        std::set<int32_t> sizes;
        // The widest range, B, has 48 sizes, so 3000 tries give each about 62 chances to turn up.
        // The fixed seed makes the outcome the same on every run.
        for (int i = 0; i < 3000; ++i) {
            Body star;
            dressStar(star, c.roll);
            sizes.insert(star.size);
        }
        std::set<int32_t> expected;
        for (int32_t size = c.minSize; size <= c.maxSize; ++size) expected.insert(size);
        // Comparing whole sets catches both a size that never appears and one outside the range.
        EXPECT_EQ(sizes, expected) << starClassName(starClassFor(c.roll));
    }
}

// A galaxy's worth of generated stars: each has the size range of the class
// its colour shows, and the classes come about as often as their rolls allow
// (0.13 % B, 0.47 % A, 2.4 % F, 4.6 % G, 4.5 % K, the rest M).
TEST_F(Generation, ManyStarsKeepTheirClassesSizesAndShares) {
    kit::srand(2024);
    constexpr int kStars = 30000;
    std::map<std::string, int> count;
    for (int i = 0; i < kStars; ++i) {
        Body star;
        // The class roll is not kept for the test to read, so the class is worked out from the
        // looks below.
        star.generate(kKindStar, 0.0f);
        const Color c = star.color;
        std::string starClass;
        int minSize = 0, maxSize = 0;
        if (isMPaletteColor(c)) {
            starClass = "M", minSize = 3, maxSize = 6;
        } else if (c == Color(251, 190, 233)) {
            starClass = "K", minSize = 7, maxSize = 9;
        } else if (c == Color(214, 212, 125)) {
            starClass = "G", minSize = 9, maxSize = 10;
        } else if (c.b >= 248 && c.b < 255) {
            // A and B share blue 255, and their red and green ranges overlap, so colour cannot
            // separate them. Size can: A ends at 17 and B begins at 18.
            starClass = "F", minSize = 11, maxSize = 14;
        } else if (c.b == 255 && star.size <= 17) {
            starClass = "A", minSize = 14, maxSize = 17;
        } else {
            starClass = "B", minSize = 18, maxSize = 65;
        }
        ++count[starClass];
        EXPECT_GE(star.size, minSize) << starClass << " star " << i;
        EXPECT_LE(star.size, maxSize) << starClass << " star " << i;
        EXPECT_EQ(star.radius, star.size * 2 + 3);
        // The same float arithmetic, cut to a whole number: size 5 gives 2.5 and so 2, size 65
        // gives 20.5 and so 20.
        EXPECT_EQ(star.damage, static_cast<int32_t>(static_cast<float>(star.size) * 0.3f + 1.0f));
    }
    // Each share is the width of the class's band of rolls, in percent. The rolls run from 0.0001
    // to 99.9 rather than from 0 to 100, hence the division by that span below.
    const std::map<std::string, double> share{{"B", 0.13 - 0.0001}, {"A", 0.6 - 0.13}, {"F", 3.0 - 0.6},
                                              {"G", 7.6 - 3.0},     {"K", 12.1 - 7.6}, {"M", 99.9 - 12.1}};
    for (const auto& [starClass, percent] : share) {
        const double expected = kStars * percent / (99.9 - 0.0001);
        // Four standard deviations of a count, and never less than 12 stars.
        const double slack = std::max(12.0, 4.0 * std::sqrt(expected));
        // Reading count with [] gives 0 for a class that never appeared, so a missing class fails
        // here instead of being passed over.
        EXPECT_NEAR(count[starClass], expected, slack) << starClass;
    }
}

// Each bound is excluded from its own band: 9.99 still takes the first colour and 10 takes the
// next.
TEST_F(Generation, MPalettePicksByTheFirstBoundAbove) {
    struct Case {
        float q;
        Color color;
    };
    const Case cases[] = {
        {0, {193, 150, 129}},      {9.99f, {193, 150, 129}},  {10, {247, 205, 177}},
        {35, {255, 206, 183}},     {69.99f, {253, 235, 239}}, {70, {211, 136, 101}},
        {79.99f, {211, 136, 101}}, {80, {225, 195, 188}},     {99.99f, {225, 195, 188}},
    };
    for (const Case& c : cases) EXPECT_EQ(mStarColor(c.q), c.color) << c.q;
}

// A bound belongs to the kind above it: 80.0 is an Iceball and 79.9 a Gas Giant. Each kind passed
// on the way down costs one draw, from 1 for an Iceball to 8 for a world with life, and the last
// draw decides the size.
TEST_F(Generation, PlanetKindsAndTheirSizes) {
    struct Case {
        float roll;
        const char* kind;
        uint64_t draws;
        int minSize, maxSize;
    };
    const Case cases[] = {
        {99.9f, "Iceball", 1, 10, 19},
        {80.0f, "Iceball", 1, 10, 19},
        {79.9f, "Gas Giant", 2, 50, 199},
        {20.0f, "Gas Giant", 2, 50, 199},
        {19.99f, "Ringed Gas Giant", 3, 50, 199},
        {15.0f, "Ringed Gas Giant", 3, 50, 199},
        {10.0f, "Ringed Gas Giant", 3, 50, 199},
        {9.99f, "Asteroids", 4, 8, 14},
        {5.0f, "Asteroids", 4, 8, 14},
        {4.99f, "Rock world without atmosphere", 5, 10, 19},
        {2.0f, "Rock world without atmosphere", 5, 10, 19},
        {1.99f, "Rocky cold world with atmosphere", 6, 10, 19},
        {0.01f, "Rocky cold world with atmosphere", 6, 10, 19},
        {0.0099f, "Water World", 7, 10, 19},
        {0.001f, "Water World", 7, 10, 19},
        {0.0009f, "World with life!", 8, 10, 19},
        {0.0001f, "World with life!", 8, 10, 19},
    };
    kit::srand(8);
    for (const Case& c : cases) {
        EXPECT_STREQ(planetKindName(planetKindFor(c.roll)), c.kind) << c.roll;
        for (int i = 0; i < 50; ++i) {
            Body planet;
            DrawCounter draws;
            sizePlanet(planet, c.roll);
            EXPECT_EQ(draws.count(), c.draws) << c.roll;
            EXPECT_GE(planet.size, c.minSize) << c.roll;
            EXPECT_LE(planet.size, c.maxSize) << c.roll;
        }
    }
}

// Every planet kind's size range whole, from both ends.
TEST_F(Generation, EachPlanetKindReachesEverySizeOfItsRangeAndNoOther) {
    struct Case {
        float roll;
        int minSize, maxSize;
    };
    const Case cases[] = {{90.0f, 10, 19}, {50.0f, 50, 199}, {15.0f, 50, 199}, {7.0f, 8, 14},
                          {3.0f, 10, 19},  {1.0f, 10, 19},   {0.005f, 10, 19}, {0.0005f, 10, 19}};
    kit::srand(12);
    for (const Case& c : cases) {
        std::set<int32_t> sizes;
        // Gas giants have 150 possible sizes, so more tries are made than for stars; each size
        // gets about 27 chances.
        for (int i = 0; i < 4000; ++i) {
            Body planet;
            sizePlanet(planet, c.roll);
            sizes.insert(planet.size);
        }
        std::set<int32_t> expected;
        for (int32_t size = c.minSize; size <= c.maxSize; ++size) expected.insert(size);
        EXPECT_EQ(sizes, expected) << planetKindName(planetKindFor(c.roll));
    }
}

// Both ends of each band are listed. The rolls run from 0 to 89, since creatures draw whole(0,
// 90), and the bands are uneven: mode 1 takes 30 of the 90 rolls and mode 270 takes 10.
TEST_F(Generation, CreatureFireModeTable) {
    struct Case {
        int roll;
        float fireMode;
    };
    const Case cases[] = {{0, 0},    {4, 0},    {5, 2},    {9, 2},   {10, 360}, {29, 360}, {30, 270},
                          {39, 270}, {40, 180}, {49, 180}, {50, 90}, {59, 90},  {60, 1},   {89, 1}};
    for (const Case& c : cases) EXPECT_EQ(creatureFireModeFor(c.roll), c.fireMode) << c.roll;
}

// Every ten rolls form one gift, so the table has a row for each ten and both ends of the first.
// Every gift draws a timer; the torpedo makes a second draw for its shot size.
TEST_F(Generation, GiftTable) {
    struct Case {
        int roll;
        const char* name;
        float fireMode;
        int periodFactor;  // birth period as a multiple of the timer; 0 for a fixed period
        int32_t fixedPeriod;
        uint64_t draws;
        bool bigShots;
        int32_t shotsExplode;
    };
    const Case cases[] = {
        {0, "We shoot Homing missiles!", 0, 1, 0, 1, false, 0},
        {9, "We shoot Homing missiles!", 0, 1, 0, 1, false, 0},
        {10, "We shoot up!", 360, 1, 0, 1, false, 0},
        {25, "We shoot left!", 270, 1, 0, 1, false, 0},
        {39, "We shoot down!", 180, 1, 0, 1, false, 0},
        {40, "We shoot right!", 90, 1, 0, 1, false, 0},
        {55, "We shoot ahead!", 1, 1, 0, 1, false, 0},
        {65, "We shoot a big torpedo!", 1, 2, 0, 2, true, 0},
        {70, "We grow you!", 6000, 0, 1000, 1, false, 0},
        {89, "We make you faster!", 7000, 0, 100, 1, false, 0},
        {99, "Exploders!", 1, 2, 0, 1, false, 1},
    };
    kit::srand(11);
    for (const Case& c : cases) {
        EXPECT_STREQ(giftFor(c.roll).name, c.name) << c.roll;
        Body companion;
        DrawCounter draws;
        applyGift(companion, c.roll);
        EXPECT_EQ(draws.count(), c.draws) << c.roll;
        EXPECT_EQ(companion.fireMode, c.fireMode) << c.roll;
        // The timer keeps the first value, so a doubled period makes the first shot come sooner.
        EXPECT_GE(companion.birthTimer, 20) << c.roll;
        EXPECT_LT(companion.birthTimer, 50) << c.roll;
        // With a timer of 30, an ordinary shooting gift has period 30 and the torpedo or exploder
        // gift 60. Gifts with a fixed period still draw the timer, which keeps the number of draws
        // the same.
        if (c.periodFactor > 0) {
            EXPECT_EQ(companion.birthPeriod, c.periodFactor * companion.birthTimer) << c.roll;
        } else {
            EXPECT_EQ(companion.birthPeriod, c.fixedPeriod) << c.roll;
        }
        if (c.bigShots) {
            EXPECT_GE(companion.shotSize, 10.0f);
            EXPECT_LT(companion.shotSize, 20.0f);
        } else {
            EXPECT_EQ(companion.shotSize, 1.0f) << c.roll;
        }
        EXPECT_EQ(companion.shotsExplode, c.shotsExplode) << c.roll;
    }
}

// The first pass predicts the percent and the timer, the second lets giveGift draw them from the
// same seed. If the two draws were swapped, the values would no longer match.
TEST_F(Generation, GiveGiftRollsThePercentFirst) {
    kit::srand(123);
    const int32_t g = whole(0, 100);
    const int32_t timer = whole(20, 50);
    kit::srand(123);
    Body companion;
    DrawCounter draws;
    companion.giveGift();
    EXPECT_EQ(companion.fireMode, giftFor(g).fireMode);
    EXPECT_EQ(companion.birthTimer, timer);
    // Rolls 60 to 69 are the torpedo, the one gift with a third draw.
    EXPECT_EQ(draws.count(), g / 10 == 6 ? 3u : 2u);
}

TEST_F(Generation, UnknownKindAppliesOnlyTheCommonSteps) {
    kit::srand(1);
    Body body;
    body.name = "Kept";
    // Set against the default of true, so that a reset by generate() would be noticed.
    body.canBirth = false;
    body.pulse = 7;
    // A Body used before: every value the common steps set is changed first.
    body.explodes = true;
    body.index = 9;
    body.moveMode = kMoveBounce;
    body.dead = true;
    body.birthReady = true;
    body.birthTimer = 5;
    body.birthPeriod = 7;
    body.team = 12;
    body.shotSpeed = 3;
    body.shotLife = 4;
    body.shotTimer = -1;
    body.fireMode = 90;
    body.alpha = 12;
    body.fade = 3;
    body.companion = true;
    body.isPlayer = true;
    body.spare2 = body.spare3 = body.spare4 = 1;
    body.spare5 = 2;
    body.gate = true;
    body.sunMark = true;
    DrawCounter draws;
    body.generate(7, 0.0f);
    // One draw is for the seed and one for the shot size. Every kind makes these two first, which
    // is why the replays below begin with them.
    EXPECT_EQ(draws.count(), 2u);
    EXPECT_EQ(body.pos, (Vec3{400, 400, 0}));
    EXPECT_EQ(body.team, 0);
    // A life of -1 stays at -1, as does the birth timer below: the closing tick lowers a
    // creature's positive life and timer but leaves this value alone.
    EXPECT_EQ(body.life, -1);
    EXPECT_EQ(body.size, 1);
    EXPECT_EQ(body.radius, 5);
    EXPECT_EQ(body.damage, 1);
    EXPECT_EQ(body.maxSpeed, 0.0f);
    EXPECT_EQ(body.vel.x, 4.0f);
    EXPECT_EQ(body.spawnRange, 4096);
    EXPECT_GE(body.seed, 1);
    EXPECT_GE(body.shotSize, 1.0f);
    EXPECT_LT(body.shotSize, 20.0f);
    EXPECT_FALSE(body.explodes);
    EXPECT_EQ(body.index, 0);
    EXPECT_EQ(body.moveMode, kMoveDrift);
    EXPECT_FALSE(body.dead);
    EXPECT_FALSE(body.birthReady);
    EXPECT_EQ(body.birthTimer, -1);
    EXPECT_EQ(body.birthPeriod, 100);
    EXPECT_EQ(body.shotSpeed, 0.0f);
    EXPECT_EQ(body.shotLife, 0.0f);
    EXPECT_EQ(body.shotTimer, 0.0f);
    EXPECT_EQ(body.fireMode, 0.0f);
    EXPECT_EQ(body.alpha, 230);
    EXPECT_EQ(body.fade, 100);
    EXPECT_FALSE(body.companion);
    EXPECT_FALSE(body.isPlayer);
    EXPECT_EQ(body.spare2 + body.spare3 + body.spare4, 0);
    EXPECT_EQ(body.spare5, 0.01f);
    // A star made again from a gate or a sun is neither until Area entry says so.
    EXPECT_FALSE(body.gate);
    EXPECT_FALSE(body.sunMark);
    // Members generation does not own are left alone.
    EXPECT_EQ(body.name, "Kept");
    EXPECT_FALSE(body.canBirth);
    // The pulse moves from 7 to 8 because generate() ends with one tick of bookkeeping.
    EXPECT_EQ(body.pulse, 8);
}

// A float just below 2^31 is 2147483520, since floats of that size are 128 apart, and this still
// fits. 2^31 itself would not, as the largest int32 is 2147483647.
TEST_F(Generation, SeedStaysInsideItsRange) {
    // The top of the seed's range is 2^31; the largest draw must still fit an int32.
    kit::srand(0);
    int32_t highest = 0;
    for (int i = 0; i < 40000; ++i) {
        Body body;
        body.generate(7, 0.0f);
        EXPECT_GE(body.seed, 1);
        highest = std::max(highest, body.seed);
    }
    // Shows that the top of the range was really reached: about one draw in 290 lies above this
    // value, so some 140 of the 40000 should.
    EXPECT_GT(highest, 2140000000);
}

TEST_F(Generation, LevelZeroLeavesEveryKindWithoutSpeed) {
    kit::srand(17);
    for (int32_t kind : {0, 100, 200, 7}) {
        for (int i = 0; i < 40; ++i) {
            Body body;
            body.generate(kind, 0.0f);
            EXPECT_EQ(body.maxSpeed, 0.0f) << kind;
            EXPECT_EQ(body.shotSpeed, 0.0f) << kind;
            // Even without speed a body keeps a push to the right of at least 1.
            EXPECT_GE(body.vel.x, 1.0f) << kind;
        }
    }
}

TEST_F(Generation, CreatureSpeedIsCappedByTheLevelAndFallsBackToIt) {
    // At level 3 a drifting creature whose roll sends it left (vel.x -2.5, say)
    // ends with the level for both speeds and is pushed right at 4.
    kit::srand(2);
    int leftward = 0;
    int fellBack = 0;
    for (int i = 0; i < 300; ++i) {
        Body body;
        body.generate(kKindCreature, 3.0f);
        EXPECT_LE(body.maxSpeed, 3.0f);
        EXPECT_TRUE(body.maxSpeed >= 1.0f || body.maxSpeed == 3.0f);
        EXPECT_LE(body.shotSpeed, 3.0f);
        EXPECT_GE(body.shotSpeed, 1.0f);
        EXPECT_GE(body.vel.x, 1.0f);
        // Exactly 4 marks the replacement push, since a rolled vel.x hardly ever hits that value.
        if (body.moveMode == kMoveDrift && body.vel.x == 4.0f) {
            // The roll gave vel.x below 1: the shot speed (that vel.x) fell back to
            // the level; twice vel.x either fell back too or stayed from 1 to 2.
            ++leftward;
            EXPECT_EQ(body.shotSpeed, 3.0f);
            // Suppose vel.x was rolled as 0.7: twice that is 1.4 and stays as the top speed, while
            // the shot speed of 0.7 is below 1 and becomes 3. A roll of -2.5 sends both to 3.
            EXPECT_TRUE(body.maxSpeed == 3.0f || (body.maxSpeed >= 1.0f && body.maxSpeed < 2.0f));
            fellBack += body.maxSpeed == 3.0f;
        }
    }
    EXPECT_GT(leftward, 50);
    EXPECT_GT(fellBack, 40);
}

// Replays a creature's draws in their stated order and compares.
TEST_F(Generation, CreatureDrawsComeInTheirOrder) {
    const float level = 1.5f;
    int bouncers = 0, seekers = 0, followers = 0, breeders = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        kit::srand(seed);
        const uint64_t replayStart = kit::randomDrawCount();
        const int32_t bodySeed = static_cast<int32_t>(kit::random(1, 2147483648.0f));
        const float shotSize = kit::random(1, 20);
        const float x = kit::random(-4096, 4096);
        const float y = kit::random(-4096, 4096);
        // At level 1.5 this is 1.6, the half-width of the two velocity draws that follow.
        const float d = level + 0.1f;
        kit::random(-d, d);
        kit::random(-d, d);
        // Separate initialisers run from left to right, so red is drawn before green and blue. As
        // arguments of one call they could be drawn in any order.
        const int32_t red = whole(80, 255), green = whole(80, 255), blue = whole(80, 255);
        kit::random(d + 0.1f, d + 1);
        const int32_t size = whole(level + 2, level + 10);
        const int32_t r = whole(2, level + 10);
        const int32_t p = whole(0, 100);
        int32_t life = whole(100, 300);
        int32_t moveMode = 1;
        // The first life has already been drawn and is replaced, so these creatures make one draw
        // more than the others.
        if (p < 5) {
            moveMode = 0;
            life = whole(300, 1000);
        }
        const int32_t team = whole(10, 20);
        int32_t period = 100;
        int32_t timer = -1;
        float fireMode = 0;
        if (whole(0, 100) < 80) {
            // Period and timer share one draw. The fire mode roll follows it, and only creatures
            // that pass the 80 percent roll make either.
            period = timer = whole(10, 200);
            fireMode = creatureFireModeFor(whole(0, 90));
        }
        // These two rolls are always made, and the later one wins: a creature chosen for both ends
        // with mode 3. One that had mode 0 loses it here but keeps its longer life.
        if (whole(0, 100) < 5) moveMode = 2;
        if (whole(0, 100) < 5) {
            moveMode = 3;
            fireMode = 3;
        }
        // Only creatures still in mode 1 after all the rolls draw a drift velocity, so this test
        // has to come after every change of mode.
        if (moveMode == 1) {
            kit::random(-1.001f - d, d + 1.001f);
            kit::random(-1.001f - d, d + 1.001f);
            kit::random(1, 2.9f);
        }
        const uint64_t expectedDraws = kit::randomDrawCount() - replayStart;

        kit::srand(seed);
        const uint64_t before = kit::randomDrawCount();
        Body body;
        body.generate(kKindCreature, level);
        EXPECT_EQ(kit::randomDrawCount() - before, expectedDraws) << seed;
        EXPECT_EQ(body.seed, bodySeed);
        EXPECT_EQ(body.shotSize, shotSize + level);
        EXPECT_EQ(body.pos, (Vec3{x, y, 0}));
        EXPECT_EQ(body.color, Color(red, green, blue));
        EXPECT_EQ(body.size, size);
        EXPECT_EQ(body.damage, static_cast<int32_t>(size * 0.3f + 1));
        EXPECT_EQ(body.radius, size * 2 + 3);
        EXPECT_EQ(body.fade, r + 15);
        EXPECT_EQ(body.moveMode, moveMode) << seed;
        EXPECT_EQ(body.life, life - 1);  // the bookkeeping at the end counts one tick
        EXPECT_EQ(body.team, team);
        EXPECT_EQ(body.birthPeriod, period);
        // A running timer has already lost one tick, so it is one below the period; -1 stays as it
        // is.
        EXPECT_EQ(body.birthTimer, timer > 0 ? timer - 1 : timer);
        EXPECT_EQ(body.fireMode, fireMode);
        bouncers += moveMode == 3;
        seekers += moveMode == 0;
        followers += moveMode == 2;
        breeders += timer > 0;
    }
    // The seeds reach every branch.
    EXPECT_GT(bouncers, 0);
    EXPECT_GT(seekers, 0);
    EXPECT_GT(followers, 0);
    // About 80 percent of the 400 seeds, or 320, should have a timer.
    EXPECT_GT(breeders, 200);
}

TEST_F(Generation, StarDrawsComeInTheirOrder) {
    int boosted = 0;
    std::set<int> classes;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        kit::srand(seed);
        const uint64_t replayStart = kit::randomDrawCount();
        // These stand for the common seed and shot size draws. Their values are not compared, but
        // each has to use up its place in the sequence.
        kit::rand();
        kit::rand();
        const float x = kit::random(-4096, 4096);
        const float y = kit::random(-4096, 4096);
        float areaLevel = kit::random(1, 6);
        // About one star in ten gets up to 5 more on top of its 1 to 6, and only those make the
        // extra draw.
        if (whole(0, 100) < 10) {
            areaLevel += kit::random(0, 5);
            ++boosted;
        }
        const float classRoll = kit::random(0.0001f, 99.9f);
        classes.insert(static_cast<int>(starClassFor(classRoll)));
        // Dressing a second Body with the same roll uses up exactly the draws the star's looks
        // need and gives the size and colour to compare.
        Body looks;
        dressStar(looks, classRoll);
        NameGenerator names;
        // The length is drawn before makeName starts, because an argument is evaluated before the
        // call. Lengths of 4 to 7 go in, and names of 5 to 8 characters are expected below.
        const std::string name = names.makeName(whole(4, 8));
        const uint64_t expectedDraws = kit::randomDrawCount() - replayStart;

        kit::srand(seed);
        const uint64_t before = kit::randomDrawCount();
        Body star;
        star.generate(kKindStar, 0.0f);
        EXPECT_EQ(kit::randomDrawCount() - before, expectedDraws) << seed;
        EXPECT_EQ(star.pos, (Vec3{x, y, 0}));
        EXPECT_EQ(star.areaLevel, areaLevel);
        EXPECT_EQ(star.size, looks.size);
        EXPECT_EQ(star.color, looks.color);
        EXPECT_EQ(star.name, name);
        EXPECT_GE(star.name.size(), 5u);
        EXPECT_LE(star.name.size(), 8u);
        EXPECT_EQ(star.team, kTeamStar);
        EXPECT_EQ(star.alpha, 255);
        EXPECT_EQ(star.life, -1);
        EXPECT_EQ(star.moveMode, kMoveDrift);
        EXPECT_EQ(star.maxSpeed, 0.0f);
        EXPECT_EQ(star.vel, (Vec3{4, 0, 0}));
    }
    EXPECT_GT(boosted, 10);
    // M, K and G together cover most of the rolls, so 400 seeds should show at least these three.
    EXPECT_GE(classes.size(), 3u);
}

// Planets draw their velocity and colour before their position, whereas stars start with the
// position, so the two replays cannot share their steps.
TEST_F(Generation, PlanetDrawsComeInTheirOrder) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        kit::srand(seed);
        const uint64_t replayStart = kit::randomDrawCount();
        kit::rand();
        kit::rand();
        kit::random(-1.001f, 1.001f);  // vel.x, replaced at the end
        const float vy = kit::random(-1.001f, 1.001f);
        const int32_t red = whole(100, 255), green = whole(100, 255), blue = whole(100, 255);
        kit::random(0.001f, 4);
        const float x = kit::random(-4096, 4096);
        const float y = kit::random(-4096, 4096);
        Body looks;
        // As with stars, a second Body goes through the real sizing step, since the number of
        // draws there depends on the roll, from 1 to 8.
        sizePlanet(looks, kit::random(0.0001f, 99.9f));
        NameGenerator names;
        const std::string name = names.makeName(whole(3, 8));
        const uint64_t expectedDraws = kit::randomDrawCount() - replayStart;

        kit::srand(seed);
        const uint64_t before = kit::randomDrawCount();
        Body planet;
        planet.generate(kKindPlanet, 0.0f);
        EXPECT_EQ(kit::randomDrawCount() - before, expectedDraws) << seed;
        EXPECT_EQ(planet.vel.y, vy);
        EXPECT_EQ(planet.color, Color(red, green, blue));
        EXPECT_EQ(planet.pos, (Vec3{x, y, 0}));
        EXPECT_EQ(planet.size, looks.size);
        EXPECT_EQ(planet.name, name);
        EXPECT_GE(planet.name.size(), 4u);
        EXPECT_LE(planet.name.size(), 8u);
        EXPECT_EQ(planet.team, kTeamPlanet);
    }
}

TEST_F(Generation, SameSeedSameBodies) {
    // Seeding inside the lambda starts both runs from the same point. The 30 bodies take turns
    // through kinds 0, 100 and 200 and share one random sequence, so an extra draw in one body
    // would also shift those after it.
    const auto makeAll = [] {
        kit::srand(4242);
        std::vector<Body> bodies(30);
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i].generate(static_cast<int32_t>(i % 3) * 100, i % 3 == 0 ? 2.0f : 0.0f);
        }
        return bodies;
    };
    const std::vector<Body> first = makeAll();
    const std::vector<Body> second = makeAll();
    // The two runs are compared position by position, and the index in the message shows where
    // they first part.
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].pos, second[i].pos) << i;
        EXPECT_EQ(first[i].vel, second[i].vel) << i;
        EXPECT_EQ(first[i].name, second[i].name) << i;
        EXPECT_EQ(first[i].seed, second[i].seed) << i;
        EXPECT_EQ(first[i].size, second[i].size) << i;
        EXPECT_EQ(first[i].color, second[i].color) << i;
        EXPECT_EQ(first[i].team, second[i].team) << i;
    }
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"

namespace {
using kit::headless::DrawKind;

Body sideBody(int32_t birthPeriod, int32_t team = kTeamPlayer) {
    Body body;
    body.team = team;
    body.birthPeriod = birthPeriod;
    return body;
}

class Moments : public testing::Test {
protected:
    void SetUp() override {
        kit::headless::reset(1024, 768);
        resetProcessState();
        app = std::make_unique<ofApp>();
        app->buildQuotes();
        app->momentThreshold = 30;
        Body player = sideBody(41);
        player.isPlayer = true;
        app->bodies.push_back(player);
    }

    std::unique_ptr<ofApp> app;
};
}  // namespace

TEST_F(Moments, TheDiscoveryPastTheThresholdStartsAMoment) {
    for (int i = 0; i < 30; ++i) app->countDiscovery();
    EXPECT_EQ(app->momentMeter, 30);
    EXPECT_EQ(app->momentCountdown, 0);
    EXPECT_FLOAT_EQ(worldTickInterval, 5.0f);
    EXPECT_TRUE(app->messages.lines.empty());

    kit::headless::clearRecords();
    app->countDiscovery();
    EXPECT_EQ(app->momentMeter, 0);
    EXPECT_EQ(app->momentCountdown, 500);
    EXPECT_FLOAT_EQ(worldTickInterval, 20.0f);
    EXPECT_EQ(app->messages.lines, (std::vector<std::string>{"a moment"}));
    EXPECT_FALSE(app->quote.empty());
    EXPECT_EQ(kit::headless::backgroundColor(), Color(80, 80, 120, 255));
    const auto& calls = kit::headless::drawCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, DrawKind::Clear);
    EXPECT_EQ(calls[0].color, Color(80, 80, 120, 255));
}

TEST_F(Moments, DiscoveriesDuringAMomentNeitherRaiseTheMeterNorStartAnother) {
    app->startMoment();
    app->momentMeter = 40;
    const std::string quote = app->quote;
    const int32_t period = app->bodies[0].birthPeriod;
    app->countDiscovery();
    EXPECT_EQ(app->momentMeter, 40);
    EXPECT_EQ(app->quote, quote);
    EXPECT_EQ(app->bodies[0].birthPeriod, period);
    EXPECT_EQ(app->messages.lines.size(), 1u);
}

TEST_F(Moments, BirthPeriodsOfThePlayersSideAreHalvedAndRestored) {
    app->bodies.push_back(sideBody(9));       // odd: halved down to 4
    app->bodies.push_back(sideBody(3));       // the smallest period that is halved
    app->bodies.push_back(sideBody(2));       // too short to halve
    app->bodies.push_back(sideBody(40, 12));  // a tribe: untouched
    app->startMoment();
    EXPECT_EQ(app->bodies[0].birthPeriod, 20);
    EXPECT_FLOAT_EQ(app->bodies[0].savedBirthPeriod, 41);
    EXPECT_EQ(app->bodies[1].birthPeriod, 4);
    EXPECT_EQ(app->bodies[2].birthPeriod, 1);
    EXPECT_EQ(app->bodies[3].birthPeriod, 2);
    EXPECT_FLOAT_EQ(app->bodies[3].savedBirthPeriod, 50);
    EXPECT_EQ(app->bodies[4].birthPeriod, 40);

    // A shot fired during the moment, carrying a fractional saved period.
    Body late = sideBody(6);
    late.savedBirthPeriod = 37.9f;
    app->bodies.push_back(late);

    app->endMoment();
    EXPECT_EQ(app->bodies[0].birthPeriod, 41);
    EXPECT_EQ(app->bodies[1].birthPeriod, 9);
    EXPECT_EQ(app->bodies[2].birthPeriod, 3);
    EXPECT_EQ(app->bodies[3].birthPeriod, 50);  // never halved, still takes the saved value
    EXPECT_EQ(app->bodies[4].birthPeriod, 40);
    EXPECT_EQ(app->bodies[5].birthPeriod, 37);
}

TEST_F(Moments, RestoringAnOutOfRangeSavedPeriodStaysInTheIntRange) {
    struct Case {
        float saved;
        int32_t expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1e10f, std::numeric_limits<int32_t>::max()},
        {inf, std::numeric_limits<int32_t>::max()},
        {-1e10f, std::numeric_limits<int32_t>::min()},
        {-inf, std::numeric_limits<int32_t>::min()},
        {std::nanf(""), 41},  // not a number: the period stays as it is
        {-2.7f, -2},
    };
    for (const auto& c : cases) {
        app->bodies[0].birthPeriod = 41;
        app->bodies[0].savedBirthPeriod = c.saved;
        app->endMoment();
        EXPECT_EQ(app->bodies[0].birthPeriod, c.expected) << c.saved;
    }
}

TEST_F(Moments, TheWorldSlowsForTheMomentAndTheSlowTickEndsIt) {
    app->startMoment();
    EXPECT_FLOAT_EQ(worldTickInterval, 20.0f);
    app->momentCountdown = 2;
    app->slowTick();
    EXPECT_EQ(app->momentCountdown, 1);
    EXPECT_FLOAT_EQ(worldTickInterval, 20.0f);
    app->slowTick();
    EXPECT_EQ(app->momentCountdown, 0);
    EXPECT_FLOAT_EQ(worldTickInterval, 5.0f);
    EXPECT_EQ(app->messages.lines.back(), "a moment has passed");
    EXPECT_EQ(app->bodies[0].birthPeriod, 41);
    // The moment's background stays until the next Area or game.
    EXPECT_EQ(kit::headless::backgroundColor(), Color(80, 80, 120, 255));
}

// Outside a moment the meter loses one discovery once more than 200 slow
// ticks have been counted; during one the count stands still and so does the
// meter, while the bar keeps easing toward it by 0.1 a tick.
TEST_F(Moments, TheMeterDecaysOnlyOutsideAMomentAndTheBarEasesThroughout) {
    struct Case {
        int32_t countdown;
        int32_t meter, decayTicks;
        int32_t meterAfter, decayTicksAfter;
    };
    const Case cases[] = {
        {0, 3, 199, 3, 200},  // 200 ticks counted: not yet
        {0, 3, 200, 2, 0},    // the 201st: one discovery less, counting again
        {0, 0, 250, 0, 251},  // nothing to lose: the count runs on
        {5, 7, 500, 7, 500},  // a moment: neither moves
        {1, 7, 500, 7, 500},  // its last tick ends it, still without decay
        {-3, 7, 200, 6, 0},   // below 1 counts as no moment
    };
    for (const Case& c : cases) {
        app->momentCountdown = c.countdown;
        app->momentMeter = c.meter;
        app->meterDecayTicks = c.decayTicks;
        app->meterShown = 4.0f;
        app->slowTick();
        EXPECT_EQ(app->momentMeter, c.meterAfter) << c.countdown << " " << c.meter << " " << c.decayTicks;
        EXPECT_EQ(app->meterDecayTicks, c.decayTicksAfter) << c.countdown << " " << c.meter;
        // The bar steps once toward the meter as it was before the decay.
        const float expected = c.meter > 4 ? 4.0f + 0.1f : (c.meter < 4 ? 4.0f - 0.1f : 4.0f);
        EXPECT_EQ(app->meterShown, expected) << c.countdown << " " << c.meter;
    }
}

TEST_F(Moments, TheBarStepsBackAndForthAroundTheMeter) {
    app->momentMeter = 3;
    app->meterShown = 2.95f;
    app->slowTick();
    EXPECT_EQ(app->meterShown, 2.95f + 0.1f);
    // Above the meter now: one step down, then, below it again, one up.
    app->slowTick();
    EXPECT_EQ(app->meterShown, 2.95f + 0.1f - 0.1f + 0.1f);
}

TEST_F(Moments, NoCountdownWhenNoBodyOfThePlayersSideCanFireFaster) {
    app->bodies[0].birthPeriod = 2;
    app->bodies.push_back(sideBody(100, 15));
    app->momentMeter = 30;
    app->countDiscovery();
    EXPECT_EQ(app->momentCountdown, 0);
    EXPECT_EQ(app->momentMeter, 0);
    EXPECT_FLOAT_EQ(worldTickInterval, 20.0f);
    EXPECT_EQ(app->messages.lines, (std::vector<std::string>{"a moment"}));
    EXPECT_EQ(app->bodies[1].birthPeriod, 100);
    // The meter keeps rising, and a later discovery can start another moment.
    for (int i = 0; i < 31; ++i) app->countDiscovery();
    EXPECT_EQ(app->messages.lines.size(), 2u);
}

TEST_F(Moments, TheQuotesAreFortyOneLinesInTheirOrder) {
    ASSERT_EQ(app->quotes.size(), 41u);
    EXPECT_EQ(app->quotes.front(), "eyes lowered we back into a new era");
    EXPECT_EQ(app->quotes[24], "this moment will never come again");
    EXPECT_EQ(app->quotes.back(), "the beauty of discord was there all along");
}

TEST_F(Moments, PickQuoteDrawsIndexThenRollThenMaybeAPhrase) {
    int phrases = 0, lines = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        kit::srand(seed);
        const uint64_t before = kit::randomDrawCount();
        const std::string picked = app->pickQuote();
        const uint64_t draws = kit::randomDrawCount() - before;

        // The same draws by hand: the index is drawn even when a phrase replaces the line.
        kit::srand(seed);
        const uint64_t start = kit::randomDrawCount();
        const auto index = static_cast<size_t>(kit::random(0, 41));
        const int roll = static_cast<int>(kit::random(0, 100));
        std::string expected = app->quotes[index];
        if (roll < 20) {
            const int words = static_cast<int>(kit::random(1, 8));
            NameGenerator names;
            expected = names.makePhrase(words);
            ++phrases;
            EXPECT_EQ(expected.front(), ' ');
        } else {
            ++lines;
        }
        EXPECT_EQ(picked, expected);
        EXPECT_EQ(draws, kit::randomDrawCount() - start);
        EXPECT_EQ(draws == 2, roll >= 20);
    }
    EXPECT_GT(phrases, 10);
    EXPECT_GT(lines, 100);
}

TEST_F(Moments, PickQuoteIsTheSameAfterTheSameSeed) {
    kit::srand(4242);
    const std::string first = app->pickQuote();
    const std::string second = app->pickQuote();
    kit::srand(4242);
    EXPECT_EQ(app->pickQuote(), first);
    EXPECT_EQ(app->pickQuote(), second);
}

TEST_F(Moments, PickQuoteFromNoLinesGivesAnEmptyLineWithTheSameDraws) {
    std::vector<std::string> all = app->quotes;
    bool sawEmpty = false, sawPhrase = false;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        app->quotes = all;
        kit::srand(seed);
        uint64_t before = kit::randomDrawCount();
        const std::string withLines = app->pickQuote();
        const uint64_t drawsWithLines = kit::randomDrawCount() - before;

        app->quotes.clear();
        kit::srand(seed);
        before = kit::randomDrawCount();
        const std::string withoutLines = app->pickQuote();
        EXPECT_EQ(kit::randomDrawCount() - before, drawsWithLines);
        if (drawsWithLines == 2) {
            EXPECT_EQ(withoutLines, "");
            sawEmpty = true;
        } else {
            EXPECT_EQ(withoutLines, withLines);  // the phrase replaces the line either way
            sawPhrase = true;
        }
    }
    EXPECT_TRUE(sawEmpty);
    EXPECT_TRUE(sawPhrase);
}

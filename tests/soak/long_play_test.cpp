// Long play on the headless kit: a simulated hour in all, over four seeds,
// with a wandering pointer and random key releases, and the world's rules
// checked after every frame (every frame runs at most one world tick).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "sim/sim_run.h"
#include "support/started_game.h"

namespace {

constexpr int64_t kFramesPerSeed = 54'000;  // 15 minutes at 60 frames a second; four seeds make an hour
constexpr double kFrameMs = 1000.0 / 60.0;
// Area entry makes at most ceil(level + 100) creatures (levels stay below 11),
// two companions and seven planets, plus the companions it carries along.
constexpr size_t kAreaEntryMost = 111 + 2 + 7;

// Our own generator for the keys, apart from the game's sequence (splitmix64).
struct KeyDice {
    uint64_t state;
    uint64_t next() {
        state += 0x9e3779b97f4a7c15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
};

size_t followers(const std::vector<Body>& bodies) {
    return static_cast<size_t>(std::count_if(bodies.begin() + 1, bodies.end(), [](const Body& b) {
        return b.companion && b.moveMode == kMoveFollow;
    }));
}

struct Peaks {
    size_t bodies = 0;
    size_t capacity = 0;
    size_t feedLines = 0;
    int voices = 0;
    int32_t lowestFade = 0;
    int64_t areaEntries = 0;
    int64_t restarts = 0;
};

class LongPlay : public ::testing::TestWithParam<unsigned> {};

TEST_P(LongPlay, KeepsTheWorldsRulesAndItsMemoryForAQuarterHour) {
    const unsigned seed = GetParam();
    auto app = startGame(seed);
    kit::headless::setRecording(false);
    kit::headless::setEchoLog(false);
    ASSERT_EQ(maxBodies, 200);

    WanderPath pointer(seed * 7919u, 1024, 768);
    KeyDice dice{seed};
    const int keys[] = {' ', 'k', 'l', 'f', 'g'};
    Peaks peak;
    size_t heapAtQuarter = 0;
    int32_t lastGalaxy = galaxySeed;

    for (int64_t frame = 1; frame <= kFramesPerSeed; ++frame) {
        const PointerMove move = pointer.next(frame);
        app->mouseMoved(move.x, move.y);
        // A key released about every five seconds.
        if (dice.next() % 300 == 0) app->keyReleased(keys[dice.next() % 5]);

        const size_t sizeBefore = app->bodies.size();
        const size_t carried = followers(app->bodies);
        kit::headless::runFrames(*app, 1, kFrameMs);
        // The records of the headless kit are for tests; a long run empties them.
        kit::headless::clearRecords();
        kit::headless::clearSoundEvents();

        const std::vector<Body>& bodies = app->bodies;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", frame " + std::to_string(frame));
        ASSERT_FALSE(bodies.empty());
        ASSERT_TRUE(bodies[0].isPlayer);
        // The craft is never removed: dead, it waits with its fade renewed.
        ASSERT_TRUE(!bodies[0].dead || bodies[0].fade > 0) << "craft fade " << bodies[0].fade;
        for (size_t i = 1; i < bodies.size(); ++i) {
            ASSERT_FALSE(bodies[i].isPlayer) << "Body " << i;
            // A faded Body leaves at the next pass over it. One that slides
            // into a removed Body's place waits for the next pass, so a run of
            // n faded Bodies halves each tick and is gone within log2(n) + 1
            // ticks: with at most 311 Bodies, before its fade reaches -10.
            if (bodies[i].dead) {
                ASSERT_GT(bodies[i].fade, -10) << "Body " << i << " should have been removed";
                peak.lowestFade = std::min(peak.lowestFade, bodies[i].fade);
            }
            ASSERT_TRUE(std::isfinite(bodies[i].pos.x) && std::isfinite(bodies[i].pos.y)) << "Body " << i;
        }

        // Births stop at the cap and a blast takes its parent's place, so only
        // Area entry (a new game's too) may lift the count above the cap.
        const bool entered = app->contactGrace == app->contactGraceTicks || galaxySeed != lastGalaxy;
        if (galaxySeed != lastGalaxy) ++peak.restarts;
        lastGalaxy = galaxySeed;
        if (entered) ++peak.areaEntries;
        const size_t bound = entered ? std::max<size_t>(maxBodies, kAreaEntryMost + carried)
                                     : std::max<size_t>(maxBodies, sizeBefore);
        ASSERT_LE(bodies.size(), bound) << "before the frame " << sizeBefore << ", carried " << carried;
        ASSERT_EQ(maxBodies, 200);
        ASSERT_EQ(app->motes.size(), 100u);

        peak.bodies = std::max(peak.bodies, bodies.size());
        peak.capacity = std::max(peak.capacity, bodies.capacity());
        peak.feedLines = std::max(peak.feedLines, app->messages.lines.size());
        peak.voices = std::max(peak.voices, kit::headless::soundingVoices());

        if (frame == kFramesPerSeed / 4) heapAtQuarter = mallinfo2().uordblks;
    }

    // The list never needs more room than the cap plus one Area's worth.
    EXPECT_LE(peak.bodies, 200 + kAreaEntryMost);
    EXPECT_LE(peak.capacity, 2 * (200 + kAreaEntryMost));
    // Messages come a few a minute and each stays two seconds.
    EXPECT_LE(peak.feedLines, 40u);
    // Voices end and are reclaimed: a handful per player at once, where a
    // leak would pile up thousands over the run.
    EXPECT_LE(peak.voices, 100);
    // Over the last three quarters the heap stays put (the sanitizer's
    // allocator reports nothing here, so the check holds only without it).
    const size_t heapAtEnd = mallinfo2().uordblks;
    if (heapAtQuarter > 0) {
        EXPECT_LE(heapAtEnd, heapAtQuarter + (2u << 20)) << "heap grew from " << heapAtQuarter;
    }
    ::testing::Test::RecordProperty("peakBodies", static_cast<int>(peak.bodies));
    ::testing::Test::RecordProperty("areaEntries", static_cast<int>(peak.areaEntries));
    ::testing::Test::RecordProperty("restarts", static_cast<int>(peak.restarts));
    ::testing::Test::RecordProperty("postedMessages", static_cast<int>(app->messages.posted.size()));
    std::printf(
        "seed %u: peak %zu Bodies (capacity %zu), %lld Area entries, %lld new games, feed peak %zu, "
        "voices peak %d, lowest fade %d, %zu messages posted, heap %zu -> %zu bytes\n",
        seed, peak.bodies, peak.capacity, static_cast<long long>(peak.areaEntries),
        static_cast<long long>(peak.restarts), peak.feedLines, peak.voices, peak.lowestFade,
        app->messages.posted.size(), heapAtQuarter, heapAtEnd);
    // Some real play happened: Areas were entered.
    EXPECT_GE(peak.areaEntries, 3);
}

INSTANTIATE_TEST_SUITE_P(FourSeeds, LongPlay, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace

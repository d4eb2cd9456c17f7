/*
 * Checks the kit's seeded random numbers: equal seeds repeat a run, and a float is one integer
 * draw scaled into its bounds. The generator's state and draw count are shared by the whole
 * program, so each test seeds before drawing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"

TEST(Random, SameSeedRepeatsTheSequence) {
    kit::srand(12345);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) first.push_back(kit::rand());
    kit::srand(12345);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(kit::rand(), first[i]) << "draw " << i;

    kit::srand(12346);
    // Unrelated sequences may still agree by chance, though 100 draws from 32768 values should
    // rarely match even once.
    int same = 0;
    for (int i = 0; i < 100; ++i) same += kit::rand() == first[i];
    EXPECT_LT(same, 10);
}

TEST(Random, RandStaysWithinFifteenBitsAndCoversThem) {
    kit::srand(7);
    int lowest = kit::kRandMax, highest = 0;
    // About six draws per possible value, enough to come within 10 of both ends.
    for (int i = 0; i < 200000; ++i) {
        const int v = kit::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kit::kRandMax);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, 10);
    EXPECT_GT(highest, kit::kRandMax - 10);
}

TEST(Random, FloatIsOneDrawScaledBetweenTheBounds) {
    struct Case {
        float a, b;
    };
    for (Case c : {Case{0, 100}, Case{-4, 4}, Case{4, -4}, Case{1, 2147483648.0f}, Case{0.2f, 0.9f}}) {
        kit::srand(99);
        const int draw = kit::rand();
        kit::srand(99);
        // Read after the reference draw, so the difference counts only what random() uses.
        const uint64_t before = kit::randomDrawCount();
        const float value = kit::random(c.a, c.b);
        EXPECT_EQ(kit::randomDrawCount() - before, 1u);

        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        // The factor just below 1 keeps the largest draw under the upper bound; max() undoes its
        // effect at the bottom, where 0.2 would otherwise slip below 0.2.
        const float expected =
            std::max(lo, (static_cast<float>(draw) * (hi - lo) / 32767.0f + lo) * 0.99999988f);
        EXPECT_EQ(value, expected) << c.a << ".." << c.b;
        EXPECT_GE(value, lo);
        EXPECT_LT(value, hi);
    }
}

TEST(Random, TruncatedPercentageRollNeverReachesTheUpperBound) {
    kit::srand(1);
    for (int i = 0; i < 100000; ++i) {
        // The cast cuts off the fraction, so 99.99 gives 99; reaching 100 would add a 101st
        // outcome.
        const int roll = static_cast<int>(kit::random(0, 100));
        ASSERT_GE(roll, 0);
        ASSERT_LE(roll, 99);
    }
}

TEST(Random, EqualBoundsGiveThatValue) {
    kit::srand(3);
    EXPECT_FLOAT_EQ(kit::random(5, 5), 5.0f);
}

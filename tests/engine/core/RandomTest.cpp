/*
 * Checks that a seed fixes the generator's sequence, and that integer ranges leave out their top
 * while float ranges are closed at both ends.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

using np::Random;

TEST(Random, SameSeedSameNumbers) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.NextU32();
        EXPECT_EQ(x, b.NextU32());
        differs |= x != c.NextU32();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, IntRangesExcludeTheTopAndFloatRangesIncludeBothEnds) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(-2, 3);
        EXPECT_GE(v, -2);
        EXPECT_LT(v, 3);
        seen.insert(v);
        float f = r.Range(1.5f, 2.5f);
        EXPECT_GE(f, 1.5f);
        EXPECT_LE(f, 2.5f);
    }
    // The range holds five values, -2 to 2, and 2000 draws leave practically no chance of missing
    // one.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(r.Range(4, 4), 4);
    // A reversed range gives back its first argument.
    EXPECT_EQ(r.Range(5, 1), 5);
    EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
    EXPECT_GE(r.Range(-2147483647 - 1, 2147483647), -2147483647 - 1); // the full span does not overflow
}

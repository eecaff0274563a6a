/*
 * Checks the option helpers against known figures: a normal distribution read from a table of
 * upper tails, Black values as whole numbers at a zero rate, and the fixed layout of OCC symbols.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "risk/OptionMath.h"

using namespace qxa;

TEST(OptionMath, NormalTable) {
    EXPECT_EQ(NormalTailEntry(0), 0.5);
    // Entries are 0.005 apart: 200 x 0.005 = 1, the upper tail beyond 1.
    EXPECT_EQ(NormalTailEntry(200), 0.15865525);
    EXPECT_EQ(NormalTailEntry(1200), 9.8658765e-10);
    // From 6 outwards the result is exactly 0 or 1, although entry 1200 is not zero.
    const std::pair<double, double> cases[] = {{0, 0.5}, {1, 0.84134475}, {-1, 0.15865525}, {-6, 0}, {6, 1},
                                               {-7, 0},  {9, 1}};
    for (const auto& [x, n] : cases) EXPECT_DOUBLE_EQ(NormalCdf(x), n) << x;
    // Halfway between two entries, so the tail is their mean.
    EXPECT_DOUBLE_EQ(NormalCdf(0.0025), 1 - (NormalTailEntry(0) + NormalTailEntry(1)) / 2);
    EXPECT_NEAR(NormalCdf(5.9999), 1.0, 1e-8);
    EXPECT_TRUE(std::isnan(NormalCdf(NAN)));
}

TEST(OptionMath, BlackValues) {
    // Volatility 2000 means 20%: 100000 x (2 N(0.1) - 1) = 7965.6, rounded to 7966.
    EXPECT_EQ(BlackOptionValue(1, 100000, 100000, 2000, 1.0), 7966);
    EXPECT_EQ(BlackOptionValue(0, 100000, 100000, 2000, 1.0), 7966);  // at the money: put = call
    // The formula would give about 226, but so short a time yields 0.
    EXPECT_EQ(BlackOptionValue(1, 100000, 100000, 2000, 0.0008), 0);
    EXPECT_EQ(BlackOptionValue(1, 100000, 0, 2000, 1.0), 0);
    EXPECT_EQ(BlackOptionValue(1, 100000, 100000, 0, 1.0), 0);
    // Deep in the money: the intrinsic value.
    EXPECT_EQ(BlackOptionValue(1, 200000, 100000, 1000, 0.25), 100000);
    EXPECT_EQ(BlackOptionValue(0, 0, 50000, 2000, 1.0), 50000);
    EXPECT_EQ(BlackOptionValue(1, -5, 50000, 2000, 1.0), 0);  // no value rather than garbage
    // Put-call parity with a zero rate: C - P = S - K.
    const int32_t c = BlackOptionValue(1, 110000, 100000, 3000, 0.5);
    const int32_t p = BlackOptionValue(0, 110000, 100000, 3000, 0.5);
    // Each value is rounded on its own, hence the tolerance of 1.
    EXPECT_NEAR(c - p, 10000, 1);
}

TEST(OptionMath, OccSymbols) {
    EXPECT_TRUE(IsOccOptionSymbol("ABC   240315C00150000"));
    EXPECT_TRUE(IsOccCall("ABC   240315C00150000"));
    EXPECT_FALSE(IsOccPut("ABC   240315C00150000"));
    EXPECT_TRUE(IsOccPut("ABC   240315P00150000"));
    EXPECT_FALSE(IsOccOptionSymbol("ABC   240315X00150000"));
    EXPECT_FALSE(IsOccOptionSymbol("ABC   240315C0015A000"));
    // Seven strike digits instead of eight.
    EXPECT_FALSE(IsOccOptionSymbol("ABC   240315C0015000"));
    EXPECT_FALSE(IsOccOptionSymbol("ABC   2403a5C00150000"));
    EXPECT_TRUE(IsOccOptionSymbol("??????240315C00150000"));  // the root is not examined
    EXPECT_FALSE(IsOccOptionSymbol(nullptr));
}

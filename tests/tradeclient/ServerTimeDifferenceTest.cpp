// The server-time difference in tenths of a second, rounded half away from zero.
#include <gtest/gtest.h>

#include <limits>

#include "tradeclient/session/ServerTimeDifference.h"

namespace {

struct Case {
    int32_t aheadSeconds;
    int32_t roundTripMs;
    int32_t tenths;
};

TEST(ServerTimeDifference, HalfTheRoundTripIsAddedAndHalvesRoundAwayFromZero) {
    const Case cases[] = {
        {3, 100, 31},    // 30.5
        {3, 80, 30},     // 30.4
        {-2, 100, -20},  // -19.5
        {-2, 20, -20},   // -19.9
        {-2, 180, -19},  // -19.1
        {0, 0, 0},
        {0, 99, 0},     // 0.495
        {0, 100, 1},    // 0.5
        {-1, 300, -9},  // -8.5 -> -9 (away from zero)
        {100000000, 0, 1000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aheadSeconds << " s, " << c.roundTripMs << " ms");
        EXPECT_EQ(qxa::ServerTimeDifferenceTenths(c.aheadSeconds, c.roundTripMs), c.tenths);
    }
}

// A server clock years off takes the nearest end of 32 bits of tenths, never
// the other sign.
TEST(ServerTimeDifference, BeyondThirtyTwoBitsItSaturates) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct {
        int64_t aheadSeconds;
        int32_t roundTripMs;
        int32_t tenths;
    } cases[] = {
        {214748364, 700, 2147483644},  // 2147483643.5, still inside
        {214748365, 0, kMax},
        {-214748365, 0, kMin},
        {5000000000LL, 0, kMax},
        {-5000000000LL, 0, kMin},
        {std::numeric_limits<int64_t>::max(), kMax, kMax},
        {std::numeric_limits<int64_t>::min(), 0, kMin},
        {0, kMax, 10737418},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aheadSeconds << " s, " << c.roundTripMs << " ms");
        EXPECT_EQ(qxa::ServerTimeDifferenceTenths(c.aheadSeconds, c.roundTripMs), c.tenths);
    }
}

}  // namespace

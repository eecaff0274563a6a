// The server-time difference in tenths of a second, rounded half away from zero.
#include <gtest/gtest.h>

#include "tradeclient/ServerTimeDifference.h"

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

}  // namespace

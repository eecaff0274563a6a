// The cache's server session values: the time difference and its rounding, the
// server's zone and the conversions, the derivatives session number.
#include <gtest/gtest.h>

#include <cstring>

#include "cache/TSCache.h"

using namespace qxa;

namespace {

TEST(SessionValues, NoTimeDifferenceBeforeTheFirstSample) {
    CTSCache c(nullptr);
    int32_t seconds = 77;
    EXPECT_EQ(c.GetServerTimeDiff(&seconds), 0u);
    EXPECT_EQ(seconds, 77);
    EXPECT_EQ(c.GetServerTimeDiff(nullptr), 0u);
}

TEST(SessionValues, TimeDifferenceRoundsHalfAwayFromZero) {
    struct Case {
        int32_t tenths;
        int32_t seconds;
    } cases[] = {{25, 3}, {-25, -3}, {24, 2}, {-24, -2}, {305, 31}, {304, 30}, {-195, -20}, {0, 0}, {4, 0}};
    for (const Case& k : cases) {
        CTSCache c(nullptr);
        c.SetServerTimeDiff(k.tenths);
        int32_t seconds = 12345;
        EXPECT_EQ(c.GetServerTimeDiff(&seconds), 1u) << k.tenths;
        EXPECT_EQ(seconds, k.seconds) << k.tenths;
    }
}

TEST(SessionValues, OnlyTheNewestSampleCounts) {
    CTSCache c(nullptr);
    c.SetServerTimeDiff(30);
    c.SetServerTimeDiff(12);
    int32_t seconds = 0;
    ASSERT_EQ(c.GetServerTimeDiff(&seconds), 1u);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(c.GetLastTimeDiffSample(), 12);
}

TimeZoneRecord FixedZone(int16_t biasMinutes) {
    TimeZoneRecord zone{};
    zone.bias = biasMinutes;
    return zone;
}

TEST(SessionValues, ZoneOffsetAndConversions) {
    CTSCache c(nullptr);
    const TimeZoneRecord moscow = FixedZone(-180);
    uint8_t raw[16];
    std::memcpy(raw, &moscow, sizeof raw);
    c.SetServerTimeZone(raw);
    EXPECT_TRUE(c.GetServerTimeZone() == moscow);
    EXPECT_EQ(c.GetServerZoneOffset(), 10800);

    uint32_t utc = 0, back = 0;
    EXPECT_TRUE(c.ServerTimeToUtc(1700010800u, &utc));
    EXPECT_EQ(utc, 1700000000u);
    EXPECT_TRUE(c.UtcToServerTime(utc, &back));
    EXPECT_EQ(back, 1700010800u);

    c.SetServerTimeZone(FixedZone(300));  // UTC-5
    EXPECT_EQ(c.GetServerZoneOffset(), -18000);
    EXPECT_TRUE(c.ServerTimeToUtc(100u, &utc));
    EXPECT_EQ(utc, 18100u);
    EXPECT_TRUE(c.UtcToServerTime(100u, &back));
    EXPECT_EQ(back, uint32_t(100 - 18000));  // 32-bit arithmetic wraps
    EXPECT_TRUE(c.ServerTimeToUtc(back, &utc));
    EXPECT_EQ(utc, 100u);
}

TEST(SessionValues, DerivativesSessionChangesOnlyOnANewNumber) {
    CTSCache c(nullptr);
    EXPECT_EQ(c.GetFortsSession(), 0u);
    EXPECT_FALSE(c.SetFortsSession(0));
    EXPECT_TRUE(c.SetFortsSession(4512));
    EXPECT_FALSE(c.SetFortsSession(4512));
    EXPECT_EQ(c.GetFortsSession(), 4512u);
}

TEST(SessionValues, ClearZeroesThemButKeepsTheLastSample) {
    CTSCache c(nullptr);
    c.SetServerTimeZone(FixedZone(-180));
    c.SetServerTimeDiff(-195);
    c.SetFortsSession(7);
    c.SetServerRights(0x30);
    c.Clear(false);
    int32_t seconds = 5;
    EXPECT_EQ(c.GetServerTimeDiff(&seconds), 0u);
    EXPECT_EQ(seconds, 5);
    EXPECT_EQ(c.GetLastTimeDiffSample(), -195);
    EXPECT_EQ(c.GetServerZoneOffset(), 0);
    EXPECT_TRUE(c.GetServerTimeZone() == TimeZoneRecord{});
    EXPECT_EQ(c.GetFortsSession(), 0u);
    EXPECT_EQ(c.GetServerRights(), 0u);
}

}  // namespace

// The cache's server session values: the time difference and its rounding, the
// server's zone and the conversions, the derivatives session number.
#include <gtest/gtest.h>

#include <cstring>

#include "cache/stores/CacheStores.h"
#include "LoginValues.h"

using namespace qxa;

namespace {

// Loads the shared set of login values, whose numbers the tests below expect literally; a change
// in that helper has to be followed here.
void Fill(CacheStores& c) { cachetest::FillLoginValues(c.session); }

TEST(SessionValues, FreshValuesAreEmpty) {
    CacheStores c;
    EXPECT_EQ(c.session.serverMode, 0);
    EXPECT_FALSE(c.session.IsServerModeM());
    EXPECT_EQ(c.session.serverProtocol, 0u);
    EXPECT_FALSE(c.session.HasServerFlagLetter('A'));
    // A search that ran on to the text's terminating zero would answer true for this letter.
    EXPECT_FALSE(c.session.HasServerFlagLetter(0));
}

TEST(SessionValues, StoresTheLoginValues) {
    CacheStores c;
    Fill(c);
    EXPECT_TRUE(c.session.IsServerModeM());
    EXPECT_EQ(c.session.serverRights, 0x30u);
    EXPECT_EQ(c.session.loginFlag1, 1);
    EXPECT_EQ(c.session.loginFlag2, 2);
    EXPECT_EQ(c.session.loginFlag3, 3);
    EXPECT_EQ(c.session.loginFlag4, 4);
    EXPECT_EQ(c.session.serverBuild, 77u);
    EXPECT_EQ(c.session.serverSysVersion, 619u);
    EXPECT_EQ(c.session.serverProtocol, 64u);
    EXPECT_EQ(c.session.loginExtValue, 9u);
    EXPECT_TRUE(c.session.HasServerFlagLetter('B'));
    EXPECT_FALSE(c.session.HasServerFlagLetter('D'));
    EXPECT_FALSE(c.session.HasServerFlagLetter(0));
}

// O is the fifteenth letter and P the sixteenth. A second call replaces the letters instead of
// adding to them, so A is gone after "XX".
TEST(SessionValues, FlagLettersAreCutToFifteen) {
    CacheStores c;
    c.session.SetServerFlagLetters("ABCDEFGHIJKLMNOPQ");
    EXPECT_TRUE(c.session.HasServerFlagLetter('O'));
    EXPECT_FALSE(c.session.HasServerFlagLetter('P'));
    c.session.SetServerFlagLetters("XX");
    EXPECT_TRUE(c.session.HasServerFlagLetter('X'));
    EXPECT_FALSE(c.session.HasServerFlagLetter('A'));
}

TEST(SessionValues, ClearKeepsTheOvernightFlagAndTheExtensionValue) {
    CacheStores c;
    Fill(c);
    c.Clear();
    EXPECT_EQ(c.session.serverMode, 0);
    EXPECT_EQ(c.session.serverRights, 0u);
    EXPECT_EQ(c.session.loginFlag1, 0);
    EXPECT_EQ(c.session.loginFlag2, 0);
    EXPECT_EQ(c.session.loginFlag4, 0);
    EXPECT_EQ(c.session.serverBuild, 0u);
    EXPECT_EQ(c.session.serverSysVersion, 0u);
    EXPECT_EQ(c.session.serverProtocol, 0u);
    EXPECT_FALSE(c.session.HasServerFlagLetter('A'));
    // Clearing leaves these two as the last login set them, so code that runs after a Clear must
    // not take them for fresh values.
    EXPECT_EQ(c.session.loginFlag3, 3);
    EXPECT_EQ(c.session.loginExtValue, 9u);
}

// Without a sample the result is 0 and the caller's variable stays untouched, here at 77, so the
// result has to be checked before the seconds are used. A null pointer is accepted.
TEST(SessionValues, NoTimeDifferenceBeforeTheFirstSample) {
    CacheStores c;
    int32_t seconds = 77;
    EXPECT_EQ(c.session.GetServerTimeDiff(&seconds), 0u);
    EXPECT_EQ(seconds, 77);
    EXPECT_EQ(c.session.GetServerTimeDiff(nullptr), 0u);
}

// Samples are tenths of a second: 25 is 2.5 and becomes 3, -195 is -19.5 and becomes -20, 304
// becomes 30. A sample of 0 is a known difference, so the result is 1 there too.
TEST(SessionValues, TimeDifferenceRoundsHalfAwayFromZero) {
    struct Case {
        int32_t tenths;
        int32_t seconds;
    } cases[] = {{25, 3}, {-25, -3}, {24, 2}, {-24, -2}, {305, 31}, {304, 30}, {-195, -20}, {0, 0}, {4, 0}};
    for (const Case& k : cases) {
        CacheStores c;
        c.session.SetServerTimeDiff(k.tenths);
        int32_t seconds = 12345;
        EXPECT_EQ(c.session.GetServerTimeDiff(&seconds), 1u) << k.tenths;
        EXPECT_EQ(seconds, k.seconds) << k.tenths;
    }
}

TEST(SessionValues, OnlyTheNewestSampleCounts) {
    CacheStores c;
    c.session.SetServerTimeDiff(30);
    c.session.SetServerTimeDiff(12);
    int32_t seconds = 0;
    ASSERT_EQ(c.session.GetServerTimeDiff(&seconds), 1u);
    // 12 tenths round to 1. An average with the earlier 30 would be 21 tenths and give 2.
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(c.session.GetLastTimeDiffSample(), 12);
}

// The bias is the number of minutes to add to local time to get UTC, so zones east of Greenwich
// are negative: -180 is UTC+3. The other fields stay zero, which keeps records comparable as a
// whole.
TimeZoneRecord FixedZone(int16_t biasMinutes) {
    TimeZoneRecord zone{};
    zone.bias = biasMinutes;
    return zone;
}

TEST(SessionValues, ZoneOffsetAndConversions) {
    CacheStores c;
    const TimeZoneRecord moscow = FixedZone(-180);
    // The zone can also be set from its 16 raw bytes, and it must come out equal to the record
    // they were copied from.
    uint8_t raw[16];
    std::memcpy(raw, &moscow, sizeof raw);
    c.session.SetServerTimeZone(raw);
    EXPECT_TRUE(c.session.serverTimeZone == moscow);
    // The offset has the opposite sign of the bias and is in seconds: 180 * 60 = 10800, to be
    // subtracted from server time to get UTC.
    EXPECT_EQ(c.session.zoneOffset, 10800);

    uint32_t utc = 0, back = 0;
    EXPECT_TRUE(c.session.ServerTimeToUtc(1700010800u, &utc));
    EXPECT_EQ(utc, 1700000000u);
    EXPECT_TRUE(c.session.UtcToServerTime(utc, &back));
    EXPECT_EQ(back, 1700010800u);

    c.session.SetServerTimeZone(FixedZone(300));  // UTC-5
    EXPECT_EQ(c.session.zoneOffset, -18000);
    EXPECT_TRUE(c.session.ServerTimeToUtc(100u, &utc));
    EXPECT_EQ(utc, 18100u);
    EXPECT_TRUE(c.session.UtcToServerTime(100u, &back));
    // 100 - 18000 is -17900, which is held as 4294949396. Adding the 18000 again wraps back to
    // 100, so the round trip holds even near zero.
    EXPECT_EQ(back, uint32_t(100 - 18000));  // 32-bit arithmetic wraps
    EXPECT_TRUE(c.session.ServerTimeToUtc(back, &utc));
    EXPECT_EQ(utc, 100u);
}

// The result says whether the number changed. A fresh session holds 0, so setting 0 is no change,
// nor is repeating 4512.
TEST(SessionValues, DerivativesSessionChangesOnlyOnANewNumber) {
    CacheStores c;
    EXPECT_EQ(c.session.fortsSession, 0u);
    EXPECT_FALSE(c.session.SetFortsSession(0));
    EXPECT_TRUE(c.session.SetFortsSession(4512));
    EXPECT_FALSE(c.session.SetFortsSession(4512));
    EXPECT_EQ(c.session.fortsSession, 4512u);
}

// After a Clear the difference counts as unknown again, yet the raw sample of -195 can still be
// read through its own getter.
TEST(SessionValues, ClearZeroesThemButKeepsTheLastSample) {
    CacheStores c;
    c.session.SetServerTimeZone(FixedZone(-180));
    c.session.SetServerTimeDiff(-195);
    c.session.SetFortsSession(7);
    c.session.serverRights = 0x30;
    c.Clear();
    int32_t seconds = 5;
    EXPECT_EQ(c.session.GetServerTimeDiff(&seconds), 0u);
    EXPECT_EQ(seconds, 5);
    EXPECT_EQ(c.session.GetLastTimeDiffSample(), -195);
    EXPECT_EQ(c.session.zoneOffset, 0);
    EXPECT_TRUE(c.session.serverTimeZone == TimeZoneRecord{});
    EXPECT_EQ(c.session.fortsSession, 0u);
    EXPECT_EQ(c.session.serverRights, 0u);
}

}  // namespace

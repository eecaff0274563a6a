/*
 * Checks time zone lookup, offsets between zones, the clocks, and the date and time texts and
 * arithmetic. Names, rule strings and the machine's zone all become a TimeZoneRecord, which the
 * tests compare as a whole, field by field or as raw bytes, and which then feeds
 * TimeZoneDifference, ReadTimeZoneRegistry and ZoneLocalToUtc. Utc builds the expected instants
 * from civil dates. Where the machine's zone matters, a TzScope is set up first.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>

#include "support/TzScope.h"
#include "common/Calendar.h"
#include "common/TimeZone.h"

using namespace qxa;

namespace {

// Copies the record's 16 bytes as they lie in memory, so a moved or resized field shows up even
// when access by name still works.
std::array<uint8_t, 16> Bytes(const TimeZoneRecord& r) {
    std::array<uint8_t, 16> b{};
    std::memcpy(b.data(), &r, 16);
    return b;
}

TimeZoneRecord Find(const char* name) {
    TimeZoneRecord r;
    // A bias no zone has, so a lookup that reports success without filling the record is noticed.
    r.bias = 12345;
    EXPECT_TRUE(FindTimeZone(name, r)) << name;
    return r;
}

std::string RegistryName(const TimeZoneRecord& r) {
    char name[64];
    return ReadTimeZoneRegistry(r, name, sizeof name) ? name : "<none>";
}

int64_t Utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return calendar::SecondsFromCivil(y, m, d, hh, mm, ss);
}

}  // namespace

TEST(TimeZone, UtcNames) {
    EXPECT_EQ(Bytes(Find("UTC")), (std::array<uint8_t, 16>{}));
    // The bias is in minutes and is what must be added to local time to get UTC, so its sign is
    // opposite to the name's: UTC+05:45 gives -(5 * 60 + 45) = -345.
    const std::pair<const char*, int16_t> cases[] = {
        {"UTC+03:00", -180}, {"UTC-03:30", 210}, {"utc", 0}, {"UTC+3", -180}, {"Etc/UTC+05:45", -345}};
    for (const auto& [name, bias] : cases) {
        const TimeZoneRecord r = Find(name);
        EXPECT_EQ(r.bias, bias) << name;
        EXPECT_EQ(r.daylightMonth, 0) << name;
        EXPECT_EQ(r.standardBias, 0);
        EXPECT_EQ(r.daylightBias, 0);
    }
    TimeZoneRecord r;
    EXPECT_FALSE(FindTimeZone("UTC+99", r));
}

TEST(TimeZone, SystemZoneNamesAndRecordBytes) {
    const TimeZoneRecord russian = Find("Russian Standard Time");
    EXPECT_EQ(russian.bias, -180);
    EXPECT_EQ(russian.daylightMonth, 0);
    for (const char* alias :
         {"Russian", "Russian Daylight Time", "Europe/Russian Standard Time", "russian standard time"})
        EXPECT_EQ(Bytes(Find(alias)).at(0), Bytes(russian).at(0)) << alias;
    EXPECT_EQ(Find("Europe/Russian Standard Time"), russian);
    EXPECT_EQ(Find("Tokyo").bias, -540);
    EXPECT_EQ(Find("India Standard Time").bias, -330);

    // Central Europe: bias -60, daylight from the last Sunday of March 2:00 to the last of October 3:00.
    const std::array<uint8_t, 16> ce = {0xC4, 0xFF, 0x00, 0x00, 0xC4, 0xFF, 3, 0, 5, 2, 0, 10, 0, 5, 3, 0};
    EXPECT_EQ(Bytes(Find("Central Europe Standard Time")), ce);
    // Read in order: three little-endian 16-bit values, bias 0x012C = 300, standard bias 0 and
    // daylight bias 0xFFC4 = -60; then month, weekday, week, hour and minute for the start of
    // daylight time (March, Sunday, second, 2:00) and for its end (November, Sunday, first, 2:00).
    const std::array<uint8_t, 16> est = {0x2C, 0x01, 0x00, 0x00, 0xC4, 0xFF, 3, 0, 2, 2, 0, 11, 0, 1, 2, 0};
    EXPECT_EQ(Bytes(Find("Eastern Standard Time")), est);
    EXPECT_EQ(Find("Pacific").bias, 480);
    EXPECT_EQ(Find("GMT Standard Time").daylightHour, 1);
}

TEST(TimeZone, PosixRuleStrings) {
    // POSIX offsets count west as positive, as the bias does, so EST5 is 300 and AEST-10 is -600.
    // A rule Mm.w.d names month, week and weekday, with 2:00 as the hour when none is given.
    const TimeZoneRecord est = Find("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(est, Find("Eastern Standard Time"));
    EXPECT_EQ(est.bias, 300);
    EXPECT_EQ(est.daylightBias, -60);
    EXPECT_EQ(Find("EST5EDT,M3.2.0/2,M11.1.0/02:00:00"), est);  // a "/" inside the rules is no path
    const TimeZoneRecord est5 = Find("EST5");
    EXPECT_EQ(est5.bias, 300);
    EXPECT_EQ(est5.daylightMonth, 0);
    EXPECT_EQ(Find("<+03>-3").bias, -180);
    EXPECT_EQ(Find("ABC").bias, 0);
    const TimeZoneRecord aus = Find("AEST-10AEDT-11,M10.1.0,M4.1.0/3");
    EXPECT_EQ(aus, Find("AUS Eastern Standard Time"));
    TimeZoneRecord r;
    for (const char* bad :
         {"EST5EDT", "EST5EDT,M3.2.0", "EST5EDT,M13.2.0,M11.1.0", "EST5EDT,M3.6.0,M11.1.0", "EST5EDT,M3.2.7,M11.1.0",
          "EST5EDT,M3.2.0,M11.1.0x", "est5", "EST", "", "<>5", "America/New_York"}) {
        if (std::string(bad) == "EST") continue;  // a bare name is valid (bias 0)
        EXPECT_FALSE(FindTimeZone(bad, r)) << bad;
    }
}

TEST(TimeZone, Differences) {
    const TimeZoneRecord utc = Find("UTC"), msk = Find("UTC+03:00"), est = Find("Eastern Standard Time");
    const TimeZoneRecord aus = Find("AUS Eastern Standard Time");
    for (int64_t t : {Utc(2024, 1, 1), Utc(2024, 7, 1), Utc(2040, 3, 31, 1, 30)}) {
        // The result is the first zone's offset from UTC less the second's, in seconds.
        EXPECT_EQ(TimeZoneDifference(&msk, &utc, t), 10800);
        EXPECT_EQ(TimeZoneDifference(&est, &est, t), 0);
    }
    // The US change of 2024: 10 March 07:00 UTC and 3 November 06:00 UTC.
    EXPECT_EQ(TimeZoneDifference(&est, &utc, Utc(2024, 3, 10, 7) - 1), -18000);
    // The changes are at 2:00 on the local clock in force until then: 07:00 UTC at five hours
    // behind in March, 06:00 UTC at four hours behind in November. The second before each must
    // still give the old offset.
    EXPECT_EQ(TimeZoneDifference(&est, &utc, Utc(2024, 3, 10, 7)), -14400);
    EXPECT_EQ(TimeZoneDifference(&est, &utc, Utc(2024, 11, 3, 6) - 1), -14400);
    EXPECT_EQ(TimeZoneDifference(&est, &utc, Utc(2024, 11, 3, 6)), -18000);
    // Southern hemisphere: daylight time spans the new year.
    EXPECT_EQ(TimeZoneDifference(&aus, &utc, Utc(2024, 1, 15)), 39600);
    // January gives 11 hours and July 10. Here the daylight start month, 10, is greater than the
    // end month, 4, so a plain "between start and end" test would never find daylight time.
    EXPECT_EQ(TimeZoneDifference(&aus, &utc, Utc(2024, 7, 15)), 36000);
    EXPECT_EQ(TimeZoneDifference(&msk, &est, Utc(2024, 7, 15)), 10800 + 14400);
    // A value of -1 is a difference, not an error.
    TimeZoneRecord minus;
    minus.bias = 1;  // one minute west
    EXPECT_EQ(TimeZoneDifference(&minus, &utc, Utc(2024, 1, 1)), -60);
    TimeZoneRecord broken = est;
    broken.daylightMonth = 13;
    EXPECT_FALSE(TimeZoneDifference(&broken, &utc, Utc(2024, 1, 1)).has_value());
    // Neither zone has daylight time, so the answer is the same on whatever day the test runs.
    EXPECT_EQ(TimeZoneDifference(&msk, &utc, 0), 10800);                  // now
    EXPECT_FALSE(TimeZoneDifference(&est, &utc, INT64_MAX).has_value());  // no instant of any calendar
    EXPECT_FALSE(TimeZoneDifference(&est, &utc, INT64_MIN).has_value());
}

TEST(TimeZone, MachineZoneFromTheCLibrary) {
    {
        TzScope tz("EST5EDT,M3.2.0,M11.1.0");
        TimeZoneRecord r;
        // A null name asks for the machine's zone. Read from the C library, it must match the
        // record found by name in all its fields.
        ASSERT_TRUE(FindTimeZone(nullptr, r));
        EXPECT_EQ(r, Find("Eastern Standard Time"));
        const TimeZoneRecord utc = Find("UTC");
        EXPECT_EQ(TimeZoneDifference(nullptr, &utc, Utc(2024, 7, 1)), -14400);
        EXPECT_EQ(RegistryName(r), "Eastern Standard Time");
    }
    {
        TzScope tz("MSK-3");
        TimeZoneRecord r;
        ASSERT_TRUE(FindTimeZone(nullptr, r));
        EXPECT_EQ(r.bias, -180);
        EXPECT_EQ(r.daylightMonth, 0);
        EXPECT_EQ(RegistryName(r), "Russian Standard Time");
    }
    {
        TzScope tz("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0");
        TimeZoneRecord r;
        ASSERT_TRUE(FindTimeZone(nullptr, r));
        // -(10 * 60 + 30) = -630. Daylight time is UTC+11, only half an hour further on, so the
        // daylight bias is -30 and not the usual -60.
        EXPECT_EQ(r.bias, -630);
        EXPECT_EQ(r.daylightBias, -30);
        EXPECT_EQ(r.daylightMonth, 10);
        EXPECT_EQ(r.standardMonth, 4);
        EXPECT_EQ(r.standardHour, 2);
    }
}

TEST(TimeZone, RegistryNamesPreferTheListedOnes) {
    EXPECT_EQ(RegistryName(Find("UTC")), "UTC");  // Greenwich comes first but UTC is preferred
    EXPECT_EQ(RegistryName(Find("UTC+03:00")), "Russian Standard Time");
    // Both zones share bias and change dates, so a record cannot tell them apart; the preferred
    // name is returned for either.
    EXPECT_EQ(RegistryName(Find("W. Europe Standard Time")), "Central Europe Standard Time");
    EXPECT_EQ(RegistryName(Find("UTC+04:00")), "Arabian Standard Time");  // only non-preferred: the first one
    EXPECT_EQ(RegistryName(Find("FLE Standard Time")), "FLE Standard Time");
    EXPECT_EQ(RegistryName(Find("UTC+13:00")), "<none>");
    char small[4];
    // A name that does not fit makes the call fail; no shortened name is reported as found.
    EXPECT_FALSE(ReadTimeZoneRegistry(Find("UTC+03:00"), small, sizeof small));
}

TEST(TimeZone, Clocks) {
    const int64_t a = NowMicroseconds();
    // The lower bound also checks the unit: a clock that counted milliseconds would fall far below
    // it.
    EXPECT_GT(a, int64_t(1700000000) * 1000000);
    // The tick counts milliseconds as the steady clock read around it does, however long
    // a loaded machine keeps the thread from running between the reads.
    using std::chrono::steady_clock;
    const auto before = steady_clock::now();
    const uint32_t t0 = SysMilliseconds();
    const auto afterFirst = steady_clock::now();
    while (steady_clock::now() - afterFirst < std::chrono::milliseconds(20)) {
    }
    const auto beforeLast = steady_clock::now();
    const uint32_t t1 = SysMilliseconds();
    // The two ticks lie between the steady readings around them, so their difference is at least
    // beforeLast - afterFirst and at most after - before, however the thread was scheduled.
    const auto after = steady_clock::now();
    const auto ms = [](steady_clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    // Each tick is a whole millisecond: one of slack either way.
    EXPECT_GE(int64_t(uint32_t(t1 - t0)), ms(beforeLast - afterFirst) - 1);
    // The subtraction is done in uint32_t, so it stays right if the counter wraps between the two
    // reads.
    EXPECT_LE(int64_t(uint32_t(t1 - t0)), ms(after - before) + 1);
}

TEST(TimeZone, CompactTexts) {
    TzScope tz("UTC0");
    // 5.9996 seconds: rounding to milliseconds or to seconds carries into 6, while six decimals
    // keep .999600. That shows which texts round and that the carry reaches the seconds.
    const int64_t us = Utc(2024, 3, 15, 9, 30, 5) * 1000000 + 999600;
    char buf[32];
    EXPECT_EQ(FormatDateTimeCompact(us, buf, sizeof buf, true), 17u);
    EXPECT_STREQ(buf, "240315-093006.000");
    EXPECT_EQ(FormatTimeHhmmssMs(us, buf, sizeof buf, false), 10u);
    EXPECT_STREQ(buf, "093006.000");
    EXPECT_EQ(FormatDate(us, buf, sizeof buf, false), 10u);
    EXPECT_STREQ(buf, "2024-03-15");
    EXPECT_EQ(FormatDateTimeIso(us, buf, sizeof buf, false), 23u);
    EXPECT_STREQ(buf, "2024-03-15 09:30:06.000");
    FormatSqlTime(us, buf, sizeof buf, false, 0);
    EXPECT_STREQ(buf, "20240315 09:30:06");
    FormatSqlTime(us, buf, sizeof buf, false, 6);
    EXPECT_STREQ(buf, "20240315 09:30:05.999600");
    FormatSqlTime(us, buf, sizeof buf, false, 2);
    EXPECT_STREQ(buf, "sqltime: bad precision");
    // Beyond 2038 and back before 1970.
    FormatDateTimeCompact(Utc(2040, 2, 29, 23, 59, 59) * 1000000, buf, sizeof buf, false);
    EXPECT_STREQ(buf, "400229-235959.000");
    // The count is negative here: -1000000 + 1500 = -998500 microseconds. The half millisecond
    // rounds up, towards later time, so .0015 becomes .002 as it would after 1970.
    FormatDateTimeIso(Utc(1969, 12, 31, 23, 59, 59) * 1000000 + 1500, buf, sizeof buf, false);
    EXPECT_STREQ(buf, "1969-12-31 23:59:59.002");
    // A year that does not fit gives the placeholder of the same length.
    EXPECT_EQ(FormatDateTimeCompact(Utc(12000, 1, 1) * 1000000, buf, sizeof buf, false), 17u);
    EXPECT_STREQ(buf, "YxMxDx-HxMxSx.Fxx");
    char tiny[5];
    // The return value is the full length, 23, although only four characters and the terminator
    // fit, so a caller can tell that the text was cut.
    EXPECT_EQ(FormatDateTimeIso(us, tiny, sizeof tiny, false), 23u);
    EXPECT_STREQ(tiny, "2024");  // cut, never overrun
    // The ends of the 64-bit range round without overflowing and give placeholders.
    EXPECT_EQ(FormatDateTimeCompact(INT64_MAX, buf, sizeof buf, false), 17u);
    EXPECT_STREQ(buf, "YxMxDx-HxMxSx.Fxx");
    FormatSqlTime(INT64_MAX, buf, sizeof buf, false, 0);
    EXPECT_STREQ(buf, "sqltime: bad time");
    FormatSqlTime(INT64_MIN, buf, sizeof buf, false, 3);
    EXPECT_STREQ(buf, "sqltime: bad time");
}

TEST(TimeZone, CalendarHelpers) {
    const int64_t jan31 = Utc(2024, 1, 31, 10, 0, 0);
    // February has no 31st, so the day drops to 29, and to 28 in 2025. Going back two months
    // crosses the year and ends on 30 November.
    EXPECT_EQ(AddToTime(jan31, 1, 'M'), Utc(2024, 2, 29, 10));  // limited to the month's length
    EXPECT_EQ(AddToTime(jan31, 13, 'M'), Utc(2025, 2, 28, 10));
    EXPECT_EQ(AddToTime(jan31, -2, 'M'), Utc(2023, 11, 30, 10));
    EXPECT_EQ(AddToTime(Utc(2024, 2, 29), 1, 'y'), Utc(2025, 2, 28));
    // Case matters for one letter only: 'M' is months and 'm' minutes, while weeks and years are
    // taken in either case. An unknown unit returns the time unchanged.
    EXPECT_EQ(AddToTime(jan31, 2, 'w'), jan31 + 2 * 604800);
    EXPECT_EQ(AddToTime(jan31, 5, 'm'), jan31 + 300);
    EXPECT_EQ(AddToTime(jan31, 3, 'D'), jan31 + 3 * 86400);
    EXPECT_EQ(AddToTime(jan31, 3, 'x'), jan31);
    EXPECT_EQ(AddToTime(jan31, 500, 'Y'), Utc(2524, 1, 31, 10));  // no 2038 limit
    for (char unit : {'D', 'h', 'm', 's', 'W', 'M', 'y'}) {       // counts too large for any time
        EXPECT_FALSE(AddToTime(jan31, INT64_MAX, unit).has_value()) << unit;
        // Seconds are left out for INT64_MIN because adding it to a positive time still fits in 64
        // bits; the larger units overflow when multiplied out.
        if (unit != 's') {
            EXPECT_FALSE(AddToTime(jan31, INT64_MIN, unit).has_value()) << unit;
        }
    }

    EXPECT_EQ(MakeTime(2040, 3, 1, 0, 0, 0, false), Utc(2040, 3, 1));
    {
        TzScope tz("MSK-3");
        // The last argument says the fields are local: 3:00 in a zone three hours ahead is
        // midnight UTC.
        EXPECT_EQ(MakeTime(2024, 3, 1, 3, 0, 0, true), Utc(2024, 3, 1));
        EXPECT_EQ(UtcToLocalSeconds(Utc(2024, 3, 1)), Utc(2024, 3, 1, 3));
        EXPECT_EQ(LocalToUtcSeconds(Utc(2024, 3, 1, 3)), Utc(2024, 3, 1));
        EXPECT_EQ(UtcToLocalMicroseconds(Utc(2024, 3, 1) * 1000000 + 7), Utc(2024, 3, 1, 3) * 1000000 + 7);
        std::tm local{};
        // tm_year counts from 1900 and tm_mon from 0, so this is 1 July 2024, 12:00. A null zone
        // means the machine's, giving 12 - 3 = 9.
        local.tm_year = 124;
        local.tm_mon = 6;
        local.tm_mday = 1;
        local.tm_hour = 12;
        std::tm utc{};
        ASSERT_TRUE(ZoneLocalToUtc(nullptr, &local, utc));
        EXPECT_EQ(utc.tm_hour, 9);
    }
    const TimeZoneRecord est = Find("Eastern Standard Time");
    std::tm local{};
    local.tm_year = 124;
    local.tm_mon = 6;
    local.tm_mday = 1;
    local.tm_hour = 12;
    std::tm utc{};
    ASSERT_TRUE(ZoneLocalToUtc(&est, &local, utc));
    // Noon in July is 12 + 4 = 16 UTC, in January 12 + 5 = 17: the offset has to be chosen for the
    // date given.
    EXPECT_EQ(utc.tm_hour, 16);
    local.tm_mon = 0;
    ASSERT_TRUE(ZoneLocalToUtc(&est, &local, utc));
    EXPECT_EQ(utc.tm_hour, 17);

    std::tm d{};
    UtcBrokenDown(Utc(2024, 2, 28), d);
    ASSERT_TRUE(NextDay(d));
    EXPECT_EQ(d.tm_mday, 29);
    ASSERT_TRUE(NextDay(d));
    EXPECT_EQ(d.tm_mon, 2);
    EXPECT_EQ(d.tm_mday, 1);
    EXPECT_EQ(d.tm_wday, 5);  // 2024-03-01 was a Friday
    // Stepping back over the new year must renew the derived fields too: tm_yday is 364, the
    // zero-based last day of a 365-day year, and tm_wday 0 is Sunday.
    UtcBrokenDown(Utc(2024, 1, 1), d);
    ASSERT_TRUE(PrevDay(d));
    EXPECT_EQ(d.tm_year, 123);
    EXPECT_EQ(d.tm_mday, 31);
    EXPECT_EQ(d.tm_yday, 364);
    EXPECT_EQ(d.tm_wday, 0);
    // Months run from 0 to 11, so 12 is refused and not carried into the next year.
    d.tm_mon = 12;
    EXPECT_FALSE(NextDay(d));
}

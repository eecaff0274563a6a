/*
 * Exercises the date and time helpers: candle and day starts, display texts, parsing of typed
 * dates, conversion between UTC and local wall time, tick counts, file times, timers and
 * certificate dates. Most cases run as tables built around one fixed moment, with the expected
 * seconds worked out in advance. Language, last server time and time zone are process-wide state,
 * so the tests set them for a limited stretch and put them back. Several cases probe the ends of a
 * range, where 32-bit or 64-bit arithmetic would wrap.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "support/TzScope.h"
#include "common/Calendar.h"
#include "common/DateTime.h"
#include "common/ProcessSwitches.h"
#include "platform/CodePage.h"

using namespace qxa;

namespace {

constexpr int64_t kWall = 1709629507;  // 2024-03-05 09:05:07

// Sets the process-wide language for a block and restores the former value on leaving, even after
// a failed ASSERT returns early. In these tests 0 selects Russian and 1 English.
struct LanguageScope {
    explicit LanguageScope(uint32_t v) : saved(LanguageSwitch.load()) { LanguageSwitch = v; }
    ~LanguageScope() { LanguageSwitch = saved; }
    uint32_t saved;
};

}  // namespace

TEST(DateTime, DayStartAndCandles) {
    // DayStart takes no argument and works from this global: 1709596800 is 00:00 of the same day.
    // The global is then reset to zero so the value does not linger.
    LastServerTime = kWall;
    EXPECT_EQ(DayStart(), 1709596800u);
    LastServerTime = 0;
    // The start of the candle containing the time, moved by n candles. Kind 4 with n = 1 goes from
    // 09:05:07 down to 09:00 and on to 10:00; kind 3 with n = -1 goes to 09:00 and back to 08:45.
    // Kind 5 starts at midnight and kind 6 on Monday. An unknown kind, such as 0 or 9, gives the
    // time back unchanged whatever n is.
    struct Case {
        uint8_t kind;
        int32_t n;
        int64_t start;
    } cases[] = {
        {6, 0, 1709510400},  // Monday 2024-03-04 00:00
        {4, 1, 1709632800}, {1, 0, 1709629500},
        {2, 0, 1709629500}, {3, -1, 1709628300},
        {5, 0, 1709596800}, {9, 3, kWall},
        {0, 0, kWall},      {6, 100000, 1709510400 + int64_t(100000) * 604800},  // no 32-bit overflow
    };
    for (const auto& c : cases) EXPECT_EQ(CandleStart(kWall, c.kind, c.n), c.start) << int(c.kind);
    // Starts that would leave the 64-bit range give the time back instead of wrapping.
    EXPECT_EQ(CandleStart(INT64_MAX - 10, 6, 1), INT64_MAX - 10);
    EXPECT_EQ(CandleStart(INT64_MIN + 10, 6, 0), INT64_MIN + 10);
    // The result is -259200, Monday 1969-12-29. Rounding toward zero instead of downward would
    // land on the wrong week for negative times.
    EXPECT_EQ(CandleStart(-1, 6, 0), 345600 - 604800);  // the Monday before the epoch
    EXPECT_EQ(CandleStart(345600, 6, 0), 345600);       // 1970-01-05 was a Monday
    int64_t day = 0, sec = 0;
    // The two parts add up to the time again: 32707 seconds are 9 hours, 5 minutes and 7 seconds.
    SplitDayTime(kWall, day, sec);
    EXPECT_EQ(day, 1709596800);
    EXPECT_EQ(sec, 32707);
}

TEST(DateTime, DateTimeTextForms) {
    LanguageScope ru(0);
    struct Case {
        int64_t t;
        uint32_t days, noSec, names;
        int32_t noYear, always;
        const char* text;  // UTF-8
    } cases[] = {
        {kWall, 0, 0, 0, 0, 0, "5/03/2024 9:05:07"},
        {kWall, 0, 1, 0, 0, 1, "5/03/2024 9:05"},
        {kWall, 0, 0, 1, 0, 0, "5 Мар 2024 9:05:07"},
        {kWall, 0, 0, 0, 1, 0, "5/03 9:05:07"},
        {19787, 1, 0, 0, 0, 0, "5/03/2024"},
        {0, 0, 0, 0, 0, 1, ""},
        {-5, 0, 0, 0, 0, 1, ""},
        {3600 * 5 + 7, 0, 0, 0, 0, 1, "5:00:07"},  // 1970: the time alone
        {2214129600, 0, 0, 0, 0, 0, "29/02/2040 12:00:00"},
        {24000, 1, 0, 0, 0, 0, "17/09/2035"},
        {25000, 1, 0, 0, 0, 0, "13/06/2038"},        // days past 2038 do not wrap
        {INT64_MAX / 86400 + 1, 1, 0, 0, 0, 1, ""},  // a day number beyond any date
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::Cp1251ToUtf8(DateTimeText(c.t, c.days, c.noSec, c.names, c.noYear, c.always)), c.text)
            << c.t;
    // The Russian scope is still alive here. Scopes are destroyed in reverse order, so this one
    // returns to Russian and the outer one then restores the value from before the test.
    LanguageScope en(1);
    EXPECT_STREQ(DateTimeText(kWall, 0, 0, 1, 0, 0), "5 Mar 2024 9:05:07");
    EXPECT_STREQ(TimeText(kWall), "5/03/2024 9:05:07");
    // A time of today shows the time alone unless the date is asked for.
    const int64_t today = LocalTimeRoundTrip(CurrentTimeAdjusted()).value();
    const std::string full = TimeText(today);
    const std::string shortText = DateTimeText(today, 0, 0, 0, 0, 0);
    EXPECT_NE(full, shortText);
    EXPECT_EQ(full.substr(full.size() - shortText.size()), shortText);
    EXPECT_EQ(shortText.find('/'), std::string::npos);
}

TEST(DateTime, FixedTexts) {
    EXPECT_STREQ(DateTimeToText(kWall), "05.03.2024 09:05:07");
    // A negative time is not a date here and is written as a plain number.
    EXPECT_STREQ(DateTimeToText(-5), "-5");
    EXPECT_STREQ(DateTimeToText(2214129600), "29.02.2040 12:00:00");
    char buf[20];
    EXPECT_EQ(DateTimeToText(kWall, buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "05.03.2024 09:05:07");
    char small[6];
    // Six bytes hold five characters and the terminator, so the text is cut and still terminated.
    EXPECT_STREQ(DateTimeToText(kWall, small, sizeof small), "05.03");
    // 3661 seconds fall on the first day of 1970 and are shown as a time alone, one hour, one
    // minute and one second; later moments get the full form.
    EXPECT_STREQ(DateTimeToTextShort(3661), "01:01:01");
    EXPECT_STREQ(DateTimeToTextShort(kWall), "05.03.2024 09:05:07");
    EXPECT_STREQ(DaysToDateText(19787), "05.03.2024");
    EXPECT_STREQ(DaysToDateText(25000), "13.06.2038");
    std::tm parts{};
    parts.tm_year = 124;
    parts.tm_mon = 2;
    parts.tm_mday = 5;
    char out[32];
    EXPECT_EQ(FormatTimeText(out, sizeof out, "%y%m%d", &parts), 6u);
    EXPECT_STREQ(out, "240305");
    // The full text needs eight characters and a terminator. When it does not fit, the answer is 0
    // and the buffer should not be relied on.
    EXPECT_EQ(FormatTimeText(out, 3, "%Y%m%d", &parts), 0u);
    EXPECT_EQ(FormatTimeText(out, sizeof out, nullptr, &parts), 0u);
}

TEST(DateTime, ParseDateText) {
    // A typed date becomes midnight as plain wall seconds, so every row must give the same number
    // in all three zones. Going through a local-time conversion would shift it.
    for (const char* tz : {"MSK-3", "EST5EDT,M3.2.0,M11.1.0", "UTC0"}) {
        TzScope scope(tz);
        // Three results are not dates: 0 for a blank text, -2 for an invalid one, and -1 for an
        // all-zero date when checkEmpty is set. Years from 1970 to 2100 are accepted in these
        // rows, while 1969 and 2101 are refused.
        struct Case {
            const char* text;
            int32_t checkEmpty;
            int64_t result;
        } cases[] = {
            {"29.02.2023", 0, -2},
            {"29.02.2024", 0, 1709164800},
            {" 29.02.2024 ", 0, 1709164800},
            {"00.00.0000", 1, -1},
            {"00.00.0000", 0, -2},
            {"31.04.2024", 0, -2},
            {"31.12.2100", 0, calendar::SecondsFromCivil(2100, 12, 31)},
            {"1.1.2101", 0, -2},
            {"1.1.1969", 0, -2},
            {"5.3.2024", 0, calendar::SecondsFromCivil(2024, 3, 5)},
            {"05-03-2024", 0, -2},
            {"05.13.2024", 0, -2},
            {"32.01.2024", 0, -2},
            {"05.03", 0, -2},
            {"", 0, 0},
            {"   ", 1, 0},
            {"99999999999999999999.01.2024", 0, -2},
        };
        for (const auto& c : cases)
            EXPECT_EQ(ParseDateText(c.text, '.', 1, 1, 1, c.checkEmpty), c.result) << tz << " " << c.text;
    }
}

TEST(DateTime, ParseDateTimeText) {
    // A dateSep of 0 means the text is a time alone, giving seconds since midnight: 09:30:15 is
    // 34215. With a separator the date's midnight is added. A bad date or time gives -1, an
    // all-zero date -2, and a text that is blank or lacks the time separator gives 0.
    struct Case {
        const char* text;
        char dateSep;
        int64_t result;
    } cases[] = {
        {"09:30:15", 0, 34215},
        {"05/03/2024 09:30:00", '/', 1709631000},
        {"24:00:00", 0, -1},
        {"23:60:00", 0, -1},
        {"23:59:60", 0, -1},
        {"01/01/2006 10:00:00", '/', -1},
        {"00/00/0000 10:00:00", '/', -2},
        {"", '/', 0},
        {"", 0, 0},
        {"05/03/2024", '/', calendar::SecondsFromCivil(2024, 3, 5)},
        {"30/02/2024 10:00:00", '/', -1},
        {"5/03/2024 09:30:00", '/', -1},  // the blank must stand at position 10
        {"05/03/2024 9:30:00", '/', 1709631000},
        {"05/03/202409:30:00", '/', -1},  // date and time without a blank
        {"09:30", 0, -1},                 // seconds asked for but missing
        {"0930", 0, 0},
        {"09:30:1x", 0, -1},
        {"99999999999999999999:00:00", 0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDateTimeText(c.text, ':', 1, 1, 1, c.dateSep), c.result) << c.text;
    // The last of the three flags asks for seconds. With it cleared, hours and minutes suffice,
    // and 9.5 hours make 34200.
    EXPECT_EQ(ParseDateTimeText("09:30", ':', 1, 1, 0, 0), 34200);
}

TEST(DateTime, LocalConversions) {
    // New York rules written out as a POSIX string: five hours behind UTC in winter, four in
    // summer. The July and January cases therefore need different offsets, and each must convert
    // back to where it started.
    TzScope tz("EST5EDT,M3.2.0,M11.1.0");
    const int64_t summer = calendar::SecondsFromCivil(2024, 7, 1, 16, 0, 0);
    EXPECT_EQ(LocalTimeRoundTrip(summer), summer - 4 * 3600);
    EXPECT_EQ(WallToUtcSeconds(summer - 4 * 3600), summer);
    EXPECT_EQ(WallToUtcSecondsDst(summer - 4 * 3600), summer);
    const int64_t winter = calendar::SecondsFromCivil(2040, 1, 10, 12, 0, 0);  // past 2038
    EXPECT_EQ(LocalTimeRoundTrip(winter), winter - 5 * 3600);
    EXPECT_EQ(WallToUtcSecondsDst(winter - 5 * 3600), winter);
}

TEST(DateTime, TicksFileTimesAndTimer) {
    // No more ticks than the steady clock saw pass, however long the thread was kept waiting.
    const auto before = std::chrono::steady_clock::now();
    const uint32_t start = TickCount(123);
    const int32_t since = TicksSince(start);
    const auto passed = std::chrono::steady_clock::now() - before;
    EXPECT_GE(since, 0);
    // Ticks count whole milliseconds, so a much shorter interval can still cross a tick boundary
    // and read as 1. The extra one allows for that.
    EXPECT_LE(since, std::chrono::duration_cast<std::chrono::milliseconds>(passed).count() + 1);
    EXPECT_EQ(int32_t(uint32_t(5) - uint32_t(0xFFFFFFF0u)), 21);  // the counter's wrap, as TicksSince computes
    EXPECT_TRUE(IsWithinTenDays(start));
    // Ten days are 864000000 milliseconds, and this start lies one more back. The unsigned
    // subtraction may wrap, which does no harm because the age is again a difference modulo 2^32.
    EXPECT_FALSE(IsWithinTenDays(start - 864000001u));
    // File times count 100-nanosecond units from 1601, and this constant is 1970-01-01 in those
    // units.
    EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000ULL), 0);
    uint64_t ft = 0;
    UnixSecondsToFileTime(kWall, ft);
    EXPECT_EQ(FileTimeToUnixSeconds(ft), kWall);
    // Extreme file times and seconds neither overflow nor change sign.
    EXPECT_EQ(FileTimeToUnixSeconds(0), -11644473600);
    // This value exceeds the signed range, so converting it to signed before subtracting the epoch
    // would give a negative time.
    EXPECT_EQ(FileTimeToUnixSeconds(UINT64_MAX), int64_t((UINT64_MAX - 116444736000000000ULL) / 10000000));
    EXPECT_EQ(FileTimeToUnixSeconds(116444736000000000ULL - 5), 0);  // toward zero, as before
    UnixSecondsToFileTime(-11644473600, ft);
    EXPECT_EQ(ft, 0u);
    UnixSecondsToFileTime(INT64_MAX, ft);  // defined, modulo 2^64
    UnixSecondsToFileTime(INT64_MIN, ft);

    platform::WaitableTimer timer;
    ASSERT_TRUE(SetPeriodicTimer(&timer, 0, 1));
    // The first wait is met by the immediate start, and only the second proves that the timer
    // repeats.
    ASSERT_TRUE(timer.Wait(5000));
    ASSERT_TRUE(timer.Wait(5000));                // and again a period later
    ASSERT_TRUE(SetPeriodicTimer(&timer, 0, 0));  // once, at once
    ASSERT_TRUE(timer.Wait(5000));
    // Setting the timer again must have cancelled the earlier period; otherwise this wait would
    // succeed.
    EXPECT_FALSE(timer.Wait(50));
    EXPECT_FALSE(SetPeriodicTimer(nullptr, 10, 10));
}

TEST(DateTime, CertificateTimeTexts) {
    std::tm t{};
    ASSERT_TRUE(ParseCertTimeText("Mar  5 09:05:07 2024 GMT", t));
    EXPECT_EQ(t.tm_mon, 2);
    EXPECT_EQ(t.tm_mday, 5);
    EXPECT_EQ(t.tm_hour, 9);
    EXPECT_EQ(t.tm_min, 5);
    EXPECT_EQ(t.tm_sec, 7);
    EXPECT_EQ(t.tm_year, 124);
    ASSERT_TRUE(ParseCertTimeText("Dec 31 23:59:59 2049", t));
    EXPECT_EQ(t.tm_mon, 11);
    // An empty text counts as success and clears the structure, so the year 149 left by the
    // previous call becomes 0.
    ASSERT_TRUE(ParseCertTimeText("", t));
    EXPECT_EQ(t.tm_year, 0);
    // A stale month is planted so that the zero found after the failure proves the fields are
    // cleared then too.
    t.tm_mon = 7;
    EXPECT_FALSE(ParseCertTimeText("Xyz  5 09:05:07 2024", t));  // not April
    EXPECT_EQ(t.tm_mon, 0);
    // Month names must match in case.
    EXPECT_FALSE(ParseCertTimeText("apr  5 09:05:07 2024", t));
    EXPECT_FALSE(ParseCertTimeText("Mar 32 09:05:07 2024", t));
    EXPECT_FALSE(ParseCertTimeText("Mar  5 09:05", t));
}

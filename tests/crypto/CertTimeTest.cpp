#include <gtest/gtest.h>

#include <string>

#include "crypto/CertTime.h"

using namespace qxa::QCRYPTO;

// The library's date texts: fields at 0, 3, 6, 11, 14 and 17; anything shorter
// or not of digits there is refused before a field is read.
TEST(CertTime, MessageProDatesAreReadAtTheirPositions) {
    std::tm t{};
    ASSERT_TRUE(ParseMsgProDate("29.12.2026 13:05:59", t));
    EXPECT_EQ(t.tm_mday, 29);
    EXPECT_EQ(t.tm_mon, 11);
    EXPECT_EQ(t.tm_year, 126);
    EXPECT_EQ(t.tm_hour, 13);
    EXPECT_EQ(t.tm_min, 5);
    EXPECT_EQ(t.tm_sec, 59);
    for (const char* bad : {"", "29.12.2026 13:05", "29.13.2026 13:05:59", "00.12.2026 13:05:59", "2x.12.2026 13:05:59",
                            "29.12.2026 24:05:59", "Dec 29 13:05:59 2026"}) {
        EXPECT_FALSE(ParseMsgProDate(bad, t)) << bad;
        EXPECT_EQ(t.tm_mday, 0) << bad;
    }
    EXPECT_FALSE(ParseMsgProDate(nullptr, t));
}

TEST(CertTime, SystemTimesAreLocalCalendarSeconds) {
    SystemTime s;
    s.wYear = 2026;
    s.wMonth = 12;
    s.wDay = 29;
    s.wHour = 13;
    std::tm t{};
    ASSERT_TRUE(ParseMsgProDate("29.12.2026 13:00:00", t));
    EXPECT_EQ(CalendarTimeOf(s), LocalCalendarTime(t));
    EXPECT_GT(CalendarTimeOf(s), 0);
}

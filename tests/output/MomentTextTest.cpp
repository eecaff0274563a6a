#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cache/stores/TSCache.h"
#include "model/TimeZoneNames.h"
#include "output/MomentText.h"
#include "output/OutputTime.h"
#include "support/TzScope.h"

using namespace qxa;

namespace {

struct MomentCase {
    int64_t moment;
    uint32_t ms;
    bool showMs;
    const char* expected;
};

}  // namespace

TEST(MomentText, Texts) {
    const MomentCase cases[] = {
        {1234567890, 0, false, "13.02.2009 23:31:30"},
        {3600, 0, false, "01:00:00"},
        {0, 0, false, "00:00:00"},
        {86400, 0, false, "00:00:00"},
        {86401, 0, false, "02.01.1970 00:00:01"},
        {-1, 0, false, ""},
        {INT64_MIN, 0, false, ""},
        {INT64_MAX, 0, false, ""},
        {253402300800, 0, false, ""},  // 01.01.10000
        {253402300799, 0, false, "31.12.9999 23:59:59"},
        {1234567890, 7, true, "13.02.2009 23:31:30.007"},
        {1234567890, 7, false, "13.02.2009 23:31:30"},
        {1234567890, 999, true, "13.02.2009 23:31:30.999"},
        {1234567890, 1000, true, "13.02.2009 23:31:30.000"},
        {1234567890, 1001, true, "13.02.2009 23:31:30.000"},
        {1234567890, UINT32_MAX, true, "13.02.2009 23:31:30.000"},
        {-5, 42, true, ".042"},
        {3600, 5, true, "01:00:00.005"},
    };
    // The moment is already in the zone it is shown in: the machine's zone must not move it.
    for (const char* tz : {"UTC0", "EST5EDT", "MSK-3", "NZST-12NZDT"}) {
        TzScope zone(tz);
        for (const MomentCase& c : cases) {
            SCOPED_TRACE(std::string(tz) + " " + std::to_string(c.moment) + " ms " + std::to_string(c.ms));
            std::string out = "stale";
            FormatTime(c.moment, out, c.ms, c.showMs);
            EXPECT_EQ(out, c.expected);
        }
    }
}

// What a message builder does with a server moment: the utc_time switch picks the
// moment shown, and the machine's zone still plays no part.
TEST(MomentText, UtcTimeSwitch) {
    CTSCache cache(nullptr);
    TimeZoneRecord zone{};
    zone.bias = -180;  // the server is at UTC+3
    cache.Write([&](CacheStores& s) { return s.session.SetServerTimeZone(zone); });
    const uint32_t server = 1234578690u;  // 14.02.2009 02:31:30 on the server's clock
    for (const char* tz : {"UTC0", "EST5EDT", "NZST-12NZDT"}) {
        TzScope pinned(tz);
        SCOPED_TRACE(tz);
        std::string out;
        FormatTime(ToUtcTime(server, false, cache), out, 250, true);
        EXPECT_EQ(out, "14.02.2009 02:31:30.250");
        FormatTime(ToUtcTime(server, true, cache), out, 250, true);
        EXPECT_EQ(out, "13.02.2009 23:31:30.250");
    }
}

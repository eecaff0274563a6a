// The digit-by-digit date texts are those of the common date helpers, for every
// kind of moment: before and in 1970, today, any day, the calendar's last year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/DateTime.h"
#include "output/MomentDigits.h"
#include "support/TzScope.h"

using namespace qxa;

// Formats a list of moments with the digit-by-digit functions and with the common date helpers,
// and expects equal texts in four time zones. The zone is pinned before today's date and the
// current moment are read, because the message form is given that day as an argument. Fixed edge
// moments, moments around the local day and a coarse sweep feed the same two comparisons.
TEST(MomentDigits, SameTextsAsTheDateHelpers) {
    for (const char* zone : {"UTC", "Europe/Moscow", "America/New_York", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(zone);
        TzScope tz(zone);
        const CLocalToday today = LocalToday();
        const int64_t now = CurrentTimeAdjusted();
        std::vector<int64_t> moments = {-86401,       -1,         0,           1,          59,
                                        3600,         45000,      86399,       86400,      86401,
                                        31535999,     1709596800, 1709629507,  4102444799, 253402300799,
                                        253402300800, now,        now - 86400, now + 86400};
        if (const auto local = LocalTimeRoundTrip(now)) {
            // Half-day steps around local midnight: from yesterday's midnight to tomorrow's, with
            // the noons between.
            for (int64_t d = -2; d <= 2; ++d) moments.push_back(*local - *local % 86400 + d * 43200);
        }
        // The step is not a whole number of days, so the time of day changes along the sweep.
        for (int64_t t = 1; t < 4000000000; t += 9876543) moments.push_back(t);
        for (const int64_t t : moments) {
            std::string message;
            AppendMessageDateText(message, t, today);
            EXPECT_EQ(message, DateTimeText(t, 0, 0, 0, 0, 0)) << t;
            std::string stamp;
            AppendDateTimeText(stamp, t);
            EXPECT_EQ(stamp, DateTimeToText(t)) << t;
        }
    }
}

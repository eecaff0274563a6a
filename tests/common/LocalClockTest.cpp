// The local clock of the main data exchange: elapsed milliseconds across
// midnight, and the trace-dump mode that nothing turns on.
#include "common/LocalClock.h"

#include <gtest/gtest.h>

#include "common/TraceDumpMode.h"

using namespace qxa;

TEST(LocalClock, ElapsedAcrossMidnight) {
    struct Case {
        uint32_t start;
        uint32_t now;
        uint32_t elapsed;
    };
    constexpr uint32_t kLastSecond = 86399000;
    for (const Case c : {Case{1000, 1500, 500}, Case{1000, 1000, 0}, Case{kLastSecond + 900, 100, 200},
                         Case{kMsPerDay - 1, 0, 1}, Case{5000, 4000, kMsPerDay - 1000}}) {
        EXPECT_EQ(ElapsedSinceLocalMs(c.start, c.now), c.elapsed) << c.start << " " << c.now;
    }
    EXPECT_LT(GetLocalTimeMs(), kMsPerDay);
    EXPECT_LT(ElapsedSinceLocalMs(GetLocalTimeMs()), kMsPerDay);
}

TEST(TraceDumpMode, StaysOff) {
    EXPECT_EQ(GetTraceDumpMode(), 0u);
    EXPECT_FALSE(IsTraceDumpOn());
}

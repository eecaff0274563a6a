// The Ready loop's poll intervals: the table per period and the next interval after a
// refresh, row by row.
#include <gtest/gtest.h>

#include "dispatcher/RefreshTable.h"

using namespace qxa;

namespace {

struct TableRow {
    uint16_t period;
    RefreshTable table;
};

const TableRow kTables[] = {
    {100, {100, 229, 358, 487, 616, 745, 874, 1000}},
    {10, {10, 151, 292, 433, 574, 715, 856, 1000}},
    {995, {995, 996, 997, 998, 999, 1000, 1001, 1000}},
    {999, {999, 999, 999, 999, 999, 999, 999, 1000}},
    {1000, {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}},
    {2500, {2500, 2500, 2500, 2500, 2500, 2500, 2500, 2500}},
    {65535, {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535}},
    {0, {0, 143, 286, 429, 572, 715, 858, 1000}},
};

TEST(RefreshTable, EachPeriodGivesItsEightIntervals) {
    for (const auto& row : kTables) {
        SCOPED_TRACE(row.period);
        EXPECT_EQ(BuildRefreshTable(row.period), row.table);
    }
}

struct IntervalRow {
    uint16_t period;
    int32_t level;
    int64_t elapsed;
    int64_t interval;
};

const IntervalRow kIntervals[] = {
    // A failed refresh polls again at once, whatever the period.
    {100, -1, 0, 1},
    {100, -5, 50, 1},
    {5000, -1, 0, 1},
    // The level picks the table's entry; the refresh's own time is subtracted.
    {100, 0, 0, 100},
    {100, 0, 30, 70},
    {100, 3, 0, 487},
    {100, 7, 0, 1000},
    {100, 7, 200, 800},
    // A level above the table's end takes its last entry.
    {100, 8, 0, 1000},
    {100, 1000, 0, 1000},
    // At least 1 ms, also when the refresh took longer than the interval.
    {100, 0, 99, 1},
    {100, 0, 100, 1},
    {100, 0, 5000, 1},
    // Never above one second below a period of 1000.
    {995, 6, 0, 1000},
    {995, 5, 0, 1000},
    {995, 4, 0, 999},
    {999, 0, 0, 999},
    {999, 7, 0, 1000},
    // A period of a second or more ignores the level.
    {1000, 0, 0, 1000},
    {1000, 7, 0, 1000},
    {2500, 7, 100, 2400},
    {2500, 0, 3000, 1},
};

TEST(RefreshTable, NextIntervalFollowsLevelPeriodAndElapsedTime) {
    for (const auto& row : kIntervals) {
        SCOPED_TRACE(testing::Message() << "P=" << row.period << " n=" << row.level << " elapsed=" << row.elapsed);
        EXPECT_EQ(NextRefreshInterval(BuildRefreshTable(row.period), row.period, row.level, row.elapsed), row.interval);
    }
}

}  // namespace

// The scope timer's record and the timing line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ScopeTimer.h"

using namespace qxa;

namespace {

// A clock the test moves: each reading takes the next value.
std::vector<uint64_t> g_readings;
std::size_t g_next = 0;
uint64_t FakeClock() { return g_next < g_readings.size() ? g_readings[g_next++] : 0; }

void Readings(std::vector<uint64_t> values) {
    g_readings = std::move(values);
    g_next = 0;
}

TEST(ScopeTimer, TheRecordIsTheLastStopLessTheStartInMicroseconds) {
    Readings({1000, 5999, 9000});
    ScopeTimer timer("t", true, FakeClock);
    timer.Stop();
    EXPECT_EQ(timer.RecordText(), "4 us");  // 4999 ns, truncated
    timer.Stop();                           // a second stop takes a new time
    EXPECT_EQ(timer.RecordText(), "8 us");
}

TEST(ScopeTimer, NothingWhenTheStopIsNotAfterTheStart) {
    Readings({5000, 5000});
    ScopeTimer timer("t", true, FakeClock);
    timer.Stop();
    EXPECT_EQ(timer.RecordText(), "");
    ScopeTimer never("n", false, FakeClock);
    EXPECT_EQ(never.RecordText(), "");
}

TEST(ScopeTimer, ARunningTimerIsStoppedWhenItGoes) {
    Readings({1000, 3000});
    {
        ScopeTimer timer("t", true, FakeClock);
        EXPECT_EQ(timer.RecordText(), "");
    }
    EXPECT_EQ(g_next, 2u);  // the destructor took the stop time
}

TEST(TimingLine, StampThreadTagAndText) {
    std::tm local{};
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    EXPECT_EQ(FormatTimingLine(local, 42, "main", 77, "order", "12 us"), "090507.000042 [main] order 12 us");
    EXPECT_EQ(FormatTimingLine(local, 0, "", 77, "order", "1 us"), "090507.000000 [0077] order 1 us");
}

}  // namespace

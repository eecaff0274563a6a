// The scope timer's record and the timing line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Log.h"
#include "common/ScopeTimer.h"
#include "support/LogFiles.h"

using namespace qxa;
using namespace testsupport;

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

// The closing record goes to the general log at info: the tag and the time,
// the time alone without a tag, and nothing when no time went by.
TEST(ScopeTimer, ItsClosingRecordIsLoggedWhenItGoes) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 3);
    Readings({1000, 13999, 2000, 9000, 7000, 7000});
    { ScopeTimer timer("order", true, FakeClock); }
    { ScopeTimer timer("", true, FakeClock); }
    { ScopeTimer timer("idle", true, FakeClock); }
    { ScopeTimer timer("never", false, FakeClock); }
    xclog::RemoveAllSinks();
    EXPECT_EQ(Tails(DspLog(dir.path())), (std::vector<std::string>{"<info> order 12 us", "<info> 7 us"}));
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

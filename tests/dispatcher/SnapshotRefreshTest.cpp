// The data refresh while the first snapshot loads: the progress line at most
// every five seconds and only when the counts moved, the loaded line once,
// then the inquiry of the positions' securities; nothing of it afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatcher/SnapshotRefresh.h"

using namespace qxa;

namespace {

struct Script {
    // Per refresh: the tick, the counts after it, and whether the snapshot is accepted after it.
    struct Step {
        uint32_t tick;
        SnapshotCounts after;
        bool acceptedAfter;
    };
    bool accepted = false;
    SnapshotCounts counts;
    uint32_t tick = 0;
    std::vector<std::string> lines;
    int inquiries = 0;
    int refreshes = 0;

    int32_t Run(const Step& step, uint32_t& last) {
        SnapshotRefreshSteps s;
        s.accepted = [this] { return accepted; };
        s.counts = [this] { return counts; };
        s.refresh = [this, step] {
            ++refreshes;
            counts = step.after;
            accepted = step.acceptedAfter;
            tick = step.tick;
            return 3;
        };
        s.tick = [this] { return tick; };
        s.log = [this](const std::string& line) { lines.push_back(line); };
        s.inquire = [this] { ++inquiries; };
        return RefreshWithProgress(s, last);
    }
};

}  // namespace

TEST(SnapshotRefresh, LogsProgressAtMostEveryFiveSecondsThenLoadedAndInquires) {
    Script script;
    uint32_t last = 0;
    const Script::Step steps[] = {
        {6000, {2, 10}, false},   // first line: more than 5000 ms since 0
        {9000, {3, 20}, false},   // too soon
        {11001, {3, 20}, false},  // due, but nothing moved since the last refresh
        {16002, {4, 30}, false},  // due and moved
        {17000, {5, 40}, true},   // loaded: the line and the inquiry
        {30000, {9, 90}, true},   // afterwards: nothing
    };
    for (const Script::Step& step : steps) EXPECT_EQ(script.Run(step, last), 3);
    const std::vector<std::string> expected = {
        "Snapshot progress: Cl: 2, As: 10",
        "Snapshot progress: Cl: 4, As: 30",
        "Snapshot loaded: Cl: 5, As: 40",
    };
    EXPECT_EQ(script.lines, expected);
    EXPECT_EQ(script.inquiries, 1);
    EXPECT_EQ(script.refreshes, 6);
    EXPECT_EQ(last, 16002u);
}

TEST(SnapshotRefresh, AFailedRefreshIsPassedOnAndAWrappedTickStillCounts) {
    Script script;
    uint32_t last = 0xFFFFF000u;  // 4096 ms before the wrap
    SnapshotRefreshSteps s;
    s.accepted = [] { return false; };
    s.counts = [&] { return script.counts; };
    s.refresh = [&] {
        script.counts = {1, 1};
        return -7;
    };
    s.tick = [] { return uint32_t{1000}; };  // 5096 ms later
    s.log = [&](const std::string& line) { script.lines.push_back(line); };
    s.inquire = [&] { ++script.inquiries; };
    EXPECT_EQ(RefreshWithProgress(s, last), -7);
    EXPECT_EQ(script.lines, std::vector<std::string>{"Snapshot progress: Cl: 1, As: 1"});
    EXPECT_EQ(script.inquiries, 0);
}

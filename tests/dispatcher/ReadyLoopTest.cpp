// The Ready loop against scripted refreshes: the intervals it sets, a failed refresh
// polled again at once, the shutdown and abort events, posted commands, exceptions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "dispatcher/ReadyLoop.h"
#include "platform/Event.h"
#include "support/WaitFor.h"
#include "Support.h"

using namespace qxa;

namespace {

constexpr auto kDeadline = std::chrono::seconds(30);  // reached only by a fault

// Refreshes that return scripted levels (0 once the script is used up) or throw.
class ScriptedSteps final : public IReadyLoopSteps {
public:
    explicit ScriptedSteps(std::deque<int32_t> script) : m_script(std::move(script)) {}

    int32_t RefreshData() override {
        std::function<void()> hook;
        int32_t level = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_refreshes;
            if (!m_script.empty()) {
                level = m_script.front();
                m_script.pop_front();
            }
            hook = m_onRefresh;
        }
        m_changed.notify_all();
        if (level == kThrow) throw std::runtime_error("socket closed");
        if (hook) hook();
        return level;
    }
    void ProcessCommandQueue() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_commandRuns;
        }
        m_changed.notify_all();
    }
    void DumpStreamTrace() override { ++m_traces; }
    bool HoldPolling() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_holdChecks;
        }
        m_changed.notify_all();
        return m_hold.load();
    }
    // Held refreshes looked at from now on.
    bool WaitHoldChecks(int n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const int target = m_holdChecks + n;
        return m_changed.wait_for(lock, kDeadline, [&] { return m_holdChecks >= target; });
    }

    bool WaitRefreshes(int n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kDeadline, [&] { return m_refreshes >= n; });
    }
    bool WaitCommandRuns(int n, std::chrono::milliseconds limit = kDeadline) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_commandRuns >= n; });
    }
    int Refreshes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_refreshes;
    }
    void OnRefresh(std::function<void()> hook) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_onRefresh = std::move(hook);
    }

    static constexpr int32_t kThrow = -1000;
    std::atomic<int> m_traces{0};
    std::atomic<bool> m_hold{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int32_t> m_script;
    std::function<void()> m_onRefresh;
    int m_refreshes = 0;
    int m_commandRuns = 0;
    int m_holdChecks = 0;
};

// The system timer, with every interval it was set to recorded.
class RecordingTimer final : public IRefreshTimer {
public:
    platform::Waitable& Object() override { return m_timer; }
    bool SetOnce(int64_t dueMs) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_intervals.push_back(dueMs);
        }
        return m_fail ? false : m_timer.SetOnce(dueMs);
    }
    bool Cancel() override { return m_timer.Cancel(); }
    std::vector<int64_t> Intervals() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_intervals;
    }
    std::atomic<bool> m_fail{false};

private:
    platform::WaitableTimer m_timer;
    std::mutex m_mutex;
    std::vector<int64_t> m_intervals;
};

// The four objects and a loop run on a thread of its own.
struct LoopRig {
    explicit LoopRig(std::deque<int32_t> script) : steps(std::move(script)) {
        options.abortPause = std::chrono::milliseconds(0);
        options.tick = [] { return uint64_t{5000}; };  // every refresh takes no time
    }
    void Start(uint16_t period = 100) {
        end = std::async(std::launch::async, [this, period] {
            return RunReadyLoop(period, ReadyLoopObjects{shutdown, abort, commands, timer}, steps, options);
        });
    }
    ~LoopRig() {
        shutdown.Set();
        if (end.valid()) end.wait();
    }
    // The loop's end, waited for with a deadline.
    bool Ended() { return end.wait_for(kDeadline) == std::future_status::ready; }

    ScriptedSteps steps;
    platform::Event shutdown{platform::EventMode::ManualReset, false};
    platform::Event abort{platform::EventMode::ManualReset, false};
    platform::Event commands{platform::EventMode::AutoReset, false};
    RecordingTimer timer;
    ReadyLoopOptions options;
    std::future<ReadyLoopEnd> end;
};

TEST(ReadyLoop, RefreshesAtOnceThenAtTheIntervalOfEachLevel) {
    dsptest::OpenLogs logs;
    LoopRig rig({0, 3, 7});
    rig.Start();
    ASSERT_TRUE(rig.steps.WaitRefreshes(3));
    rig.shutdown.Set();
    ASSERT_TRUE(rig.Ended());
    EXPECT_EQ(rig.end.get(), ReadyLoopEnd::Shutdown);
    const auto intervals = rig.timer.Intervals();
    // First the immediate start, then one interval per refresh: levels 0, 3, 7 at P = 100.
    ASSERT_GE(intervals.size(), 4u);
    EXPECT_EQ(intervals[0], 0);
    EXPECT_EQ(intervals[1], 100);
    EXPECT_EQ(intervals[2], 487);
    EXPECT_EQ(intervals[3], 1000);
    EXPECT_TRUE(dsptest::Contains(logs.Dsp(), "Main thread OK. Data refresh period: 100"));
    EXPECT_TRUE(dsptest::Contains(logs.Dsp(), "Shutdown event received"));
    EXPECT_GE(rig.steps.m_traces.load(), 1);
}

TEST(ReadyLoop, FailedRefreshPollsAgainAtOnce) {
    // The second refresh follows the failed one at once although a level-7 refresh
    // would wait a whole second: with no time spent a 1 ms interval is all it waits.
    LoopRig rig({-1, -3, 7});
    rig.Start();
    ASSERT_TRUE(rig.steps.WaitRefreshes(3));
    // The third refresh has begun; its interval is set once it returns.
    ASSERT_TRUE(WaitFor([&] { return rig.timer.Intervals().size() >= 4; }));
    const auto intervals = rig.timer.Intervals();
    EXPECT_EQ(intervals[1], 1);
    EXPECT_EQ(intervals[2], 1);
    EXPECT_EQ(intervals[3], 1000);
    rig.shutdown.Set();
    ASSERT_TRUE(rig.Ended());
    EXPECT_EQ(rig.steps.Refreshes(), 3);  // the level-7 interval had not run out yet
}

TEST(ReadyLoop, AHeldRefreshWaitsAndIsLookedAtAgainUntilTheHoldEnds) {
    LoopRig rig({0, 0, 0});
    rig.options.holdRecheck = std::chrono::milliseconds(1);
    rig.steps.m_hold.store(true);
    rig.Start(1);
    // Every due refresh is asked about and held: none runs, and the commands still do.
    ASSERT_TRUE(rig.steps.WaitHoldChecks(5));
    EXPECT_EQ(rig.steps.Refreshes(), 0);
    rig.commands.Set();
    ASSERT_TRUE(rig.steps.WaitCommandRuns(1));
    ASSERT_TRUE(rig.steps.WaitHoldChecks(2));
    EXPECT_EQ(rig.steps.Refreshes(), 0);
    rig.steps.m_hold.store(false);
    ASSERT_TRUE(rig.steps.WaitRefreshes(2));
    rig.steps.m_hold.store(true);
    ASSERT_TRUE(rig.steps.WaitHoldChecks(3));
    const int refreshes = rig.steps.Refreshes();
    ASSERT_TRUE(rig.steps.WaitHoldChecks(3));
    EXPECT_EQ(rig.steps.Refreshes(), refreshes);
    rig.shutdown.Set();
    ASSERT_TRUE(rig.Ended());
    EXPECT_EQ(rig.end.get(), ReadyLoopEnd::Shutdown);
}

TEST(ReadyLoop, AbortEventEndsTheLoopAndIsReset) {
    dsptest::OpenLogs logs;
    LoopRig rig({7});
    rig.Start();
    ASSERT_TRUE(rig.steps.WaitRefreshes(1));
    rig.abort.Set();
    ASSERT_TRUE(rig.Ended());
    EXPECT_EQ(rig.end.get(), ReadyLoopEnd::Aborted);
    EXPECT_FALSE(rig.abort.IsSet());
    EXPECT_TRUE(dsptest::Contains(logs.Dsp(), "Main thread exception: CacheException"));
}

TEST(ReadyLoop, ShutdownWinsOverAbortAndCommands) {
    // All three signalled before the first wait: the lowest index wins, nothing else runs.
    LoopRig rig({7});
    rig.commands.Set();
    rig.abort.Set();
    rig.shutdown.Set();
    rig.Start();
    ASSERT_TRUE(rig.Ended());
    EXPECT_EQ(rig.end.get(), ReadyLoopEnd::Shutdown);
    EXPECT_EQ(rig.steps.Refreshes(), 0);
    EXPECT_FALSE(rig.steps.WaitCommandRuns(1, std::chrono::milliseconds(0)));
    EXPECT_TRUE(rig.abort.IsSet());
}

TEST(ReadyLoop, CommandEventRunsThePostedCommands) {
    LoopRig rig({7});
    rig.Start();
    ASSERT_TRUE(rig.steps.WaitRefreshes(1));
    rig.commands.Set();
    ASSERT_TRUE(rig.steps.WaitCommandRuns(1));
    rig.commands.Set();
    ASSERT_TRUE(rig.steps.WaitCommandRuns(2));
    EXPECT_EQ(rig.steps.Refreshes(), 1);  // commands do not refresh before the timer is due
}

TEST(ReadyLoop, CommandPostedDuringRefreshRunsRightAfterIt) {
    LoopRig rig({7, 7});
    rig.steps.OnRefresh([&rig] { rig.commands.Set(); });
    rig.Start();
    ASSERT_TRUE(rig.steps.WaitCommandRuns(1));
    EXPECT_EQ(rig.steps.Refreshes(), 1);
}

struct FailureRow {
    const char* name;
    std::deque<int32_t> script;
    bool timerFails;
    const char* logLine;
};

TEST(ReadyLoop, AnExceptionEndsTheLoopWithItsLogLine) {
    const FailureRow rows[] = {
        {"refresh throws", {0, ScriptedSteps::kThrow}, false, "Main thread exception: MainRQ failed: socket closed"},
        {"timer cannot be set", {0}, true, "Main thread exception: Canceling timer failed: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dsptest::OpenLogs logs;
        LoopRig rig(row.script);
        rig.timer.m_fail = row.timerFails;
        rig.Start();
        ASSERT_TRUE(rig.Ended());
        EXPECT_EQ(rig.end.get(), ReadyLoopEnd::Failed);
        EXPECT_TRUE(dsptest::Contains(logs.Dsp(), row.logLine));
        EXPECT_GE(rig.steps.m_traces.load(), 1);
    }
}

}  // namespace

// The task runner: immediate and delayed tasks, their order, and what a stop drops.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "StateFakes.h"
#include "dispatcher/TaskRunner.h"
#include "support/WaitFor.h"

using namespace qxa;
using qxa::xc::TaskRunnerThread;

namespace {

constexpr int64_t kMs = 10000;  // 100-ns units in a millisecond

// What the tasks did, in order.
class Trace {
public:
    TaskRunnerThread::Task Add(std::string name) {
        return [this, name] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_names.push_back(name);
        };
    }
    std::vector<std::string> Names() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_names;
    }
    bool WaitCount(size_t n) {
        return WaitFor([&] { return Names().size() >= n; }, std::chrono::milliseconds(10000));
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_names;
};

TEST(TaskRunner, RunsOnlyWhileStarted) {
    TaskRunnerThread runner("task_runner");
    EXPECT_EQ(runner.Name(), "task_runner");
    EXPECT_FALSE(runner.IsRunning());
    Trace trace;
    runner.Post(trace.Add("before start"));  // dropped, not kept for later
    runner.PostDelayed(trace.Add("delayed before start"), TaskRunnerThread::Now());
    runner.Start();
    runner.Start();  // a second start does nothing
    EXPECT_TRUE(runner.IsRunning());
    runner.Post(trace.Add("a"));
    runner.Post(trace.Add("b"));
    runner.Post(trace.Add("c"));
    ASSERT_TRUE(trace.WaitCount(3));
    runner.Stop();
    runner.Stop();
    EXPECT_FALSE(runner.IsRunning());
    runner.Post(trace.Add("after stop"));
    EXPECT_EQ(trace.Names(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TaskRunner, DelayedTasksRunByDueTime) {
    TaskRunnerThread runner("task_runner");
    runner.Start();
    Trace trace;
    // The runner is held while they are posted: on a loaded machine the posts may take
    // longer than the first delay, and a task due meanwhile would rightly run first.
    dsptest::Gate started, release;
    runner.Post([&] {
        started.Open();
        release.Wait();
    });
    ASSERT_TRUE(started.Wait());
    const int64_t now = TaskRunnerThread::Now();
    runner.PostDelayed(trace.Add("+300 ms"), now + 300 * kMs);
    runner.PostDelayed(trace.Add("+100 ms"), now + 100 * kMs);
    runner.PostDelayed(trace.Add("past due"), now - 1000 * kMs);
    runner.PostDelayed(trace.Add("+100 ms, second"), now + 100 * kMs);
    release.Open();
    ASSERT_TRUE(trace.WaitCount(4));
    EXPECT_EQ(trace.Names(), (std::vector<std::string>{"past due", "+100 ms", "+100 ms, second", "+300 ms"}));
    EXPECT_GE(TaskRunnerThread::Now(), now + 300 * kMs);  // none ran early
}

TEST(TaskRunner, NewWorkEndsTheWaitForALaterTask) {
    TaskRunnerThread runner("task_runner");
    runner.Start();
    Trace trace;
    const int64_t now = TaskRunnerThread::Now();
    runner.PostDelayed(trace.Add("in an hour"), now + 3600 * 1000 * kMs);
    runner.Post(trace.Add("immediate"));  // runs at once, not after the hour
    ASSERT_TRUE(trace.WaitCount(1));
    runner.PostDelayed(trace.Add("earlier"), now + 20 * kMs);  // shortens the wait
    ASSERT_TRUE(trace.WaitCount(2));
    EXPECT_EQ(trace.Names(), (std::vector<std::string>{"immediate", "earlier"}));
    runner.Stop();  // the hour's task is dropped
}

TEST(TaskRunner, StopWaitsForTheRunningTaskAndDropsTheQueued) {
    TaskRunnerThread runner("task_runner");
    runner.Start();
    Trace trace;
    dsptest::Gate started, release;
    runner.Post([&] {
        started.Open();
        release.Wait();
    });
    ASSERT_TRUE(started.Wait());
    runner.Post(trace.Add("queued"));
    runner.PostDelayed(trace.Add("delayed"), TaskRunnerThread::Now());
    std::atomic<bool> stopped{false};
    auto stop = std::async(std::launch::async, [&] {
        runner.Stop();
        stopped = true;
    });
    // The stop is requested while the task still runs; it returns only after it.
    EXPECT_FALSE(WaitFor([&] { return stopped.load(); }, std::chrono::milliseconds(50)));
    release.Open();
    stop.get();
    EXPECT_TRUE(trace.Names().empty());
    // A new start begins empty.
    runner.Start();
    runner.Post(trace.Add("after restart"));
    ASSERT_TRUE(trace.WaitCount(1));
    EXPECT_EQ(trace.Names(), (std::vector<std::string>{"after restart"}));
}

TEST(TaskRunner, AFailingTaskDoesNotEndTheRunner) {
    TaskRunnerThread runner("task_runner");
    runner.Start();
    Trace trace;
    runner.Post([] { throw std::runtime_error("task failed"); });
    runner.Post([] { throw 3; });
    runner.Post(trace.Add("next"));
    ASSERT_TRUE(trace.WaitCount(1));
    EXPECT_TRUE(runner.IsRunning());
}

TEST(TaskRunner, ManyPostersLoseNothing) {
    TaskRunnerThread runner("task_runner");
    runner.Start();
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                runner.Post([&] { ++ran; });
                runner.PostDelayed([&] { ++ran; }, TaskRunnerThread::Now());
            }
        });
    for (auto& p : posters) p.join();
    EXPECT_TRUE(WaitFor([&] { return ran.load() == 4000; }, std::chrono::milliseconds(10000))) << ran.load();
}

}  // namespace

// The WorkUp thread host: the thread "main" with its queue, a cooperative stop and a
// bounded join, posted commands run on it in order, escaped exceptions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dispatcher/PostedCommands.h"
#include "dispatcher/ReadyLoop.h"
#include "dispatcher/ReadyLoopSteps.h"
#include "dispatcher/WorkUpThread.h"
#include "platform/Event.h"
#include "platform/ThreadId.h"
#include "platform/ThreadName.h"
#include "platform/WaitAny.h"
#include "RecordingTasks.h"
#include "Support.h"

using namespace qxa;

namespace {

constexpr auto kBound = std::chrono::milliseconds(30000);  // reached only by a fault

TEST(WorkUpThread, RunsTheBodyOnThreadMainWithItsQueueReady) {
    std::atomic<uint32_t> told{0};
    WorkUpThread thread([&told](uint32_t id) {
        if (id != 0) told = id;
    });
    std::string name;
    bool hadQueue = false;
    uint32_t bodyThread = 0;
    ASSERT_TRUE(thread.Start([&] {
        const char* n = platform::CurrentThreadName();
        name = n ? n : "";
        hadQueue = WorkUpThread::QueueOfThisThread() != nullptr;
        bodyThread = platform::CurrentThreadId();
    }));
    // The id is known when Start returns, so a post right after it is not lost.
    EXPECT_NE(told.load(), 0u);
    ASSERT_TRUE(thread.Join(kBound));
    EXPECT_EQ(name, "main");
    EXPECT_TRUE(hadQueue);
    EXPECT_EQ(bodyThread, told.load());
    EXPECT_FALSE(thread.HasThread());
    EXPECT_EQ(thread.ThreadId(), 0u);
    EXPECT_EQ(WorkUpThread::QueueOfThisThread(), nullptr);
}

TEST(WorkUpThread, StopEventEndsTheThreadAndJoinReturnsWithinTheBound) {
    platform::Event stop(platform::EventMode::ManualReset, false);
    WorkUpThread thread;
    ASSERT_TRUE(thread.Start([&stop] { stop.Wait(-1); }));
    EXPECT_TRUE(thread.HasThread());
    // Not stopped yet: a bounded join gives up and the thread stays to be joined.
    EXPECT_FALSE(thread.Join(std::chrono::milliseconds(20)));
    EXPECT_TRUE(thread.HasThread());
    EXPECT_FALSE(thread.Start([] {}));  // never a second thread beside it
    const auto t0 = std::chrono::steady_clock::now();
    stop.Set();
    EXPECT_TRUE(thread.Join(kBound));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, kBound);
    EXPECT_FALSE(thread.HasThread());
    EXPECT_TRUE(thread.Join(std::chrono::milliseconds(0)));  // nothing left
}

TEST(WorkUpThread, PostedCommandsRunOnTheThreadInOrder) {
    PostedCommands commands;
    dsptest::TaskRecorder recorder;
    recorder.AddTo(commands);
    WorkUpThread thread([&commands](uint32_t id) { commands.SetTargetThread(id); });
    platform::Event stop(platform::EventMode::ManualReset, false);
    ASSERT_TRUE(thread.Start([&] {
        for (;;) {
            const int index = platform::WaitAny({&stop, &commands.CommandEvent()}, -1);
            if (index == 0) return;
            if (index == 1) commands.ProcessQueue(*WorkUpThread::QueueOfThisThread(), [] {});
        }
    }));
    const uint32_t workUpId = thread.ThreadId();
    ASSERT_NE(workUpId, 0u);
    ASSERT_EQ(commands.TargetThread(), workUpId);
    const std::vector<std::pair<uint32_t, int64_t>> posts = {
        {GETMARKETS, 0}, {MYMSG_SERVSTATUS, 0}, {GETCLIENTLIMITS, 77}, {GETSECS, 0}, {GETFORTSPOS, 0}, {GETMARKETS, 0}};
    for (const auto& [id, lParam] : posts) EXPECT_TRUE(commands.Post(id, lParam));
    ASSERT_TRUE(recorder.WaitCount(posts.size()));
    stop.Set();
    ASSERT_TRUE(thread.Join(kBound));
    EXPECT_EQ(recorder.ran,
              (std::vector<std::string>{"markets", "status", "limits 77", "secs", "positions", "markets"}));
    for (uint32_t id : recorder.threads) EXPECT_EQ(id, workUpId);
    // Once the thread is gone its address is forgotten: later posts are lost, not misdelivered.
    EXPECT_EQ(commands.TargetThread(), 0u);
    EXPECT_FALSE(commands.Post(GETMARKETS));
}

TEST(WorkUpThread, EscapedExceptionEndsTheThreadAndANewOneStarts) {
    dsptest::OpenLogs logs;
    WorkUpThread thread;
    ASSERT_TRUE(thread.Start([] { throw std::runtime_error("boom"); }));
    ASSERT_TRUE(thread.Join(kBound));
    ASSERT_TRUE(thread.Start([] { throw 7; }));
    ASSERT_TRUE(thread.Join(kBound));
    std::atomic<bool> ran{false};
    ASSERT_TRUE(thread.Start([&ran] { ran = true; }));
    ASSERT_TRUE(thread.Join(kBound));
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(dsptest::Contains(logs.Dsp(), "WorkUp thread exception: boom"));
    EXPECT_TRUE(dsptest::Contains(logs.Dsp(), "WorkUp thread non-standard exception"));
}

TEST(WorkUpThread, JoinOnTheThreadItselfRefuses) {
    WorkUpThread thread;
    std::atomic<int> answer{-1};
    platform::Event go(platform::EventMode::ManualReset, false);
    ASSERT_TRUE(thread.Start([&] {
        go.Wait(-1);
        answer = thread.Join(std::chrono::milliseconds(0)) ? 1 : 0;
        answer = answer.load() + (thread.IsWorkUpThread() ? 10 : 0);
    }));
    EXPECT_FALSE(thread.IsWorkUpThread());
    go.Set();
    ASSERT_TRUE(thread.Join(kBound));
    EXPECT_EQ(answer.load(), 10);
}

}  // namespace

namespace {

// The pieces together: the Ready loop on the WorkUp thread refreshes, runs commands
// posted from other threads in order, and ends on the stop event; the join is bounded.
TEST(WorkUpThread, ReadyLoopOnTheThreadRunsPostsAndStops) {
    PostedCommands commands;
    dsptest::TaskRecorder recorder;
    recorder.AddTo(commands);
    WorkUpThread thread([&commands](uint32_t id) { commands.SetTargetThread(id); });
    std::atomic<int> refreshes{0};
    ConnectionReadyLoopSteps steps([&refreshes] { return ++refreshes % 2 == 0 ? 7 : -1; }, [] {}, commands);
    platform::Event shutdown(platform::EventMode::ManualReset, false);
    platform::Event abort(platform::EventMode::ManualReset, false);
    SystemRefreshTimer timer;
    std::atomic<int> end{-1};
    ASSERT_TRUE(thread.Start([&] {
        end = static_cast<int>(
            RunReadyLoop(50, ReadyLoopObjects{shutdown, abort, commands.CommandEvent(), timer}, steps));
    }));
    commands.Post(GETMARKETS);
    std::thread other([&commands] { commands.Post(GETCLIENTLIMITS, 5); });
    other.join();
    commands.Post(MYMSG_SERVSTATUS);
    ASSERT_TRUE(recorder.WaitCount(3));
    const auto t0 = std::chrono::steady_clock::now();
    shutdown.Set();
    ASSERT_TRUE(thread.Join(kBound));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, kBound);
    EXPECT_EQ(end.load(), static_cast<int>(ReadyLoopEnd::Shutdown));
    EXPECT_EQ(recorder.ran, (std::vector<std::string>{"markets", "limits 5", "status"}));
    EXPECT_GE(refreshes.load(), 2);  // the failed first refresh was polled again at once
}

TEST(WorkUpThread, CommandStepsOffTheThreadHaveNoQueue) {
    dsptest::OpenLogs logs;
    PostedCommands commands;
    dsptest::TaskRecorder recorder;
    recorder.AddTo(commands);
    ConnectionReadyLoopSteps steps([] { return 0; }, [] {}, commands);
    steps.ProcessCommandQueue();
    EXPECT_TRUE(recorder.ran.empty());
    EXPECT_TRUE(dsptest::Contains(logs.Dsp(), "Posted commands run only on the WorkUp thread"));
}

}  // namespace

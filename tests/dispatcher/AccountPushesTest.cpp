// The periodic pushes of clients and unions: one push per client and per union
// however often they are scheduled, what ends each push, and what a connection
// forgets of the last one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "dispatcher/AccountPushes.h"
#include "dispatcher/SrvDsp.h"
#include "model/FixedChars.h"
#include "support/AccountRecords.h"
#include "support/WaitFor.h"

using namespace qxa;

namespace {

constexpr int64_t kSecond = 10'000'000;  // the runner's clock counts 100 ns

// Keeps the posted tasks; the test runs them when it moves the clock on.
class RecordingPoster final : public PushPoster {
public:
    void Post(Task task) override { immediate.push_back(std::move(task)); }
    void PostDelayed(Task task, int64_t due) override { delayed.emplace_back(due, std::move(task)); }
    int64_t Now() const override { return clock; }

    void RunImmediate() {
        std::vector<Task> tasks;
        tasks.swap(immediate);
        for (const Task& task : tasks) task();
    }
    // Moves the clock on and runs the tasks due by then, earliest first; what they post stays queued.
    void RunDue(int64_t advance) {
        clock += advance;
        std::vector<std::pair<int64_t, Task>> due;
        std::vector<std::pair<int64_t, Task>> later;
        for (auto& d : delayed) (d.first <= clock ? due : later).push_back(std::move(d));
        delayed.swap(later);
        std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& d : due) d.second();
    }
    std::vector<int64_t> DueTimes() const {
        std::vector<int64_t> times;
        for (const auto& d : delayed) times.push_back(d.first - clock);
        return times;
    }

    int64_t clock = 1000 * kSecond;
    std::vector<Task> immediate;
    std::vector<std::pair<int64_t, Task>> delayed;
};

class RecordingContent final : public PushContent {
public:
    bool SendUnitedPositions(uint32_t unionId) override {
        sent.push_back("united " + std::to_string(unionId));
        return true;
    }
    bool PushClientPositions(const CClient& client, bool withEquity) override {
        sent.push_back(std::string("positions ") + std::string(client.Code()) + (withEquity ? " equity" : ""));
        if (duringPush) duringPush();
        return hasPositions;
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }

    std::vector<std::string> sent;
    bool hasPositions = true;
    std::function<void()> duringPush;
};

using accounttest::Client;

struct Pushes {
    RecordingPoster poster;
    IdRefCounter unions;
    RecordingContent content;
    AccountPushes pushes{poster, unions, content};
};

using Texts = std::vector<std::string>;

// Every new client of a union used to schedule the pushes of all union clients
// again, each a repeating task of its own: they are scheduled once.
TEST(AccountPushes, OnePeriodicPushPerClient) {
    Pushes p;
    const CClient c1 = Client(1, "C1", 7);
    const CClient c2 = Client(2, "C2", 7);
    EXPECT_TRUE(p.pushes.ScheduleClientPositions(c1, 60));
    for (int announcement = 0; announcement < 3; ++announcement) {
        EXPECT_FALSE(p.pushes.ScheduleClientPositions(c1, 60));
        p.pushes.ScheduleClientPositions(c2, 60);
    }
    EXPECT_EQ(p.poster.immediate.size(), 2u);
    EXPECT_EQ(p.poster.DueTimes(), (std::vector<int64_t>{60 * kSecond, 60 * kSecond}));
    p.poster.RunImmediate();
    EXPECT_EQ(p.content.Take(), (Texts{"positions C1 equity", "positions C2 equity"}));

    // Each run posts its next one: still one task per client.
    for (int run = 0; run < 3; ++run) {
        p.poster.RunDue(60 * kSecond);
        EXPECT_EQ(p.content.Take(), (Texts{"positions C1 equity", "positions C2 equity"}));
        EXPECT_EQ(p.poster.DueTimes(), (std::vector<int64_t>{60 * kSecond, 60 * kSecond}));
    }
    EXPECT_FALSE(p.pushes.ScheduleClientPositions(Client(0, "X", 7), 0));  // no period, no push
    EXPECT_TRUE(p.poster.immediate.empty());
}

// A client with nothing to show ends its push; it can be scheduled again later.
TEST(AccountPushes, ClientPushEndsWithoutPositions) {
    Pushes p;
    p.pushes.ScheduleClientPositions(Client(1, "C1", 7), 60);
    p.poster.RunImmediate();
    p.content.hasPositions = false;
    p.poster.RunDue(60 * kSecond);
    EXPECT_TRUE(p.poster.delayed.empty());
    EXPECT_FALSE(p.pushes.IsClientScheduled(1));
    EXPECT_TRUE(p.pushes.ScheduleClientPositions(Client(1, "C1", 7), 60));
    EXPECT_EQ(p.poster.delayed.size(), 1u);
}

// Scheduled again while its run was ending: the push goes on, still alone.
TEST(AccountPushes, ClientScheduledWhileItsPushEndsGoesOn) {
    Pushes p;
    p.pushes.ScheduleClientPositions(Client(1, "C1", 7), 60);
    p.poster.RunImmediate();
    p.content.hasPositions = false;
    p.content.duringPush = [&] { EXPECT_FALSE(p.pushes.ScheduleClientPositions(Client(1, "C1", 7), 60)); };
    p.poster.RunDue(60 * kSecond);
    EXPECT_TRUE(p.pushes.IsClientScheduled(1));
    EXPECT_EQ(p.poster.DueTimes(), std::vector<int64_t>{60 * kSecond});
    EXPECT_TRUE(p.poster.immediate.empty());
    p.content.duringPush = nullptr;
    p.poster.RunDue(60 * kSecond);
    EXPECT_FALSE(p.pushes.IsClientScheduled(1));
}

TEST(AccountPushes, UnionPushRunsWhileTheUnionHasClients) {
    Pushes p;
    p.unions.AddRef(7);
    EXPECT_TRUE(p.pushes.ScheduleUnitedLimits(7, 30));
    EXPECT_FALSE(p.pushes.ScheduleUnitedLimits(7, 30));
    EXPECT_EQ(p.poster.DueTimes(), std::vector<int64_t>{30 * kSecond});
    EXPECT_TRUE(p.poster.immediate.empty());  // the first push comes after one period

    p.poster.RunDue(30 * kSecond);
    EXPECT_EQ(p.content.Take(), Texts{"united 7"});
    EXPECT_EQ(p.poster.DueTimes(), std::vector<int64_t>{30 * kSecond});

    // Sent by a batch in between: the periodic push waits one period from then.
    p.poster.clock += 10 * kSecond;
    p.pushes.PostUnitedPositions(7);
    p.poster.RunImmediate();
    EXPECT_EQ(p.content.Take(), Texts{"united 7"});
    p.poster.RunDue(20 * kSecond);
    EXPECT_TRUE(p.content.Take().empty());
    EXPECT_EQ(p.poster.DueTimes(), std::vector<int64_t>{10 * kSecond});
    p.poster.RunDue(10 * kSecond);
    EXPECT_EQ(p.content.Take(), Texts{"united 7"});

    // Its last client gone, the union's push ends; announced again, it starts anew.
    p.unions.Release(7);
    p.poster.RunDue(30 * kSecond);
    EXPECT_TRUE(p.content.Take().empty());
    EXPECT_TRUE(p.poster.delayed.empty());
    EXPECT_FALSE(p.pushes.IsUnionScheduled(7));
    p.unions.AddRef(7);
    EXPECT_TRUE(p.pushes.ScheduleUnitedLimits(7, 30));
}

// A task left of pushes that were cleared ends without sending, beside the new push.
TEST(AccountPushes, TaskOfClearedPushEndsWithoutSending) {
    Pushes p;
    p.unions.AddRef(7);
    p.pushes.ScheduleClientPositions(Client(1, "C1", 7), 60);
    p.pushes.ScheduleUnitedLimits(7, 60);
    p.poster.RunImmediate();
    p.content.Take();
    p.pushes.ClearPushes();
    EXPECT_FALSE(p.pushes.IsClientScheduled(1));
    EXPECT_FALSE(p.pushes.IsUnionScheduled(7));
    EXPECT_TRUE(p.pushes.ScheduleClientPositions(Client(1, "C1", 7), 60));
    EXPECT_TRUE(p.pushes.ScheduleUnitedLimits(7, 60));
    p.poster.RunImmediate();
    p.content.Take();
    p.poster.RunDue(60 * kSecond);
    EXPECT_EQ(p.content.Take(), (Texts{"positions C1 equity", "united 7"}));
    EXPECT_EQ(p.poster.delayed.size(), 2u);
}

CMainData NewClientBatch(CTSCache& cache, const CClient& client) {
    cache.Write([&](CacheStores& s) {
        CUnionRecord record;
        SetFixedChars(record.code, "U7");
        PutUnion(s, 7, record);
        PutClient(s, client);
    });
    CMainData batch;
    batch.m_NewClientIds.push_back(client.m_id);
    batch.MarkClient(client.m_id, kClientNew);
    return batch;
}

// Each connection counts its unions from nothing, also after one without push
// periods (whose end clears no pushes).
TEST(AccountPushes, ConnectionCountsUnionsFromNothing) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    for (int connection = 0; connection < 2; ++connection) {
        SCOPED_TRACE(connection);
        dsp.ResetForConnect();
        dsp.Cache().Write([](CacheStores& s) { s.Clear(); });
        CMainData batch = NewClientBatch(dsp.Cache(), Client(1, "C1", 7));
        dsp.OnCallbackAtom(batch, false);
        EXPECT_EQ(dsp.UnionCounter().GetIds(), std::vector<uint32_t>{7});
        EXPECT_EQ(dsp.UnionCounter().Release(7), 0);
        dsp.UnionCounter().AddRef(7);
        EXPECT_TRUE(dsp.Pushes().PositionReports().Contains(1));
    }
    dsp.ResetForConnect();
    EXPECT_TRUE(dsp.UnionCounter().GetIds().empty());
    EXPECT_TRUE(dsp.Pushes().PositionReports().Values().empty());
}

// The dispatcher's pushes run on its task runner and empty with the connection's pushes.
TEST(AccountPushes, DispatcherPushesEndWithTheConnection) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    dsp.SetPushPeriods(30, 60);
    dsp.StartTaskRunner();
    dsp.UnionCounter().AddRef(7);
    dsp.Accounts().ScheduleClientPositions(Client(1, "C1", 7));
    dsp.Accounts().ScheduleClientPositions(Client(1, "C1", 7));
    dsp.Accounts().ScheduleUnitedLimits(7);
    EXPECT_TRUE(dsp.Pushes().IsClientScheduled(1));
    EXPECT_TRUE(dsp.Pushes().IsUnionScheduled(7));
    dsp.StopTaskRunnerAndClearPushes();
    EXPECT_FALSE(dsp.Pushes().IsClientScheduled(1));
    EXPECT_FALSE(dsp.Pushes().IsUnionScheduled(7));
    EXPECT_TRUE(dsp.UnionCounter().GetIds().empty());

    // Until the position messages are written a client has nothing to show, so its
    // push ends after its first run.
    dsp.SetPushPeriods(0, 1);
    dsp.StartTaskRunner();
    dsp.Accounts().ScheduleClientPositions(Client(2, "C2", 7));
    EXPECT_TRUE(WaitFor([&] { return !dsp.Pushes().IsClientScheduled(2); }));
    dsp.StopTaskRunnerAndClearPushes();
}

}  // namespace

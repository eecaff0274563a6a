// The small-block pool and the connection and request statistics.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "transport/NetStat.h"
#include "transport/Pool.h"

using namespace qxa;

namespace {

// The class indices used below follow (size - 1) / 64: 64 gives 0, 65 gives 1 and 65472 gives
// 1022.
TEST(Pool, SizeClassesAndReuse) {
    // 1 and 64 bytes share the 64-byte class; 65 bytes is the 128-byte class.
    PoolClassStats before{};
    // Taken before the first snapshot, so this block does not show in the differences checked
    // below.
    void* warm = PoolAlloc(64);
    ASSERT_TRUE(PoolGetClassStats(0, before));
    void* a = PoolAlloc(64);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(PoolFree(a, 64));
    void* b = PoolAlloc(1);
    EXPECT_EQ(b, a);  // the released block comes back first
    ASSERT_TRUE(PoolFree(b, 1));
    PoolClassStats s;
    ASSERT_TRUE(PoolGetClassStats(0, s));
    // The requests for 64 and for 1 byte both land in class 0, which makes two allocations and two
    // releases since the snapshot.
    EXPECT_EQ(s.allocations - before.allocations, 2u);
    EXPECT_EQ(s.releases - before.releases, 2u);
    // Block a was not counted as free at the snapshot but is now. The request for one byte only
    // borrowed that same block and gave it back, so the net change is one, not two.
    EXPECT_EQ(s.freeBlocks, before.freeBlocks + 1);
    PoolFree(warm, 64);

    void* c = PoolAlloc(65);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
    EXPECT_TRUE(PoolGetClassStats(1, s));
    std::memset(c, 0xAA, 65);
    PoolFree(c, 65);

    // The largest size a class serves: 1023 times 64 bytes.
    void* last = PoolAlloc(65472);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(PoolGetClassStats(1022, s));
    std::memset(last, 1, 65472);
    PoolFree(last, 65472);

    void* heap = PoolAlloc(65473);  // beyond the classes: the heap
    ASSERT_NE(heap, nullptr);
    std::memset(heap, 1, 65473);
    EXPECT_TRUE(PoolFree(heap, 65473));

    // A request for zero bytes yields a shared marker and not null. The marker is no block, so
    // freeing it is refused.
    EXPECT_EQ(PoolAlloc(0), PoolZeroMarker());
    EXPECT_FALSE(PoolFree(const_cast<void*>(PoolZeroMarker()), 1));
    // A size of zero is refused even with an address that came from the pool.
    EXPECT_FALSE(PoolFree(a, 0));
}

TEST(Pool, InternedTextsAreShared) {
    const char* x = PoolInternString("SP_PRICE_DEVIATION_MAX");
    // The same text at another address, so equal pointers show that interning goes by content.
    std::string copy = "SP_PRICE_DEVIATION_MAX";
    EXPECT_EQ(PoolInternString(copy.c_str()), x);
    EXPECT_STREQ(x, "SP_PRICE_DEVIATION_MAX");
    EXPECT_NE(PoolInternString("other"), x);
    EXPECT_EQ(static_cast<const void*>(PoolInternString("")), PoolZeroMarker());
    EXPECT_EQ(static_cast<const void*>(PoolInternString(nullptr)), PoolZeroMarker());
}

TEST(Pool, ThreadsNeverShareABlock) {
    // Each thread writes only its own vector in got, so the test needs no lock. It keeps its
    // even-numbered blocks, 1000 per thread.
    constexpr int kThreads = 4, kBlocks = 2000;
    std::vector<std::vector<void*>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i) {
                // The sizes 40, 104 and 168 take turns, which spreads the load over classes 0, 1
                // and 2.
                void* p = PoolAlloc(40 + (i % 3) * 64);
                std::memset(p, t, 40);
                got[t].push_back(p);
                // Releasing every second block keeps blocks going back to the pool while the other
                // threads are allocating.
                if (i % 2) {
                    PoolFree(got[t].back(), 40 + (i % 3) * 64);
                    got[t].pop_back();
                }
            }
        });
    for (auto& th : threads) th.join();
    std::set<void*> all;
    for (auto& v : got)
        for (void* p : v) EXPECT_TRUE(all.insert(p).second);
}

TEST(Pool, NothingAfterTheRelease) {
    // In a child process: the release is for the end of the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if allocation and interning both give null and the free is
    // refused. It leaves through _Exit, so no static destructors run after the release.
    EXPECT_EXIT(
        {
            PoolAlloc(10);
            PoolRelease();
            int local = 0;
            const bool ok = PoolAlloc(10) == nullptr && PoolInternString("x") == nullptr && !PoolFree(&local, 4);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(NetStat, CountsOnlyWhileConnected) {
    CNetStat s;
    s.AddSent(100);
    s.AddReceived(100);
    s.CountReconnect();
    uint64_t rcv, snt, sc, rc, rec, t, gen, rcy;
    // False means not connected, yet the outputs are filled all the same: the next line adds them
    // up.
    EXPECT_FALSE(s.GetAll(rcv, snt, sc, rc, rec, t, gen, rcy));
    EXPECT_EQ(snt + rcv + sc + rc + rec, 0u);

    s.OnConnect("10.0.0.1", 1234);
    s.AddSent(300);
    // A send of zero bytes still counts as a send, hence two sends and 300 bytes below.
    s.AddSent(0);
    s.AddReceived(1000);
    s.CountReconnect();
    s.CountRecovery();
    EXPECT_TRUE(s.GetAll(rcv, snt, sc, rc, rec, t, gen, rcy));
    EXPECT_EQ(snt, 300u);
    EXPECT_EQ(sc, 2u);
    EXPECT_EQ(rcv, 1000u);
    EXPECT_EQ(rc, 1u);
    EXPECT_EQ(rec, 1u);
    EXPECT_EQ(rcy, 1u);
    EXPECT_EQ(s.GetHost(), "10.0.0.1");
    EXPECT_EQ(s.GetPort(), 1234u);

    uint64_t myGen = gen;
    // Reset clears the counters and moves to a new generation, but leaves the connection state
    // alone.
    s.Reset();
    EXPECT_FALSE(s.IsGeneration(myGen, false));
    // With true the answer is still about the old number, but myGen is then brought up to date, so
    // the next call matches.
    EXPECT_FALSE(s.IsGeneration(myGen, true));
    EXPECT_TRUE(s.IsGeneration(myGen, false));
    EXPECT_TRUE(s.GetAll(rcv, snt, sc, rc, rec, t, gen, rcy));  // still connected
    EXPECT_EQ(snt + rcv + sc + rc + rec + rcy, 0u);
    s.OnConnect(nullptr, 0);
    EXPECT_EQ(s.GetHost(), "");
}

TEST(NetStat, ConnectedTimeAddsUpAcrossConnections) {
    CNetStat s;
    s.OnConnect("h", 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    uint64_t rcv, snt, sc, rc, rec, t = 0, gen, rcy;
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
    s.OnDisconnect();
    s.GetAll(rcv, snt, sc, rc, rec, t, gen, rcy);
    const uint64_t first = t;
    // One millisecond less than the wait, as room for rounding.
    EXPECT_GE(first, 29u);
    s.OnDisconnect();  // a second disconnect adds nothing
    s.GetAll(rcv, snt, sc, rc, rec, t, gen, rcy);
    EXPECT_EQ(t, first);
    s.OnConnect("h", 1);
    const auto until2 = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (std::chrono::steady_clock::now() < until2) std::this_thread::yield();
    s.GetAll(rcv, snt, sc, rc, rec, t, gen, rcy);  // the running connection counts too
    // The earlier connection's time plus the 20 ms just waited, again less one.
    EXPECT_GE(t, first + 19);
}

TEST(RQStat, TimingAcrossMidnightAndPerCode) {
    CRQStat q;
    // A day has 86400000 ms: 100 ms remain before midnight and 100 follow it, which makes 200.
    q.StartAt(86399900);  // 23:59:59.900
    q.StopAt(100, 5, true);
    EXPECT_EQ(q.Total(), 200u);
    EXPECT_EQ(q.Count(), 1u);
    q.StartAt(1000);
    q.StopAt(1050, 5, true);
    EXPECT_EQ(q.Total(), 250u);
    EXPECT_EQ(q.Count(), 2u);
    EXPECT_EQ(q.Timings().at(5).total, 250u);
    EXPECT_EQ(q.Timings().at(5).count, 2u);
    q.StartAt(1000);
    q.StopAt(1010, 9, false);  // without accumulate the totals restart
    EXPECT_EQ(q.Total(), 10u);
    EXPECT_EQ(q.Count(), 1u);
    EXPECT_FALSE(q.IsEmpty());
}

TEST(RQStat, StopWithoutStartCancelOrDisabledChangesNothing) {
    CRQStat q;
    q.StopAt(100, 1, true);
    EXPECT_TRUE(q.IsEmpty());
    q.StartAt(10);
    q.Cancel();
    q.StopAt(100, 1, true);
    // No request is running after the cancel, so this count is dropped. The same call further
    // down, after a StartAt, is kept.
    q.CountCode(3);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.CodeCounts().empty());

    q.StartAt(10);
    q.CountCode(3);
    q.CountCode(3);
    EXPECT_EQ(q.CodeCounts().at(3).count, 2u);
    // Counting a code adds no time to it.
    EXPECT_EQ(q.CodeCounts().at(3).total, 0u);
    q.Stop(1, true);  // real clock: some small duration
    EXPECT_EQ(q.Count(), 1u);

    q.Reset();
    q.Enable(false);
    // Start does nothing while disabled, so the StopAt below finds no running request and records
    // nothing.
    q.Start();
    EXPECT_FALSE(q.IsRunning());
    q.StopAt(100, 1, true);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Timings().empty());
}

}  // namespace

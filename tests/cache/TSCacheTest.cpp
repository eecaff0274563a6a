// The cache object: the login's values, what Clear keeps and what it empties,
// the statistics of a new session, and the lock rule.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "cache/TSCache.h"
#include "common/CurrencyDict.h"
#include "model/ConnectionData.h"
#include "support/WaitFor.h"

using namespace qxa;

namespace {

void Fill(CTSCache& c) {
    c.SetServerMode('m', 0x30);
    c.SetLoginFlag1(1);
    c.SetLoginFlag2(2);
    c.SetLoginFlag3(3);
    c.SetLoginFlag4(4);
    c.SetServerBuild(77);
    c.SetServerSysVersion(619);
    c.SetServerProtocol(64);
    c.SetLoginExtValue(9);
    c.SetServerFlagLetters("ABC");
}

TEST(TSCache, FreshCacheIsEmpty) {
    CConnectionData owner;
    CTSCache c(&owner);
    EXPECT_EQ(c.GetOwner(), &owner);
    EXPECT_EQ(c.GetServerMode(), 0);
    EXPECT_FALSE(c.IsServerModeM());
    EXPECT_EQ(c.GetServerVersion(), 0u);
    EXPECT_FALSE(c.HasServerFlagLetter('A'));
    EXPECT_FALSE(c.HasServerFlagLetter(0));
}

TEST(TSCache, StoresTheLoginValues) {
    CTSCache c(nullptr);
    Fill(c);
    EXPECT_TRUE(c.IsServerModeM());
    EXPECT_EQ(c.GetServerRights(), 0x30u);
    EXPECT_EQ(c.GetLoginFlag1(), 1);
    EXPECT_EQ(c.GetLoginFlag2(), 2);
    EXPECT_EQ(c.GetLoginFlag3(), 3);
    EXPECT_EQ(c.GetLoginFlag4(), 4);
    EXPECT_EQ(c.GetServerBuild(), 77u);
    EXPECT_EQ(c.GetServerSysVersion(), 619u);
    EXPECT_EQ(c.GetServerVersion(), 64u);
    EXPECT_EQ(c.GetLoginExtValue(), 9u);
    EXPECT_TRUE(c.HasServerFlagLetter('B'));
    EXPECT_FALSE(c.HasServerFlagLetter('D'));
    EXPECT_FALSE(c.HasServerFlagLetter(0));
}

TEST(TSCache, FlagLettersAreCutToFifteen) {
    CTSCache c(nullptr);
    c.SetServerFlagLetters("ABCDEFGHIJKLMNOPQ");
    EXPECT_TRUE(c.HasServerFlagLetter('O'));
    EXPECT_FALSE(c.HasServerFlagLetter('P'));
    c.SetServerFlagLetters("XX");
    EXPECT_TRUE(c.HasServerFlagLetter('X'));
    EXPECT_FALSE(c.HasServerFlagLetter('A'));
}

TEST(TSCache, ClearKeepsTheOvernightFlagAndTheExtensionValue) {
    CTSCache c(nullptr);
    Fill(c);
    c.Clear(false);
    EXPECT_EQ(c.GetServerMode(), 0);
    EXPECT_EQ(c.GetServerRights(), 0u);
    EXPECT_EQ(c.GetLoginFlag1(), 0);
    EXPECT_EQ(c.GetLoginFlag2(), 0);
    EXPECT_EQ(c.GetLoginFlag4(), 0);
    EXPECT_EQ(c.GetServerBuild(), 0u);
    EXPECT_EQ(c.GetServerSysVersion(), 0u);
    EXPECT_EQ(c.GetServerVersion(), 0u);
    EXPECT_FALSE(c.HasServerFlagLetter('A'));
    EXPECT_EQ(c.GetLoginFlag3(), 3);
    EXPECT_EQ(c.GetLoginExtValue(), 9u);
}

TEST(TSCache, ClearWithCurrenciesStartsTheDictionaryAfresh) {
    CCurrencyDict& d = CurrencyDictionary();
    const int32_t added = d.Add("ZZQ");
    ASSERT_GE(added, 8);
    CTSCache c(nullptr);
    c.Clear(false);
    EXPECT_EQ(d.GetIndex("ZZQ", false), added);
    c.Clear(true);
    EXPECT_EQ(d.GetIndex("ZZQ", false), -1);
    EXPECT_EQ(d.GetIndex("USD", false), 2);
}

uint64_t SessionGeneration(CConnectionData& owner) {
    uint64_t received, sent, sendCalls, receiveCalls, reconnections, connected, generation, recoveries;
    owner.netStat.GetAll(received, sent, sendCalls, receiveCalls, reconnections, connected, generation, recoveries);
    return generation;
}

CMarket MarketOne() {
    CMarket m;
    m.id = 1;
    std::strcpy(m.name.data(), "one");
    return m;
}

// Everything the cache holds, then Clear: exactly the owner, the lock, the rate
// tables, the deferred events, the overnight flag, the login extension value and
// the last time-difference sample are left.
TEST(TSCache, ClearLeavesExactlyItsSurvivors) {
    CConnectionData owner;
    CTSCache c(&owner);
    CRWLock* const lock = c.GetLock();
    Fill(c);
    c.SetServerTimeZone(TimeZoneRecord{-180});
    c.SetServerTimeDiff(35);
    c.SetFortsSession(3);
    c.PutMarket(MarketOne());
    CBoard board;
    board.id = 2;
    c.PutBoard(board);
    c.PutBoardType(CBoardType{1});
    c.PutSecType(CSecType{1});
    CCandleKind kind;
    kind.id = 1;
    kind.period = 60;
    c.PutCandleKind(kind);
    c.PutSymbolColumn(CSymbolColumn{4});
    c.PutSettleCode(CSettleCodeRecord{});
    c.PutRoutingScheme(1, {CRoutingScheme{5}});
    c.PutPairRate(1, 0, 2, 90.5);
    c.PutPairRate(2, 2, 0, 0.011);
    c.QueueEvent(CCacheEvent{256, 1, {}});
    c.DeferEvent(2, 77);
    {
        CWriteGuard write(c.GetLock());
        c.AddOrderKindCount(1, 1);
    }

    c.Clear(false);

    // survivors
    EXPECT_EQ(c.GetOwner(), &owner);
    EXPECT_EQ(c.GetLock(), lock);
    EXPECT_EQ(c.FindPairRate(1, 0, 2), 90.5);
    EXPECT_EQ(c.FindPairRate(2, 2, 0), 0.011);
    EXPECT_EQ(c.GetDeferredEventCount(), 1u);
    EXPECT_EQ(c.GetLoginFlag3(), 3);
    EXPECT_EQ(c.GetLoginExtValue(), 9u);
    EXPECT_EQ(c.GetLastTimeDiffSample(), 35);
    // everything else
    EXPECT_EQ(c.GetServerMode(), 0);
    EXPECT_EQ(c.GetServerRights(), 0u);
    EXPECT_EQ(c.GetLoginFlag1(), 0);
    EXPECT_EQ(c.GetLoginFlag2(), 0);
    EXPECT_EQ(c.GetLoginFlag4(), 0);
    EXPECT_EQ(c.GetServerBuild(), 0u);
    EXPECT_EQ(c.GetServerSysVersion(), 0u);
    EXPECT_EQ(c.GetServerVersion(), 0u);
    EXPECT_FALSE(c.HasServerFlagLetter('A'));
    EXPECT_EQ(c.GetServerZoneOffset(), 0);
    EXPECT_TRUE(c.GetServerTimeZone() == TimeZoneRecord{});
    EXPECT_EQ(c.GetServerTimeDiff(nullptr), 0u);
    EXPECT_EQ(c.GetFortsSession(), 0u);
    EXPECT_TRUE(c.GetMarkets().empty());
    EXPECT_TRUE(c.GetBoards().empty());
    EXPECT_TRUE(c.GetBoardTypes().empty());
    EXPECT_TRUE(c.GetSecTypes().empty());
    EXPECT_TRUE(c.GetCandleKinds().empty());
    EXPECT_TRUE(c.GetSymbolColumns().empty());
    EXPECT_EQ(c.GetSymbolColumnCount(true), 0);
    EXPECT_EQ(c.GetSettleCodeCount(), 0u);
    CRoutingSchemeList schemes;
    EXPECT_FALSE(c.GetRoutingSchemes(1, schemes));
    EXPECT_EQ(c.GetQueuedEventCount(), 0u);
    EXPECT_EQ(c.GetOrderCount(1), 0u);
}

TEST(TSCache, OrderCountersByKindGroup) {
    struct Case {
        uint8_t stored;
        uint8_t sameGroup;
    } cases[] = {{1, 26}, {10, 1}, {4, 4}, {5, 27}, {14, 15}, {7, 18}, {16, 17}, {20, 20}, {21, 21}};
    for (const Case& k : cases) {
        CTSCache c(nullptr);
        {
            CWriteGuard write(c.GetLock());
            c.AddOrderKindCount(k.stored, 1);
            c.AddOrderKindCount(k.stored, 1);
        }
        EXPECT_EQ(c.GetOrderCount(k.sameGroup), 2u) << int(k.stored);
        {
            CWriteGuard write(c.GetLock());
            c.AddOrderKindCount(k.sameGroup, static_cast<uint32_t>(-1));
        }
        EXPECT_EQ(c.GetOrderCount(k.stored), 1u) << int(k.stored);
    }
    CTSCache c(nullptr);
    CWriteGuard write(c.GetLock());
    c.AddOrderKindCount(2, 1);  // not counted
    c.AddOrderKindCount(1, 1);
    EXPECT_EQ(c.GetOrderCount(2), 0u);
    EXPECT_EQ(c.GetOrderCount(4), 0u);
    EXPECT_EQ(c.GetOrderCount(26), 1u);
}

TEST(TSCache, ANewSessionStartsOnlyAfterALoadedMarketList) {
    CConnectionData owner;
    CTSCache c(&owner);
    const uint64_t start = SessionGeneration(owner);
    c.Clear(true);
    EXPECT_EQ(SessionGeneration(owner), start);
    c.PutMarket(MarketOne());
    owner.netStat.AddSent(100);
    c.Clear(true);
    EXPECT_EQ(SessionGeneration(owner), start + 1);
    uint64_t received, sent, sendCalls, receiveCalls, reconnections, connected, generation, recoveries;
    owner.netStat.GetAll(received, sent, sendCalls, receiveCalls, reconnections, connected, generation, recoveries);
    EXPECT_EQ(sent, 0u);
    c.Clear(true);  // the list is empty again
    EXPECT_EQ(SessionGeneration(owner), start + 1);
}

TEST(TSCache, EitherSideReentersOnItsOwnThread) {
    CTSCache c(nullptr);
    {
        CWriteGuard write(c.GetLock());
        c.SetServerMode('m', 1);         // write inside write
        EXPECT_TRUE(c.IsServerModeM());  // read inside write
        c.PutMarket(MarketOne());
        EXPECT_TRUE(c.GetMarket(1, nullptr));
    }
    {
        CReadGuard read(c.GetLock());
        EXPECT_EQ(c.GetServerRights(), 1u);  // read inside read
        EXPECT_EQ(c.GetMarkets().size(), 2u);
    }
    EXPECT_EQ(c.GetLock()->HeldCount(), 0u);
}

TEST(TSCache, AStoreWhileHoldingTheReadSideIsRefused) {
    CTSCache c(nullptr);
    c.SetServerBuild(5);
    {
        CReadGuard read(c.GetLock());
        EXPECT_THROW(c.SetServerBuild(6), std::logic_error);
        EXPECT_THROW(c.PutMarket(MarketOne()), std::logic_error);
        EXPECT_EQ(c.GetLock()->HeldCount(), 1u);
    }
    EXPECT_EQ(c.GetServerBuild(), 5u);
    EXPECT_FALSE(c.GetMarket(1, nullptr));
    EXPECT_EQ(c.GetLock()->HeldCount(), 0u);
}

TEST(TSCache, AReaderOnAnotherThreadWaitsForTheWriter) {
    CTSCache c(nullptr);
    std::atomic<int> seen{-1};
    std::thread reader;
    {
        CWriteGuard write(c.GetLock());
        reader = std::thread([&] { seen = static_cast<int>(c.GetMarkets().size()); });
        ASSERT_TRUE(WaitFor([&] { return c.GetLock()->GetState().waitingReaders == 1; }));
        c.PutMarket(MarketOne());
        EXPECT_EQ(seen.load(), -1);
    }
    reader.join();
    EXPECT_EQ(seen.load(), 2);  // the whole store, never half of it
}

// R_BOARD grows the board list on the WorkUp thread while the output reads it
// elsewhere: every reader sees whole lists, never a list being reallocated.
TEST(TSCache, BoardsReadWhileAnEventGrowsTheList) {
    CTSCache c(nullptr);
    constexpr uint16_t kBoards = 400;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            const std::vector<CBoard> boards = c.GetBoards();
            for (size_t i = 0; i < boards.size(); ++i) {
                if (boards[i].id == kNoBoard) continue;
                ASSERT_EQ(boards[i].id, i);
                ASSERT_EQ(boards[i].code[0], 'B');
            }
            (void)c.GetBoardCode(static_cast<uint16_t>(boards.size() / 2));
            (void)c.FindBoardByCode("B");
        }
    });
    for (uint16_t id = 0; id < kBoards; id += 3) {
        CBoard board;
        board.id = id;
        board.code[0] = 'B';
        EXPECT_TRUE(c.UpdateBoard(board));
    }
    done = true;
    reader.join();
    EXPECT_EQ(c.GetBoards().size(), size_t{kBoards});  // the last id is 399
    EXPECT_EQ(c.FindBoardByCode("B"), 0);
}

}  // namespace

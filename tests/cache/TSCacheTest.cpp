// The cache object: what Clear keeps and what it empties, the statistics of a new
// session, the currency dictionary, and the guard of Read and Write.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>

#include "LoginValues.h"
#include "cache/rates/RateOps.h"
#include "cache/stores/TSCache.h"
#include "common/CurrencyDict.h"
#include "model/ConnectionData.h"
#include "support/WaitFor.h"

using namespace qxa;

namespace {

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

// A new dictionary hands the same indexes to other codes: a rate kept across it
// would come back under another pair (CHF/RUR as GBP/RUR).
TEST(TSCache, ClearWithCurrenciesDropsTheRatesOfTheOldIndexes) {
    CCurrencyDict& d = CurrencyDictionary();
    CTSCache c(nullptr);
    c.Clear(true);
    const CurrencyIndex chf(d.Add("CHF"));
    const CurrencyIndex rur(d.GetIndex("RUR", false));
    ASSERT_GE(chf.value, 8);
    c.Write([&](CacheStores& s) {
        PutPairRate(s, 1, chf, rur, 90.0);
        PutPairRate(s, 2, chf, rur, 91.0);
    });
    c.Clear(true);
    ASSERT_EQ(CurrencyIndex(d.Add("GBP")), chf);
    for (const uint32_t table : {1u, 2u}) {
        EXPECT_FALSE(c.Read([&](const CacheStores& s) { return FindPairRate(s, table, chf, rur).has_value(); }))
            << "table " << table;
    }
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

void PutMarketOne(CTSCache& c) {
    c.Write([](CacheStores& s) { s.lists.PutMarket(MarketOne()); });
}

size_t MarketCount(const CTSCache& c) {
    return c.Read([](const CacheStores& s) { return s.lists.Markets().size(); });
}

TEST(TSCache, ANewSessionStartsOnlyAfterALoadedMarketList) {
    CConnectionData owner;
    CTSCache c(&owner);
    EXPECT_EQ(c.GetOwner(), &owner);
    const uint64_t start = SessionGeneration(owner);
    c.Clear(true);
    EXPECT_EQ(SessionGeneration(owner), start);
    PutMarketOne(c);
    owner.netStat.AddSent(100);
    c.Clear(true);
    EXPECT_EQ(SessionGeneration(owner), start + 1);
    uint64_t received, sent, sendCalls, receiveCalls, reconnections, connected, generation, recoveries;
    owner.netStat.GetAll(received, sent, sendCalls, receiveCalls, reconnections, connected, generation, recoveries);
    EXPECT_EQ(sent, 0u);
    c.Clear(true);  // the list is empty again
    EXPECT_EQ(SessionGeneration(owner), start + 1);
}

// Everything the cache holds, then Clear: exactly the owner, the rate tables, the
// deferred events, the news store, the overnight flag, the login extension value
// and the last time-difference sample are left.
TEST(TSCache, ClearLeavesExactlyItsSurvivors) {
    CConnectionData owner;
    CTSCache c(&owner);
    c.Write([](CacheStores& s) {
        cachetest::FillLoginValues(s.session);
        s.session.SetServerTimeZone(TimeZoneRecord{-180});
        s.session.SetServerTimeDiff(35);
        s.session.SetFortsSession(3);
        s.lists.PutMarket(MarketOne());
        CBoard board;
        board.id = 2;
        s.lists.PutBoard(board);
        s.lists.PutBoardType(CBoardType{1});
        s.lists.PutSecType(CSecType{1});
        CCandleKind kind;
        kind.id = 1;
        kind.period = 60;
        s.lists.PutCandleKind(kind);
        s.lists.PutSymbolColumn(CSymbolColumn{4});
        s.lists.PutSettleCode(CSettleCodeRecord{});
        s.routing.PutRoutingScheme(1, {CRoutingScheme{5}});
        PutPairRate(s, 1, CurrencyIndex(0), CurrencyIndex(2), 90.5);
        PutPairRate(s, 2, CurrencyIndex(2), CurrencyIndex(0), 0.011);
        s.events.QueueEvent(CCacheEvent(256, 1, -1));
        s.events.SubscribeEvents({kAllClients, 16, 3}, 30);
        s.events.DeferEvent(2, 77);
        s.orderCounts.AddOrderKindCount(1, 1);
        s.messages.AddMessage(CServerMessage{});
        s.edpRates.PutEdpRate(CEdpRate{});
        s.idCounters.IncIdCounter(5);
        s.news.AddHeader(8, 0);
    });

    c.Clear(false);

    EXPECT_EQ(c.GetOwner(), &owner);
    c.Write([](CacheStores& s) {
        // survivors
        EXPECT_EQ(s.events.GetDeferredEventCount(), 1u);
        EXPECT_TRUE(s.news.HasHeader(8));  // the dispatcher empties it at each login attempt
        EXPECT_EQ(s.session.loginFlag3, 3);
        EXPECT_EQ(s.session.loginExtValue, 9u);
        EXPECT_EQ(s.session.GetLastTimeDiffSample(), 35);
        // everything else; the rates too, so that a new session never values
        // with the last one's rates
        EXPECT_EQ(FindPairRate(s, 1, CurrencyIndex(0), CurrencyIndex(2)), std::nullopt);
        EXPECT_EQ(FindPairRate(s, 2, CurrencyIndex(2), CurrencyIndex(0)), std::nullopt);
        EXPECT_EQ(s.session.serverMode, 0);
        EXPECT_EQ(s.session.serverRights, 0u);
        EXPECT_EQ(s.session.loginFlag1, 0);
        EXPECT_EQ(s.session.loginFlag2, 0);
        EXPECT_EQ(s.session.loginFlag4, 0);
        EXPECT_EQ(s.session.serverBuild, 0u);
        EXPECT_EQ(s.session.serverSysVersion, 0u);
        EXPECT_EQ(s.session.serverProtocol, 0u);
        EXPECT_FALSE(s.session.HasServerFlagLetter('A'));
        EXPECT_EQ(s.session.zoneOffset, 0);
        EXPECT_TRUE(s.session.serverTimeZone == TimeZoneRecord{});
        EXPECT_FALSE(s.session.serverTimeZoneGiven);
        EXPECT_EQ(s.session.GetServerTimeDiff(nullptr), 0u);
        EXPECT_EQ(s.session.fortsSession, 0u);
        EXPECT_TRUE(s.lists.Markets().empty());
        EXPECT_TRUE(s.lists.Boards().empty());
        EXPECT_TRUE(s.lists.BoardTypes().empty());
        EXPECT_TRUE(s.lists.SecTypes().empty());
        EXPECT_TRUE(s.lists.CandleKinds().empty());
        EXPECT_TRUE(s.lists.SymbolColumns().empty());
        EXPECT_EQ(s.lists.GetSymbolColumnCount(true), 0);
        EXPECT_EQ(s.lists.SettleCodeCount(), 0u);
        CRoutingSchemeList schemes;
        EXPECT_FALSE(s.routing.GetRoutingSchemes(1, schemes));
        EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
        EXPECT_FALSE(s.events.HasSubscribers());
        EXPECT_EQ(s.orderCounts.GetOrderCount(1), 0u);
        EXPECT_EQ(s.messages.GetMessageCount(), 0u);
        EXPECT_EQ(s.edpRates.Count(), 0u);
        EXPECT_EQ(s.idCounters.GetIdCounter(5), 0u);
    });
}

// --- the guard of Read and Write ---

// The server status that tells of a session's end still names the session's
// server: the end of a session keeps its system version, build and zone, and
// only the next connect's Clear drops them.
TEST(TSCache, TheEndOfASessionKeepsWhatTheServerStatusTellsOfIt) {
    CConnectionData owner;
    CTSCache c(&owner);
    c.Write([](CacheStores& s) {
        cachetest::FillLoginValues(s.session);
        s.session.SetServerTimeZone(TimeZoneRecord{-180});
        s.lists.PutMarket(MarketOne());
    });
    c.EndSession();
    c.Read([](const CacheStores& s) {
        EXPECT_TRUE(s.lists.Markets().empty());
        EXPECT_EQ(s.session.serverMode, 0);  // the rest of the session is gone
        EXPECT_EQ(s.session.serverSysVersion, 619u);
        EXPECT_EQ(s.session.serverBuild, 77u);
        EXPECT_TRUE(s.session.serverTimeZoneGiven);
        EXPECT_TRUE(s.session.serverTimeZone == TimeZoneRecord{-180});
        EXPECT_EQ(s.session.zoneOffset, 10800);
    });
    c.Clear(true);
    c.Read([](const CacheStores& s) {
        EXPECT_EQ(s.session.serverSysVersion, 0u);
        EXPECT_EQ(s.session.serverBuild, 0u);
        EXPECT_FALSE(s.session.serverTimeZoneGiven);
        EXPECT_TRUE(s.session.serverTimeZone == TimeZoneRecord{});
    });
}

TEST(TSCache, EitherSideReentersOnItsOwnThread) {
    CTSCache c(nullptr);
    c.Write([&](CacheStores& s) {
        s.session.SetServerMode('m', 1);
        c.Write([](CacheStores& inner) { inner.lists.PutMarket(MarketOne()); });  // write inside write
        EXPECT_TRUE(
            c.Read([](const CacheStores& inner) { return inner.session.IsServerModeM(); }));  // read inside write
        EXPECT_EQ(c.GetLock().HeldCount(), 1u);
    });
    c.Read([&](const CacheStores& s) {
        EXPECT_EQ(MarketCount(c), 2u);  // read inside read
        EXPECT_EQ(s.session.serverRights, 1u);
    });
    EXPECT_EQ(c.GetLock().HeldCount(), 0u);
}

TEST(TSCache, AWriteWhileHoldingTheReadSideIsRefused) {
    CTSCache c(nullptr);
    c.Read([&](const CacheStores&) {
        EXPECT_THROW(PutMarketOne(c), std::logic_error);
        EXPECT_EQ(c.GetLock().HeldCount(), 1u);
    });
    EXPECT_EQ(MarketCount(c), 0u);
    EXPECT_EQ(c.GetLock().HeldCount(), 0u);
}

TEST(TSCache, TwoReadersHoldTheReadSideAtOnce) {
    CTSCache c(nullptr);
    std::atomic<bool> release{false};
    std::thread other;
    c.Read([&](const CacheStores&) {
        other = std::thread([&] { c.Read([&](const CacheStores&) { WaitFor([&] { return release.load(); }); }); });
        // Both inside at once: the second reader did not wait for the first.
        EXPECT_TRUE(WaitFor([&] { return c.GetLock().GetState().activeReaders == 2; }));
        release = true;
    });
    other.join();
    EXPECT_EQ(c.GetLock().GetState().activeReaders, 0u);
}

TEST(TSCache, AReaderOnAnotherThreadWaitsForTheWriter) {
    CTSCache c(nullptr);
    std::atomic<int> seen{-1};
    std::thread reader;
    c.Write([&](CacheStores& s) {
        reader = std::thread([&] { seen = static_cast<int>(MarketCount(c)); });
        ASSERT_TRUE(WaitFor([&] { return c.GetLock().GetState().waitingReaders == 1; }));
        s.lists.PutMarket(MarketOne());
        EXPECT_EQ(seen.load(), -1);
    });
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
            const std::vector<CBoard> boards = c.Read([](const CacheStores& s) { return s.lists.Boards(); });
            for (size_t i = 0; i < boards.size(); ++i) {
                if (boards[i].id == kNoBoard) continue;
                ASSERT_EQ(boards[i].id, i);
                ASSERT_EQ(boards[i].code[0], 'B');
            }
            c.Read([&](const CacheStores& s) {
                (void)s.lists.GetBoardCode(static_cast<uint16_t>(boards.size() / 2));
                (void)s.lists.FindBoardByCode("B");
            });
        }
    });
    for (uint16_t id = 0; id < kBoards; id += 3) {
        CBoard board;
        board.id = id;
        board.code[0] = 'B';
        EXPECT_TRUE(c.Write([&](CacheStores& s) { return s.lists.UpdateBoard(board); }));
    }
    done = true;
    reader.join();
    c.Read([](const CacheStores& s) {
        EXPECT_EQ(s.lists.Boards().size(), size_t{kBoards});  // the last id is 399
        EXPECT_EQ(s.lists.FindBoardByCode("B"), 0);
    });
}

}  // namespace

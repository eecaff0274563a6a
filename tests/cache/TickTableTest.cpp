// The tick table, the subscription snapshot, the requests for unsubscribed
// boards and the pending candle changes, on a plain CacheStores.
#include "cache/securities/TickTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cache/ops/HistorySubscriptionOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/ops/SubscriptionCounts.h"

using namespace qxa;

namespace {

CTickRecord Tick(uint16_t secid, uint16_t board, int64_t tradeNo, int32_t price = 100) {
    CTickRecord t;
    t.secid = secid;
    t.board = board;
    t.tradeNo = tradeNo;
    t.price = price;
    t.quantity = 2;
    t.time = 1000;
    return t;
}

std::vector<int64_t> Numbers(const std::vector<CTickListItem>& items) {
    std::vector<int64_t> out;
    for (const CTickListItem& i : items) out.push_back(i.tradeNo);
    return out;
}

CPit Pit(uint16_t id, const char* code, uint8_t primary) {
    CPit p;
    p.m_BoardID = id;
    std::snprintf(p.boardCode.data(), p.boardCode.size(), "%s", code);
    p.primary = primary;
    return p;
}

// ALFA (7) on TQBR (1, primary) and SMAL (2); BETA (9) on TQBR.
struct Market {
    CacheStores s;
    Market() {
        CCandleKind kind;
        kind.id = 5;
        kind.period = 300;
        s.lists.PutCandleKind(kind);
        CSecurityData alfa;
        alfa.m_wSymbol = 7;
        alfa.m_byMarket = 1;
        SetFixedChars(alfa.m_code, "ALFA");
        alfa.PlacePit(Pit(1, "TQBR", 1));
        alfa.PlacePit(Pit(2, "SMAL", 0));
        PutSecurity(s, alfa);
        CSecurityData beta;
        beta.m_wSymbol = 9;
        beta.m_byMarket = 1;
        SetFixedChars(beta.m_code, "BETA");
        beta.PlacePit(Pit(1, "TQBR", 1));
        PutSecurity(s, beta);
    }
    CSecurity& Get(uint16_t secid) { return *s.securities.Get(secid); }
};

}  // namespace

TEST(TickTable, UseCountsKeepTheTicksUntilTheLastSubscriberGoes) {
    CTickTable t;
    EXPECT_EQ(t.GetTickSubscriptionCount(7, 1), -1);
    EXPECT_FALSE(t.AddTickSubscription(7, 1, 10));  // new
    EXPECT_TRUE(t.AddTickSubscription(7, 1, 50));   // held: the first trade number stays
    EXPECT_FALSE(t.AddTickSubscription(9, 1, 0));
    EXPECT_EQ(t.GetTickSubscriptionCount(7, 1), 2);
    EXPECT_EQ(t.Entries(), (std::vector<CTickTableEntry>{{7, 1, 10}, {9, 1, 0}}));

    // Only newer ticks of subscribed pairs are kept.
    EXPECT_FALSE(t.AddTick(Tick(7, 1, 10)));  // equal to the last
    EXPECT_TRUE(t.AddTick(Tick(7, 1, 11)));
    EXPECT_TRUE(t.AddTick(Tick(9, 1, 3)));
    EXPECT_FALSE(t.AddTick(Tick(7, 1, 11)));
    EXPECT_TRUE(t.AddTick(Tick(7, 1, 12)));
    EXPECT_FALSE(t.AddTick(Tick(7, 2, 99)));  // board not subscribed
    EXPECT_EQ(Numbers(t.GetTicks(7, 1)), (std::vector<int64_t>{11, 12}));
    EXPECT_TRUE(t.GetTicks(8, 1).empty());
    EXPECT_EQ(t.Entries().front().tradeNo, 12u);  // a resend goes on from the last kept
    const CTickListItem first = t.GetTicks(7, 1).front();
    EXPECT_EQ(first, CTickListItem(Tick(7, 1, 11)));
    EXPECT_EQ(first.count, 1u);

    EXPECT_FALSE(t.RemoveTickSubscription(7, 1));  // one subscriber left
    EXPECT_EQ(t.GetTickSubscriptionCount(7, 1), 1);
    EXPECT_EQ(t.TickCount(), 3u);
    EXPECT_TRUE(t.RemoveTickSubscription(7, 1));
    EXPECT_FALSE(t.RemoveTickSubscription(7, 1));
    EXPECT_EQ(Numbers(t.GetTicks(9, 1)), (std::vector<int64_t>{3}));  // another pair's ticks stay
    EXPECT_EQ(t.TickCount(), 1u);
    EXPECT_TRUE(t.RemoveTickSubscription(9, 1));
    EXPECT_EQ(t.TickCount(), 0u);
    EXPECT_TRUE(t.Empty());
}

// Past its bound a pair keeps its newest ticks, says so once per subscription,
// and goes on from its newest trade; another pair's ticks are its own.
TEST(TickTable, APairKeepsItsNewestTicksToTheBound) {
    CTickTable t;
    t.AddTickSubscription(7, 1, 0);
    t.AddTickSubscription(9, 1, 0);
    for (int64_t n = 1; n <= 3; ++n) EXPECT_TRUE(t.AddTick(Tick(7, 1, n), 3));
    EXPECT_TRUE(t.TakeBoundsReached().empty());
    EXPECT_TRUE(t.AddTick(Tick(9, 1, 1), 3));
    EXPECT_TRUE(t.AddTick(Tick(7, 1, 4), 3));
    EXPECT_TRUE(t.AddTick(Tick(7, 1, 5), 3));
    EXPECT_EQ(Numbers(t.GetTicks(7, 1)), (std::vector<int64_t>{3, 4, 5}));
    EXPECT_EQ(Numbers(t.GetTicks(9, 1)), (std::vector<int64_t>{1}));
    EXPECT_EQ(t.TickCount(), 4u);
    EXPECT_EQ(t.TakeBoundsReached(), (std::vector<CTickTable::Pair>{{7, 1}}));
    EXPECT_TRUE(t.AddTick(Tick(7, 1, 6), 3));
    EXPECT_TRUE(t.TakeBoundsReached().empty());  // once
    EXPECT_FALSE(t.AddTick(Tick(7, 1, 2), 3));   // older than the newest: still refused
    EXPECT_EQ(t.Entries(), (std::vector<CTickTableEntry>{{7, 1, 6}, {9, 1, 1}}));

    // A new subscription of the pair starts afresh, and may say it again.
    EXPECT_TRUE(t.RemoveTickSubscription(7, 1));
    EXPECT_EQ(t.TickCount(), 1u);
    t.AddTickSubscription(7, 1, 10);
    for (int64_t n = 11; n <= 12; ++n) t.AddTick(Tick(7, 1, n), 1);
    EXPECT_EQ(Numbers(t.GetTicks(7, 1)), (std::vector<int64_t>{12}));
    EXPECT_EQ(t.TakeBoundsReached(), (std::vector<CTickTable::Pair>{{7, 1}}));

    // Without a bound given, the default one.
    CTickTable d;
    d.AddTickSubscription(7, 1, 0);
    for (int64_t n = 1; n <= static_cast<int64_t>(kDefaultTicksKept) + 5; ++n) d.AddTick(Tick(7, 1, n));
    EXPECT_EQ(d.TickCount(), kDefaultTicksKept);
    EXPECT_EQ(d.GetTicks(7, 1).front().tradeNo, 6);
}

// The subscribe_ticks pairs: each goes on after the newest tick seen of it; a
// pair named again starts from its new number; the filter is the last command's.
TEST(TickTable, TheRequestedPairsGoOnAfterTheNewestTickSeen) {
    CTickTable t;
    EXPECT_FALSE(t.WantsTicks());
    t.NoteRequested(1, {{7, 1, 100}, {9, 1, 0}});
    EXPECT_TRUE(t.WantsTicks());
    EXPECT_TRUE(t.Empty());  // no subscription of the table
    EXPECT_EQ(t.RequestedFilter(), 1);
    t.NoteTick(Tick(7, 1, 150));
    t.NoteTick(Tick(7, 1, 120));  // an older one moves nothing
    t.NoteTick(Tick(8, 1, 500));  // not asked for
    t.NoteTick(Tick(9, 1, -1));
    EXPECT_EQ(t.Requested(), (std::vector<CTickTableEntry>{{7, 1, 151}, {9, 1, 0}}));
    EXPECT_FALSE(t.AddTick(Tick(7, 1, 160)));  // the table keeps nothing for them
    EXPECT_EQ(t.TickCount(), 0u);
    t.NoteRequested(0, {{7, 1, 5}, {8, 2, 40}});
    EXPECT_EQ(t.Requested(), (std::vector<CTickTableEntry>{{7, 1, 5}, {8, 2, 40}, {9, 1, 0}}));
    EXPECT_EQ(t.RequestedFilter(), 0);
    t.Clear();
    EXPECT_TRUE(t.Requested().empty());
    EXPECT_FALSE(t.WantsTicks());
}

TEST(TickTable, ClearOfTheStoresEmptiesIt) {
    CacheStores s;
    s.ticks.AddTickSubscription(7, 1, 0);
    s.ticks.AddTick(Tick(7, 1, 1));
    s.ticks.SetFilter(1);
    s.Clear();
    EXPECT_TRUE(s.ticks.Empty());
    EXPECT_EQ(s.ticks.TickCount(), 0u);
    EXPECT_EQ(s.ticks.Filter(), 0);
}

TEST(SubscriptionCounts, OnlySecuritiesSubscribedOnTheirPrimaryBoard) {
    Market m;
    EXPECT_TRUE(GetSubscriptionCounts(m.s).empty());
    m.Get(7).AddSubscriptions(1, 0, 2, 1);
    m.Get(9).AddSubscriptions(0, 1, 0, 2);  // not a pit of BETA: nothing
    m.Get(7).AddSubscriptions(0, 1, 0, 2);  // SMAL: not the primary board
    EXPECT_EQ(GetSubscriptionCounts(m.s), (std::vector<CSubscriptionCounts>{{7, 1, 0, 2, 65280, 0}}));
}

TEST(SubscriptionCounts, RequestsForEveryUnsubscribedBoard) {
    Market m;
    m.Get(7).AddSubscriptions(0, 1, 0, 2);  // SMAL has quotes
    const auto requests = UnsubscribedRequests(m.s, true, false, true);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].key.secId, 7);
    EXPECT_EQ(requests[0].key.boardId, 1);
    EXPECT_EQ(FixedCharsView(requests[0].key.boardCode), "TQBR");
    EXPECT_EQ(requests[1].key.secId, 9);
    EXPECT_EQ(requests[1].quotes, 1u);
    EXPECT_EQ(requests[1].quotations, 0u);
    EXPECT_EQ(requests[1].allTrades, 1u);

    // No kind asked for: still a request per board, and nothing to record.
    EXPECT_EQ(UnsubscribedRequests(m.s, false, false, false).size(), 2u);
    EXPECT_TRUE(CollectUnsubscribed(m.s, false, false, false));
    EXPECT_TRUE(m.s.pendingSubscriptions.Empty());
    EXPECT_TRUE(CollectUnsubscribed(m.s, false, true, false));
    ASSERT_EQ(m.s.pendingSubscriptions.Entries().size(), 2u);
    EXPECT_EQ(m.s.pendingSubscriptions.Entries()[0].quotations, 1);
    EXPECT_EQ(m.s.pendingSubscriptions.Entries()[0].quotes, 0);
}

TEST(HistorySubscription, ChangesMergePerSecurityBoardAndKind) {
    Market m;
    const auto item = [](int32_t change, uint32_t count, int32_t position, uint16_t board = 65280) {
        CPendingCandle c;
        c.secid = 7;
        c.board = board;
        c.kind = 5;
        c.change = change;
        c.count = count;
        c.position = position;
        return c;
    };
    // A new key starts afresh and resolves the primary board.
    EXPECT_FALSE(RecordHistoryChange(m.s, item(1, 50, 0)));
    ASSERT_EQ(m.s.pendingCandles.Entries().size(), 1u);
    EXPECT_EQ(m.s.pendingCandles.Entries()[0].board, 1);
    EXPECT_EQ(m.s.pendingCandles.Entries()[0].position, -1);
    // Position 0 adds the count; -1 adds the change and raises the count.
    RecordHistoryChange(m.s, item(0, 20, 0, 1));
    EXPECT_EQ(m.s.pendingCandles.Entries()[0].count, 70u);
    RecordHistoryChange(m.s, item(1, 100, -1, 1));
    EXPECT_EQ(m.s.pendingCandles.Entries()[0].change, 2);
    EXPECT_EQ(m.s.pendingCandles.Entries()[0].count, 100u);
    // Changes that cancel out drop the entry and bring the use count to 0.
    EXPECT_FALSE(RecordHistoryChange(m.s, item(-1, 0, -1, 1)));
    EXPECT_TRUE(RecordHistoryChange(m.s, item(-1, 0, -1, 1)));
    EXPECT_TRUE(m.s.pendingCandles.Empty());
    // Any other position changes nothing; an unknown security records nothing.
    RecordHistoryChange(m.s, item(1, 10, -1));
    RecordHistoryChange(m.s, item(5, 99, 7, 1));
    EXPECT_EQ(m.s.pendingCandles.Entries()[0].change, 1);
    CPendingCandle unknown = item(1, 10, -1);
    unknown.secid = 8;
    RecordHistoryChange(m.s, unknown);
    RecordHistoryChange(m.s, item(1, 10, -1, 3));
    EXPECT_EQ(m.s.pendingCandles.Entries().size(), 2u);  // a board below 65280 is kept as named
}

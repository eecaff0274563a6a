// The own trades, US-form trades and reports of the cache: stored by identity,
// replaced in place, dropped with their clients; the settlement filters; and
// the client-facing trade record with its listing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cache/stores/CacheStores.h"
#include "cache/ops/ClientOps.h"
#include "cache/events/ClientTradeRecords.h"
#include "cache/events/OrderEvents.h"
#include "cache/securities/Security.h"
#include "cache/ops/TradeOps.h"
#include "cache/Securities.h"
#include "model/FixedChars.h"
#include "model/Pit.h"

using namespace qxa;

namespace {

// Puts trades, US-form trades and reports into a CacheStores and checks what is held, in what
// order, what is queued and what the client-facing record shows. A trade is known by number and
// side together, so a buy and a sale with one number are two records. Tests of storage alone use
// empty stores, since PutTrade keeps a trade even when its security and client are unknown; the
// rest begin with Stores, which has both.
constexpr uint16_t kShare = 1;    // market 1, boards 1 (primary) and 2, lot 10, 2 decimals
constexpr uint16_t kFuture = 2;   // market 4, board 4
constexpr uint16_t kUnknown = 9;  // never held

// The value agrees with the rest: 3 lots of 10 at 12345 make 370350. A trade of kFuture gets the
// same value, so the test of the computed value sets it to 0 first.
CTradeTrade Trade(int64_t number, char side, uint32_t client = 7, uint16_t secId = kShare) {
    CTradeTrade t;
    t.secId = secId;
    t.boardId = secId == kFuture ? 4 : 1;
    t.client = client;
    t.tradeNo = number;
    t.side = side;
    t.price = 12345;
    t.quantity = 3;
    t.value = 370350;
    return t;
}

CUSTrade UsTrade(int64_t number, char side, uint8_t status, uint32_t client = 7) {
    CUSTrade u;
    u.trade = Trade(number, side, client);
    u.status = status;
    return u;
}

// The numbers in store order, so a comparison checks the order as well as the contents.
std::vector<int64_t> Numbers(const CTradeStore& store) {
    std::vector<int64_t> out;
    for (const CTradeTrade& t : store.All()) out.push_back(t.tradeNo);
    return out;
}

// Holds both securities and clients 7 and 8, but no subscriptions and no candle kinds; a test that
// depends on those adds them before its trades. kUnknown is left out.
struct Stores {
    CacheStores s;
    Stores() {
        test::FillLists(s);
        PutSecurity(s, test::Record(kShare, 1, "SBER", "Sber", {1, 2}));
        CSecurityData future = test::Record(kFuture, 4, "RIZ6", "RTS", {4});
        PutSecurity(s, future);
        for (uint32_t id : {7u, 8u}) {
            CClient client;
            client.m_id = id;
            SetFixedChars(client.m_code, id == 7 ? "C7" : "C8");
            PutClient(s, client);
        }
    }
};

TEST(TradeStore, ATradeThatComesAgainReplacesTheOneHeld) {
    CacheStores s;
    ASSERT_TRUE(PutTrade(s, Trade(100, 'B'), nullptr));
    ASSERT_TRUE(PutTrade(s, Trade(101, 'B'), nullptr));
    CTradeTrade again = Trade(100, 'B');
    again.commission = 55;
    // False means replaced, not refused: the new commission is held afterwards, and trade 100
    // keeps its place before 101.
    EXPECT_FALSE(PutTrade(s, again, nullptr));
    EXPECT_EQ(Numbers(s.trades), (std::vector<int64_t>{100, 101}));
    ASSERT_TRUE(s.trades.Get({100, 'B'}));
    EXPECT_EQ(s.trades.Get({100, 'B'})->commission, 55);
    EXPECT_EQ(GetLastTradeIndex(s), 1);
    // The same number on the other side is the other party's trade.
    EXPECT_TRUE(PutTrade(s, Trade(100, 'S', 8), nullptr));
    EXPECT_EQ(s.trades.Count(), 3u);
    EXPECT_FALSE(s.trades.Get({102, 'B'}));
}

TEST(TradeStore, ATradeThatComesAgainIsNotQueuedAgain) {
    Stores f;
    // One subscription covers all clients and the other client 7 alone, so a single trade of
    // client 7 queues two events, one for each subscriber.
    f.s.events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventTrade), 1}, 0x100);
    f.s.events.SubscribeEvents({7, static_cast<int32_t>(kEventTrade), 2}, 0x200);
    EXPECT_TRUE(PutTrade(f.s, Trade(100, 'B'), nullptr));
    EXPECT_EQ(f.s.events.GetQueuedEventCount(), 2u);
    PutTrade(f.s, Trade(100, 'B'), nullptr);
    EXPECT_EQ(f.s.events.GetQueuedEventCount(), 2u);
    const CCacheEvent& event = f.s.events.GetQueuedEvents()[1];
    EXPECT_EQ(event.kind, kEventTrade);
    EXPECT_EQ(event.subscriber, 2);
    ASSERT_NE(event.Body<tagCWebTrade>(), nullptr);
    EXPECT_EQ(event.Body<tagCWebTrade>()->tradeNo, 100u);
    // A trade of a security not held yet waits for it.
    PutTrade(f.s, Trade(200, 'B', 7, kUnknown), nullptr);
    EXPECT_EQ(f.s.events.GetQueuedEventCount(), 2u);
    EXPECT_EQ(f.s.events.GetDeferredEventCount(), 2u);
}

TEST(TradeStore, AnOwnTradeIsMarkedInTheMarketDataOfItsBoard) {
    struct Case {
        const char* what;
        uint16_t secId;
        uint16_t board;
        bool dataBefore;  // the board holds a quote already
        bool marked;
    };
    const Case cases[] = {
        {"a board without market data gets it", kShare, 2, false, true},
        {"a board with market data keeps it", kShare, 1, true, true},
        {"an unknown security", kUnknown, 1, false, false},
        {"an id that names no board", kShare, kBoardNone, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stores f;
        // With one candle kind in the lists, market data made by the trade gets one candle slot.
        // Data made straight through BoardData has none, so the slot count tells below whether the
        // trade created the data or kept it.
        CCandleKind kind;
        kind.id = 5;
        kind.period = 300;
        f.s.lists.PutCandleKind(kind);
        CSecurity* share = f.s.securities.Get(kShare);
        ASSERT_TRUE(share);
        if (c.dataBefore) {
            share->BoardData(c.board);
            share->Symbols().PutQuote(CQuoteEntry{12300, 0, 5, -2}, c.board);
        }
        CTradeTrade trade = Trade(100, 'B', 7, c.secId);
        trade.boardId = c.board;
        EXPECT_TRUE(PutTrade(f.s, trade, nullptr));
        EXPECT_TRUE(f.s.trades.Get({100, 'B'}));
        const CSymbolData* data = share->Symbols().GetData(c.board);
        // The share is looked at even in the row of the unknown security: a trade that cannot be
        // placed must not create data on it.
        EXPECT_EQ(share->Symbols().Size(), c.marked ? 1u : 0u);
        if (!c.marked) continue;
        ASSERT_TRUE(data);
        EXPECT_EQ(data->m_values.size(), static_cast<size_t>(f.s.lists.GetSymbolColumnCount(true)));
        EXPECT_EQ(data->m_candles.Slots().size(), c.dataBefore ? 0u : 1u);
        EXPECT_EQ(data->m_quotes.size(), c.dataBefore ? 1u : 0u);
        ASSERT_EQ(data->m_ownTrades.size(), 1u);
        const auto& [key, mark] = *data->m_ownTrades.begin();
        // The key is client, board, side and number, so marks of several clients can stand side by
        // side on one board.
        EXPECT_EQ(key, (COwnTradeKey{7, c.board, 'B', 100}));
        EXPECT_EQ(mark.Key(), trade.Key());
        EXPECT_EQ(mark.price, trade.price);
    }
}

TEST(TradeStore, ATradeThatComesAgainReplacesItsMark) {
    Stores f;
    PutTrade(f.s, Trade(100, 'B'), nullptr);
    CTradeTrade again = Trade(100, 'B');
    again.commission = 55;
    PutTrade(f.s, again, nullptr);
    PutTrade(f.s, Trade(100, 'S', 8), nullptr);
    const CSymbolData* data = f.s.securities.Get(kShare)->Symbols().GetData(1);
    ASSERT_TRUE(data);
    // Two marks from three calls: the repeated buy replaced its own, and client 8's sale of the
    // same number has another key.
    ASSERT_EQ(data->m_ownTrades.size(), 2u);
    const auto held = data->m_ownTrades.find(COwnTradeKey{7, 1, 'B', 100});
    ASSERT_NE(held, data->m_ownTrades.end());
    EXPECT_EQ(held->second.commission, 55);
    EXPECT_EQ(data->m_ownTrades.count(COwnTradeKey{8, 1, 'S', 100}), 1u);
}

TEST(TradeStore, RemovingTheTradesOfDeletedClientsKeepsTheKeysOfTheOthers) {
    CacheStores s;
    PutTrade(s, Trade(1, 'B', 7), nullptr);
    PutTrade(s, Trade(2, 'B', 8), nullptr);
    PutTrade(s, Trade(3, 'S', 7), nullptr);
    PutTrade(s, Trade(4, 'B', 9), nullptr);
    PutTrade(s, Trade(2, 'S', 9), nullptr);
    // Trade 2 of client 8 moves from position 1 to 0 when the others go, so a lookup by key works
    // only if the stored positions are worked out anew. The sale numbered 2 belongs to client 9
    // and goes, though the number is shared.
    RemoveTrades(s, {9, 7});
    EXPECT_EQ(Numbers(s.trades), (std::vector<int64_t>{2}));
    ASSERT_TRUE(s.trades.Get({2, 'B'}));
    EXPECT_EQ(s.trades.Get({2, 'B'})->client, 8u);
    EXPECT_FALSE(s.trades.Get({2, 'S'}));
    EXPECT_FALSE(s.trades.Get({3, 'S'}));
    EXPECT_EQ(s.trades.PositionOf({2, 'B'}), 0u);
    // A removed trade that arrives again is new.
    EXPECT_TRUE(PutTrade(s, Trade(3, 'S', 7), nullptr));
    EXPECT_EQ(s.trades.PositionOf({3, 'S'}), 1u);
    RemoveTrades(s, {});
    EXPECT_EQ(s.trades.Count(), 2u);
}

TEST(TradeStore, GetLastTradeIndexOfNoTradesIsMinusOne) {
    CacheStores s;
    EXPECT_EQ(GetLastTradeIndex(s), -1);
    PutTrade(s, Trade(1, 'B'), nullptr);
    // Clear brings back the -1 of a store that never held a trade, so callers can tell an empty
    // store from one whose last trade is at 0.
    s.Clear();
    EXPECT_EQ(GetLastTradeIndex(s), -1);
}

// A trade is copied out by its position or by its number; a position outside
// the list or a number not held gives false and leaves the record as it was.
TEST(TradeStore, ATradeIsCopiedByItsPositionOrItsNumber) {
    CacheStores s;
    CTradeTrade sold = Trade(100, 'S', 8);
    sold.commission = 44;
    PutTrade(s, Trade(50, 'B'), nullptr);
    PutTrade(s, sold, nullptr);
    PutTrade(s, Trade(100, 'B'), nullptr);  // the same number, the other side

    CTradeTrade out;
    out.tradeNo = -7;
    // Three trades are held, so 3 is the first position past the end. The -7 in out shows that a
    // failed call did not write to it.
    for (const int32_t index : {-1, 3, INT32_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(GetTradeAt(s, index, &out));
        EXPECT_EQ(out.tradeNo, -7);
    }
    ASSERT_TRUE(GetTradeAt(s, 1, &out));
    EXPECT_EQ(out.tradeNo, 100);
    EXPECT_EQ(out.side, 'S');
    EXPECT_EQ(out.client, 8u);
    EXPECT_EQ(out.commission, 44);
    EXPECT_FALSE(GetTradeAt(s, 0, nullptr));

    out = CTradeTrade{};
    out.tradeNo = -7;
    // The number comes in unsigned while tradeNo is signed; the greatest value, which would turn
    // into -1, must not find anything either.
    for (const uint64_t number : {uint64_t{0}, uint64_t{99}, uint64_t{101}, ~uint64_t{0}}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(GetTradeByNumber(s, number, &out));
        EXPECT_EQ(out.tradeNo, -7);
    }
    // The first of the number in key order: the buy, though the sale came first.
    ASSERT_TRUE(GetTradeByNumber(s, 100, &out));
    EXPECT_EQ(out.tradeNo, 100);
    EXPECT_EQ(out.side, 'B');
    EXPECT_EQ(out.client, 7u);
    ASSERT_TRUE(GetTradeByNumber(s, 50, &out));
    EXPECT_EQ(out.tradeNo, 50);
    EXPECT_EQ(out.price, 12345);
}

TEST(UsTradeStore, ATradeIsReplacedByNumberAndSide) {
    CacheStores s;
    EXPECT_EQ(StoreUSTrade(s, UsTrade(10, 'B', 'P')).position, 0u);
    EXPECT_TRUE(StoreUSTrade(s, UsTrade(11, 'B', 'P')).added);
    // The position returned for a replaced trade is its old one; only a new key gets the next, as
    // 2 for the sale below.
    const UsTradeStored again = StoreUSTrade(s, UsTrade(10, 'B', 'M'));
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.position, 0u);
    EXPECT_EQ(s.usTrades.Get({10, 'B'})->status, 'M');
    const UsTradeStored other = StoreUSTrade(s, UsTrade(10, 'S', 'P', 8));
    EXPECT_TRUE(other.added);
    EXPECT_EQ(other.position, 2u);
    RemoveUSTrades(s, {7});
    ASSERT_EQ(s.usTrades.Count(), 1u);
    // Removal closes the gap: the sale stood at 2 and is now found at 0.
    EXPECT_EQ(s.usTrades.PositionOf({10, 'S'}), 0u);
    EXPECT_FALSE(s.usTrades.Get({10, 'B'}));
}

// PutReport returns true when it replaced a report, the reverse of PutTrade, whose true means a
// new trade. UpdateReport never adds: for an id not held it returns false and the store stays
// empty.
TEST(ReportStore, PutAppendsOrReplacesAndUpdateOnlyReplaces) {
    CReportStore store;
    CTradeReport report;
    report.transactionId = 5;
    report.status = 'O';
    EXPECT_FALSE(store.UpdateReport(report));
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(store.PutReport(report));
    report.status = 'M';
    EXPECT_TRUE(store.PutReport(report));
    EXPECT_EQ(store.Count(), 1u);
    report.status = 'W';
    EXPECT_TRUE(store.UpdateReport(report));
    EXPECT_EQ(store.GetReport(5)->status, 'W');
    EXPECT_FALSE(store.GetReport(6));
}

TEST(TradeFilters, SettlementCodesDecideWhatReachesPositions) {
    struct Case {
        const char* code;
        int32_t forAssets;
        int32_t settleSign;
    };
    // The filter and the sign are separate answers: Z0 reaches positions with sign -1, while X0 is
    // kept off with sign 1. X1 passes, but Y is kept off with 0 and with 2. Both functions answer
    // 1 or -1, so a result must be compared and not used as a truth value.
    const Case cases[] = {
        {"T0", 1, 1},   {"X0", -1, 1},  {"X1", 1, 1},  {"Y0", -1, -1}, {"Y2", -1, -1},
        {"B01", -1, 1}, {"S02", -1, 1}, {"Z0", 1, -1}, {"", 1, 1},
    };
    for (const Case& c : cases) {
        CUSTrade u;
        SetFixedChars(u.trade.settleCode, c.code);
        EXPECT_EQ(CheckTradeForAssets(&u.trade), c.forAssets) << c.code;
        EXPECT_EQ(GetTradeSettleSign(&u), c.settleSign) << c.code;
    }
    // Without a trade both answer -1, which for the filter means kept off.
    EXPECT_EQ(CheckTradeForAssets(nullptr), -1);
    EXPECT_EQ(GetTradeSettleSign(nullptr), -1);
    CTradeTrade t;
    for (const char kind : {'G', 'I', 'N', '\0'}) {
        t.tradeType = kind;
        EXPECT_EQ(IsSettleKindGI(t), kind == 'G' || kind == 'I') << kind;
    }
}

// Whole hundredths become decimals on the way out: 12345 gives 123.45, 725 gives 7.25. The texts
// for board, security and client come from the cache, as the trade holds only their ids.
TEST(ClientTrade, ATradeBecomesTheClientFacingRecord) {
    Stores f;
    CTradeTrade t = Trade(900, 'S');
    t.orderNo = 77;
    t.time = 1700000000;
    t.yield = 725;
    t.accruedInt = 1250;
    t.commission = 99;
    t.tradeType = 'N';
    t.secondPrice = 12000;
    t.thirdPrice = 13000;
    t.settleAmount = 100;
    t.repoValue = 200;
    t.repoBackValue = 300;
    t.settleDate = 19000;
    t.settleValues = {4, 5, 6, 7};
    t.settleLetter = 'L';
    t.bypass = 2;
    // Beyond 32 bits, quantity keeps the low part, 5, while fullQuantity holds all of it. The
    // value stays at 3703.5, because this trade's own value is passed on and not computed from the
    // quantity.
    t.quantity = (int64_t{1} << 32) + 5;
    SetFixedChars(t.brokerRef, "REF");
    SetFixedChars(t.secondCode, "CODE2");
    SetFixedChars(t.venue, "VEN");
    tagCWebTrade w;
    ASSERT_TRUE(Trade2WEB(f.s, t, w, nullptr));
    EXPECT_EQ(std::string(w.boardCode.data()), "TQBR");
    EXPECT_EQ(std::string(w.secCode.data()), "SBER");
    EXPECT_EQ(std::string(w.clientCode.data()), "C7");
    EXPECT_EQ(std::string(w.brokerRef.data()), "REF");
    EXPECT_EQ(w.tradeType, 'N');
    EXPECT_EQ(w.tradeNo, 900u);
    EXPECT_EQ(w.orderNo, 77u);
    EXPECT_EQ(w.sell, 1);
    EXPECT_DOUBLE_EQ(w.price, 123.45);
    EXPECT_DOUBLE_EQ(w.yield, 7.25);
    EXPECT_EQ(w.quantity, 5u);
    EXPECT_EQ(w.fullQuantity, (uint64_t{1} << 32) + 5);
    EXPECT_DOUBLE_EQ(w.value, 3703.5);
    EXPECT_DOUBLE_EQ(w.accruedInt, 12.5);
    EXPECT_DOUBLE_EQ(w.commission, 0.99);
    EXPECT_EQ(w.settleDate, 19000u);
    EXPECT_DOUBLE_EQ(w.secondPrice, 120.0);
    EXPECT_DOUBLE_EQ(w.thirdPrice, 130.0);
    // The inputs 100, 200 and 300 differ, so this also shows which one lands in the third place:
    // repoBackValue.
    EXPECT_DOUBLE_EQ(w.amounts[2], 3.0);
    EXPECT_EQ(w.settleValue, 4u);
    EXPECT_EQ(w.settleLetter, 'L');
    EXPECT_EQ(std::string(w.venue.data()), "VEN");
    EXPECT_EQ(std::string(w.secondCode.data()), "CODE2");
    EXPECT_EQ(w.bypass, 2);
    EXPECT_EQ(w.timeAtSecurity, 1700000000);
    // An unknown client is shown as such; an unknown security gives no record.
    t.client = 99;
    ASSERT_TRUE(Trade2WEB(f.s, t, w, nullptr));
    EXPECT_EQ(std::string(w.clientCode.data()), "?????");
    t.secId = kUnknown;
    EXPECT_FALSE(Trade2WEB(f.s, t, w, nullptr));
}

TEST(ClientTrade, AValueOfZeroIsComputedOnDerivativesMarketsOnly) {
    Stores f;
    CTradeTrade share = Trade(1, 'B');
    share.value = 0;
    tagCWebTrade w;
    ASSERT_TRUE(Trade2WEB(f.s, share, w, nullptr));
    EXPECT_DOUBLE_EQ(w.value, 0.0);
    CTradeTrade future = Trade(2, 'B', 7, kFuture);
    future.value = 0;
    const CSecurity* security = f.s.securities.Get(kFuture);
    const double expected = security->GetOrderValue(4, future.quantity, future.price, false, true, 0) / 100.0;
    // An expected value of 0 would let the last check pass without any computation.
    ASSERT_NE(expected, 0.0);
    ASSERT_TRUE(Trade2WEB(f.s, future, w, nullptr));
    EXPECT_DOUBLE_EQ(w.value, expected);
}

TEST(ClientTrade, TheListingGoesOnFromWhereTheLastOneEnded) {
    Stores f;
    PutTrade(f.s, Trade(1, 'B', 7), nullptr);
    PutTrade(f.s, Trade(2, 'B', 8), nullptr);
    PutTrade(f.s, Trade(3, 'S', 7, kFuture), nullptr);
    // start is read and written: it is a position among all the stored trades, not among those
    // listed. Two trades of client 7 are listed, but start ends at 3, having passed client 8's
    // trade as well.
    int32_t start = 0;
    CWebTradeQuery query;
    query.id = 7;
    query.start = &start;
    std::vector<tagCWebTrade> out;
    ASSERT_TRUE(GetWebTrades(f.s, query, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].tradeNo, 3u);
    EXPECT_EQ(start, 3);
    out.clear();
    ASSERT_TRUE(GetWebTrades(f.s, query, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(start, 3);
    // Starting at 3, the end of the list, is a valid call with nothing to give; starting past it
    // is refused, and start is left alone.
    start = 4;
    EXPECT_FALSE(GetWebTrades(f.s, query, out));
    EXPECT_EQ(start, 4);
    // The client set with a security filter; an unknown client is refused.
    const std::set<uint32_t> clients{7, 8};
    query.id = CWebTradeQuery::kUseClientSet;
    query.clients = &clients;
    query.secId = kShare;
    // Positions passed under the earlier query would be skipped under this one, so start goes back
    // to 0.
    start = 0;
    ASSERT_TRUE(GetWebTrades(f.s, query, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].tradeNo, 2u);
    query.id = 99;
    EXPECT_FALSE(GetWebTrades(f.s, query, out));
}

TEST(CacheStoresClear, EmptiesTradesAndReports) {
    CacheStores s;
    PutTrade(s, Trade(1, 'B'), nullptr);
    StoreUSTrade(s, UsTrade(1, 'B', 'M'));
    s.reports.PutReport(CTradeReport{});
    s.Clear();
    EXPECT_EQ(s.trades.Count(), 0u);
    // A lookup by key must come back empty too, not only the count.
    EXPECT_FALSE(s.trades.Get({1, 'B'}));
    EXPECT_EQ(s.usTrades.Count(), 0u);
    EXPECT_EQ(s.reports.Count(), 0u);
}

}  // namespace

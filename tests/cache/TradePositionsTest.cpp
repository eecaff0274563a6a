// What own trades do to their clients' positions: pieces, balance, amounts,
// commission and average price; settlement trades, swaps, market 15, the
// derivatives session, multileg and US-form trades, the aggregates' share and
// trades that wait for their security.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "OrderFixture.h"
#include "cache/events/EventBodies.h"
#include "cache/ops/MultilegOps.h"
#include "cache/ops/PositionOps.h"
#include "cache/ops/TradeOps.h"
#include "cache/positions/TradePositions.h"

namespace qxa::test {
namespace {

// Runs trades through the position code over one CacheStores and reads the resulting CAsset back.
// SetUp fills the stores; a test links clients to the aggregate, client 9, where it needs one,
// then feeds trades by PutTrade, PutTradePositions, PutMultilegTrade or StoreUSTrade and checks
// figures through Position. Trades carry lots while the position figures are in pieces, so one lot
// of kSec shows as 10.
constexpr uint16_t kFuture = 20;
constexpr uint16_t kSwap = 21;
constexpr uint16_t kCurrency15 = 22;
constexpr uint16_t kLeg = 23;
// SetUp leaves this security out, so a trade that names it has to wait until a test puts the
// security itself.
constexpr uint16_t kLate = 24;

// Prices are whole hundredths, so 12345 stands for 123.45. Trade type, settlement code, session
// and commission keep their defaults; a test that depends on one sets it afterwards.
CTradeTrade Trade(int64_t number, char side, int64_t lots, int32_t price, uint16_t sec = kSec, uint32_t client = 1) {
    CTradeTrade t;
    t.tradeNo = number;
    t.secId = sec;
    t.boardId = sec == kFuture ? 4 : kBoard;
    t.client = client;
    t.side = side;
    t.quantity = lots;
    t.price = price;
    return t;
}

class TradePositions : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        ASSERT_TRUE(PutSecurity(s, Record(kSec, 1, "SBER")));
        ASSERT_TRUE(PutSecurity(s, Record(kFuture, 4, "RIZ6", "Future", {4})));
        CSecurityData swap = Record(kSwap, 1, "SWAP");
        swap.m_bySecType = kKindSwap;
        ASSERT_TRUE(PutSecurity(s, swap));
        CMarket m15;
        m15.id = 15;
        s.lists.PutMarket(m15);
        ASSERT_TRUE(PutSecurity(s, Record(kCurrency15, 15, "USD15")));
        ASSERT_TRUE(PutSecurity(s, Record(kLeg, 1, "LEG")));
        // Clients 1 and 2 get the same code, so the texts in an event cannot tell them apart; only
        // 9 shows as AGG.
        for (const uint32_t id : {1u, 2u, 9u}) PutClient(s, OrderClient(id, id == 9 ? "AGG" : "C", 0));
    }
    CAsset Position(uint16_t sec = kSec, uint32_t client = 1) const {
        // A position never made reads as an empty one, so an expected zero does not prove that
        // none exists; s.assets.Count() does.
        return GetAsset(s, client, CAssetId::Security(sec)).value_or(CAsset{});
    }
    CacheStores s;
};

// Five lots of 10 pieces give 50, and 50 times 12345 gives the amount of 617250. Net money is that
// amount with its sign turned; the commission of 70 is kept apart from it. The average is 617250 /
// 50 = 12345, shown as 123.45.
TEST_F(TradePositions, ABuyOfFiveLots) {
    CTradeTrade t = Trade(1, 'B', 5, 12345);
    t.commission = 70;
    ASSERT_TRUE(PutTrade(s, t, "user"));
    const CAsset p = Position();
    EXPECT_EQ(p.GetBoughtFigure(1), 50);
    EXPECT_EQ(p.GetBalanceFigure(1, false), 50);
    EXPECT_EQ(p.buyAmount, 617250);
    EXPECT_EQ(p.netMoney, -617250);
    EXPECT_EQ(p.commission, 70);
    EXPECT_DOUBLE_EQ(p.averagePrice, 123.45);
    // The same trade reported again is not applied again.
    EXPECT_FALSE(PutTrade(s, t, "user"));
    EXPECT_EQ(Position(), p);
}

// Two lots at 100 would come to 20 pieces and an amount of 2000. Settlement trades add neither, a
// swap adds the bought pieces only, and market 15 adds the amount too but still no balance. The
// commission of 5 is charged in each case.
TEST_F(TradePositions, KindsOfTrades) {
    struct Case {
        const char* what;
        uint16_t sec;
        char type;
        int64_t bought, balance, buyAmount;
    } cases[] = {
        {"settlement trade G", kSec, 'G', 0, 0, 0},
        {"settlement trade I", kSec, 'I', 0, 0, 0},
        {"swap", kSwap, 0, 20, 0, 0},
        {"market 15", kCurrency15, 0, 20, 0, 2000},
    };
    for (const Case& c : cases) {
        s.assets.Clear();
        CTradeTrade t = Trade(1, 'B', 2, 100, c.sec);
        t.tradeType = c.type;
        t.commission = 5;
        ASSERT_TRUE(PutTradePositions(s, t)) << c.what;
        const CAsset p = Position(c.sec);
        EXPECT_EQ(p.GetBoughtFigure(1), c.bought) << c.what;
        EXPECT_EQ(p.GetBalanceFigure(1, false), c.balance) << c.what;
        EXPECT_EQ(p.buyAmount, c.buyAmount) << c.what;
        EXPECT_EQ(p.commission, 5) << c.what;
    }
}

// True means the trade was dealt with, not that a position moved: with these codes neither the
// client nor its aggregate gets a record. False is the answer for client 77, which SetUp never
// puts.
TEST_F(TradePositions, SettlementCodesThatKeepATradeOff) {
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    for (const char* code : {"X0", "B1", "S", "Y0", "Y2"}) {
        CTradeTrade t = Trade(1, 'B', 2, 100);
        SetFixedChars(t.settleCode, code);
        EXPECT_TRUE(PutTradePositions(s, t)) << code;
        EXPECT_EQ(s.assets.Count(), 0u) << code;
    }
    // An unknown client's trade changes nothing.
    EXPECT_FALSE(PutTradePositions(s, Trade(1, 'B', 2, 100, kSec, 77)));
    EXPECT_EQ(s.assets.Count(), 0u);
}

// Session 7 is the current one, so a trade of session 6 or 0 returns true yet leaves the balance
// at 0. For this future 3 lots are 3 pieces, not 30. The aggregate follows the same rule.
TEST_F(TradePositions, DerivativesTakeOnlyTheCurrentSession) {
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    SetFortsSession(s, 7);
    struct Case {
        uint32_t session;
        int64_t balance;
    } cases[] = {{0, 0}, {6, 0}, {7, 3}};
    for (const Case& c : cases) {
        s.assets.Clear();
        CTradeTrade t = Trade(1, 'B', 3, 100, kFuture);
        t.sessionNo = c.session;
        ASSERT_TRUE(PutTradePositions(s, t));
        EXPECT_EQ(Position(kFuture).GetBalanceFigure(1, false), c.balance) << c.session;
        EXPECT_EQ(Position(kFuture, 9).GetBalanceFigure(1, false), c.balance) << c.session;
    }
}

TEST_F(TradePositions, AggregatesTradeToo) {
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    ASSERT_TRUE(PutClientBelongs(s, 2, 9, true));
    PutTradePositions(s, Trade(1, 'B', 4, 100));
    PutTradePositions(s, Trade(2, 'S', 1, 100, kSec, 2));
    EXPECT_EQ(Position(kSec, 9).GetBalanceFigure(1, false), 30);
    EXPECT_EQ(Position(kSec, 9).GetBoughtFigure(1), 40);
    EXPECT_EQ(Position(kSec, 9).GetSoldFigure(1), 10);
}

TEST_F(TradePositions, ATradeWaitsForItsSecurityAndIsAppliedOnce) {
    CTradeTrade t = Trade(1, 'B', 2, 100, kLate);
    EXPECT_FALSE(PutTradePositions(s, t));
    EXPECT_EQ(s.assets.PendingCount(), 1u);
    ReplayPendingPositions(s);
    EXPECT_EQ(s.assets.PendingCount(), 1u);  // still unknown: still waiting
    ASSERT_TRUE(PutSecurity(s, Record(kLate, 1, "LATE")));
    EXPECT_EQ(ReplayPendingPositions(s), 0u);
    // Two lots make 20. The same 20 after one more replay shows the trade has left the waiting
    // list; applied twice it would read 40.
    EXPECT_EQ(Position(kLate).GetBalanceFigure(1, false), 20);
    ReplayPendingPositions(s);
    EXPECT_EQ(Position(kLate).GetBalanceFigure(1, false), 20);
}

// A leg moves by trade quantity times its own ratio times the lot: 3 * 1 * 10 = 30 bought, 3 * 2 *
// 10 = 60 sold. kSec is both the combination security and the first leg, and its balance of 30
// shows that only the leg counts.
TEST_F(TradePositions, MultilegTradeMovesEachLeg) {
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    CMultilegTrade t;
    t.secId = kSec;
    t.client = 1;
    t.quantity = 3;
    t.legs[0] = {kSec, 'B', 1, 10050};
    t.legs[1] = {kLeg, 'S', 2, 9900};
    EXPECT_EQ(PutMultilegTrade(s, t), 0u);
    for (const uint32_t client : {1u, 9u}) {
        EXPECT_EQ(Position(kSec, client).GetBalanceFigure(1, false), 30) << client;
        EXPECT_EQ(Position(kLeg, client).GetBalanceFigure(1, false), -60) << client;
        EXPECT_DOUBLE_EQ(Position(kSec, client).averagePrice, 100.5) << client;
    }
}

// A multileg trade without a combination security of its own (65535) moves its
// legs at once; an unknown combination security still waits.
TEST_F(TradePositions, AMultilegTradeWithoutACombinationSecurityMovesItsLegs) {
    CMultilegTrade t;
    t.secId = kNoSecurity;
    t.client = 1;
    t.quantity = 2;
    t.legs[0] = {kSec, 'B', 1, 10050};
    t.legs[1] = {kLeg, 'S', 1, 9900};
    EXPECT_EQ(PutMultilegTrade(s, t), 0u);
    EXPECT_EQ(s.assets.PendingCount(), 0u);
    EXPECT_EQ(Position(kSec).GetBalanceFigure(1, false), 20);
    EXPECT_EQ(Position(kLeg).GetBalanceFigure(1, false), -20);
    // Both legs are known here, yet neither moves while the combination security is missing: kSec
    // stays at 20 and the trade waits as a whole.
    t.secId = kLate;
    PutMultilegTrade(s, t);
    EXPECT_EQ(s.assets.PendingCount(), 1u);
    EXPECT_EQ(Position(kSec).GetBalanceFigure(1, false), 20);
}

TEST_F(TradePositions, UsTradeReserveWhilePendingThenSettled) {
    CUSTrade us;
    // The plain quantity stays 0; the 30 pieces expected below come from amounts2[0], 3 lots of
    // 10.
    us.trade = Trade(5, 'S', 0, 100);
    us.trade.commission = 9;
    us.amounts2[0] = 3;
    us.status = kUsTradePending;
    StoreUSTrade(s, us);
    EXPECT_EQ(Position().GetSellReserve(1, false), 30);
    // Settling releases the reserve of 30 and moves the same 30 pieces to sold, which takes the
    // balance below zero.
    us.status = kUsTradeSettled;
    StoreUSTrade(s, us);
    const CAsset p = Position();
    EXPECT_EQ(p.GetSellReserve(1, false), 0);
    EXPECT_EQ(p.GetSoldFigure(1), 30);
    EXPECT_EQ(p.GetBalanceFigure(1, false), -30);
    EXPECT_EQ(p.commission, 9);
    EXPECT_DOUBLE_EQ(p.averagePrice, 0.0);  // not reckoned for US-form trades
    StoreUSTrade(s, us);                    // settled once only
    EXPECT_EQ(Position().GetSoldFigure(1), 30);
}

// What a position event told: its subscriber, client, register, security and quantities.
struct Seen {
    int32_t subscriber;
    std::string client, settlement, code;
    int64_t before, after;
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
        return out << s.subscriber << " " << s.client << " " << s.settlement << " " << s.code << " " << s.before << "->"
                   << s.after;
    }
};

// A trade that moves a position queues one event per changed register, for
// the trading client and each aggregate it belongs to; a repeated trade, a
// US-form trade still pending and a trade with nobody subscribed queue none.
TEST_F(TradePositions, TheEventsOfThePositionsATradeMoves) {
    // Client 2 holds 10 of the aggregate's 10 before anybody subscribes.
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    // Linking client 2 before its trade lets the 10 pieces reach the aggregate too, and its later
    // events start from them.
    ASSERT_TRUE(PutClientBelongs(s, 2, 9, true));
    ASSERT_TRUE(PutTrade(s, Trade(1, 'B', 1, 100, kSec, 2), "user"));
    EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventPosition), 1}, 10);
    // This second subscription puts trade events in the same queue, which is why positionEvents
    // has to filter by kind.
    s.events.SubscribeEvents({kAllClients, int32_t(kEventTrade), 2}, 20);

    const auto positionEvents = [&] {
        std::vector<Seen> seen;
        for (const CCacheEvent& e : s.events.GetQueuedEvents()) {
            if (e.kind != kEventPosition) continue;
            const CWebPosition& p = *e.Body<CWebPosition>();
            EXPECT_EQ(p.money, 0);
            // The texts become std::string copies, so the records stay valid after ClearQueue
            // drops the events.
            seen.push_back({e.subscriber, p.clientCode.data(), p.settlement.data(), p.secCode.data(), p.oldQuantity,
                            p.newQuantity});
        }
        s.events.ClearQueue();
        return seen;
    };

    ASSERT_TRUE(PutTrade(s, Trade(2, 'B', 5, 12345), "user"));
    EXPECT_EQ(positionEvents(), (std::vector<Seen>{{1, "C", "T0", "SBER", 0, 50}, {1, "AGG", "T0", "SBER", 10, 60}}));
    ASSERT_TRUE(PutTrade(s, Trade(3, 'S', 2, 12345), "user"));
    EXPECT_EQ(positionEvents(), (std::vector<Seen>{{1, "C", "T0", "SBER", 50, 30}, {1, "AGG", "T0", "SBER", 60, 40}}));
    EXPECT_FALSE(PutTrade(s, Trade(3, 'S', 2, 12345), "user"));
    EXPECT_TRUE(positionEvents().empty());

    // Code C means client 2 from here on: it still holds its 10 pieces, so selling 30 takes it to
    // -20, while the aggregate goes from 40 to 10.
    CUSTrade us;
    us.trade = Trade(5, 'S', 0, 100, kSec, 2);
    us.amounts2[0] = 3;
    us.status = kUsTradePending;
    StoreUSTrade(s, us);
    EXPECT_TRUE(positionEvents().empty());  // a reserve, not a balance
    us.status = kUsTradeSettled;
    StoreUSTrade(s, us);
    EXPECT_EQ(positionEvents(), (std::vector<Seen>{{1, "C", "T0", "SBER", 10, -20}, {1, "AGG", "T0", "SBER", 40, 10}}));
}

}  // namespace
}  // namespace qxa::test

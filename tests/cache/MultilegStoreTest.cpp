// The multileg orders and trades of the cache, the checks of their
// securities, and the leg orders of a spread order.
#include <gtest/gtest.h>

#include "cache/stores/CacheStores.h"
#include "cache/ops/LegOrders.h"
#include "cache/stores/MultilegStore.h"
#include "cache/ops/SecurityOps.h"
#include "cache/Securities.h"

using namespace qxa;

namespace {

// Covers multileg orders and trades as the cache keeps them, and how a spread order becomes orders
// for its legs. The store tests replace orders by transaction id, append trades by arrival and
// read activity from status and state. The leg tests need more of the cache: securities must be
// put before an order or trade passes its check, and a spread must be entered in doubleLegs before
// MakeLegOrder can split it. Orders built here start with a balance of 40, the figure the activity
// checks expect back.
CMultilegOrder Order(uint32_t id, uint8_t status) {
    CMultilegOrder order;
    order.transactionId = id;
    order.status = status;
    order.balance = 40;
    return order;
}

TEST(MultilegStore, OneOrderPerIdAndTheReplacedVersionIsReturned) {
    CMultilegStore store;
    EXPECT_FALSE(store.SetMultilegOrder(Order(5, 1)));
    // Setting an order under a held id replaces it and hands back the old version; the first call
    // had nothing to hand back.
    const auto previous = store.SetMultilegOrder(Order(5, 8));
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->status, 1);
    EXPECT_EQ(store.OrderCount(), 1u);
    EXPECT_EQ(store.GetMultilegOrder(5)->status, 8);
    EXPECT_FALSE(store.GetMultilegOrder(6));

    // The value lands in stateClass of the stored order.
    store.SetMultilegOrderFlag(5, 3);
    store.SetMultilegOrderFlag(6, 3);  // unknown: nothing stored
    EXPECT_EQ(store.GetMultilegOrder(5)->stateClass, 3);
    EXPECT_EQ(store.OrderCount(), 1u);
    store.DeleteMultilegOrder(5);
    EXPECT_EQ(store.OrderCount(), 0u);
}

TEST(MultilegStore, TradesAccumulateInArrivalOrderAndClearEmptiesBoth) {
    CacheStores s;
    CMultilegTrade trade;
    trade.tradeNo = 1;
    // The return value is the index under which the trade can be read again: trade 2 is found at
    // 1, and index 2 is past the end.
    EXPECT_EQ(s.multileg.PutMultilegTrade(trade), 0u);
    trade.tradeNo = 2;
    EXPECT_EQ(s.multileg.PutMultilegTrade(trade), 1u);
    EXPECT_EQ(s.multileg.GetMultilegTrade(1)->tradeNo, 2);
    EXPECT_FALSE(s.multileg.GetMultilegTrade(2));
    s.multileg.SetMultilegOrder(Order(5, 8));
    s.Clear();
    EXPECT_EQ(s.multileg.TradeCount(), 0u);
    EXPECT_EQ(s.multileg.OrderCount(), 0u);
}

TEST(MultilegStore, ActivityAndDoneFollowTheStatusAndTheKeptState) {
    struct Case {
        uint8_t status;
        uint8_t state;
        bool strict;
        int32_t balance;
        bool done;
    };
    // Status 1 with state 2 has an active balance of 40 only when strict is false. Not active does
    // not mean done: status 13 has a balance of 0 here and is not done either, so the two
    // questions need separate calls.
    for (const Case& k : {Case{8, 0, true, 40, false}, Case{1, 2, false, 40, false}, Case{1, 2, true, 0, false},
                          Case{7, 0, false, 0, true}, Case{9, 1, false, 0, true}, Case{10, 0, false, 0, true},
                          Case{11, 0, false, 0, true}, Case{13, 0, false, 0, false}}) {
        CMultilegOrder order = Order(1, k.status);
        order.stateClass = k.state;
        EXPECT_EQ(GetMultilegActiveBalance(order, k.strict), k.balance) << unsigned{k.status};
        EXPECT_EQ(IsMultilegActive(order, k.strict), k.balance != 0) << unsigned{k.status};
        EXPECT_EQ(IsMultilegDone(order), k.done) << unsigned{k.status};
    }
}

TEST(LegOrders, SecuritiesAreCheckedUpToTheFirstLegWithoutOne) {
    CacheStores s;
    test::FillLists(s);
    PutSecurity(s, test::Record(1, 1, "A"));
    PutSecurity(s, test::Record(2, 1, "B"));
    CMultilegOrder order;
    order.secId = 1;
    order.legs[0].secId = 2;
    order.legs[1].secId = 1;
    // The leg before this one is left as constructed and ends the list.
    order.legs[3].secId = 9;  // after the end of the list: not looked at
    EXPECT_TRUE(GetMultilegOrderSecurity(s, order));
    // Security 9 is not held and now stands before the end of the list, so the whole check fails.
    order.legs[1].secId = 9;
    EXPECT_FALSE(GetMultilegOrderSecurity(s, order));
    CMultilegTrade trade;
    trade.secId = 9;
    EXPECT_FALSE(GetMultilegTradeSecurity(s, trade));
    trade.secId = 2;
    EXPECT_TRUE(GetMultilegTradeSecurity(s, trade));
}

TEST(LegOrders, ASpreadOrderSplitsIntoTheFirstLegReversedAndTheSecondAsIs) {
    CacheStores s;
    // The arguments are security and board of the spread, then of its first leg, then of its
    // second.
    s.doubleLegs.PutDoubleleg(30, 1, 31, 2, 32, 3);
    const auto legs = GetDoublelegLegs(s, 30, 1);
    ASSERT_TRUE(legs);
    EXPECT_EQ(legs->firstSecid, 31);
    EXPECT_EQ(legs->firstBoard, 2);
    EXPECT_EQ(legs->secondSecid, 32);
    EXPECT_EQ(legs->secondBoard, 3);
    EXPECT_FALSE(GetDoublelegLegs(s, 31, 2));  // a leg is no spread

    CTradeOrder spread;
    spread.body.secId = 30;
    spread.body.boardId = 1;
    spread.body.buySell = 'B';
    spread.body.quantity = 4;
    const auto first = MakeLegOrder(s, spread, 1);
    const auto second = MakeLegOrder(s, spread, 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body.secId, 31);
    EXPECT_EQ(first->body.boardId, 2);
    // Buying the spread sells the first leg and buys the second, with the full quantity of 4 on
    // both.
    EXPECT_EQ(first->body.buySell, 'S');
    EXPECT_EQ(first->body.quantity, 4);
    EXPECT_EQ(second->body.secId, 32);
    EXPECT_EQ(second->body.boardId, 3);
    EXPECT_EQ(second->body.buySell, 'B');
    spread.body.buySell = 'S';
    EXPECT_EQ(MakeLegOrder(s, spread, 1)->body.buySell, 'B');
    // A leg number other than 1 or 2 gives no order.
    EXPECT_FALSE(MakeLegOrder(s, spread, 3));
    spread.body.secId = 31;
    // Security 31 is itself a leg and has no entry as a spread, so there is nothing to split.
    EXPECT_FALSE(MakeLegOrder(s, spread, 1));
}

}  // namespace

// What orders hold of their clients' positions: the reserves of buy and sell
// orders through fills, changes, cancels and removal, the money of active
// orders, spread legs and multileg orders, and the aggregates' share.
#include <gtest/gtest.h>

#include "OrderFixture.h"
#include "cache/ops/MultilegOps.h"
#include "cache/ops/PositionOps.h"
#include "cache/positions/OrderPositions.h"

namespace qxa::test {
namespace {

constexpr uint16_t kSwap = 40;
constexpr uint16_t kLeg1 = 41;  // never known: the swap's leg price cannot be had
constexpr uint16_t kLeg2 = 42;
// Put into the cache only halfway through the test that uses it; kLate + 1 is a second such
// security.
constexpr uint16_t kLate = 43;
const CAssetId kMoney = CAssetId::Money(CurrencyIndex(0));

// Sets currency 0 on the security and on each pit, so that the money its orders reserve lands
// under kMoney, where the tests look for it.
CSecurityData InRoubles(CSecurityData s) {
    s.m_currency = 0;
    for (CPit& pit : s.MutablePits()) pit.currency = 0;
    return s;
}

class OrderPositions : public ::testing::Test {
protected:
    // Client 9 has the code AGG but is an aggregate only in the tests that call PutClientBelongs.
    void SetUp() override {
        FillLists(s);
        ASSERT_TRUE(PutSecurity(s, InRoubles(Record(kSec, 1, "SBER"))));
        for (const uint32_t id : {1u, 2u, 9u}) PutClient(s, OrderClient(id, id == 9 ? "AGG" : "C", 0));
    }
    // A missing position reads as all zeros here, like an empty one. Tests that must tell the two
    // apart call GetAsset, which gives nothing for a missing position.
    CAssetFigures Pieces(uint32_t client = 1, uint16_t sec = kSec) const {
        const auto p = GetAsset(s, client, CAssetId::Security(sec));
        return p ? p->GetFigures(1) : CAssetFigures{};
    }
    CAssetFigures Money(uint32_t client = 1) const {
        const auto p = GetAsset(s, client, kMoney);
        return p ? p->GetFigures(1) : CAssetFigures{};
    }
    CacheStores s;
};

// The money is pieces times price: 12 lots of 10 pieces at 100 give 120 pieces and 12000, and a
// balance of 3 gives 30 and 3000. Among these cases only a status 8 order with an order number
// holds money; conditional and waiting orders hold pieces alone, a cancelled one neither.
TEST_F(OrderPositions, ReservesOfBuyAndSellOrders) {
    struct Case {
        const char* what;
        OrderFields order;
        int64_t hidden;
        std::size_t pieceFigure;
        int64_t pieces;
        std::size_t moneyFigure;  // with its reserve
        int64_t money;
    } cases[] = {
        // 10 lots of 10 at 100: the balance 0 takes the quantity with the hidden part.
        {"buy, nothing filled",
         {.id = 1, .status = 8, .balance = 0, .orderNo = 5},
         2,
         kFigBuyReserve,
         120,
         kFigMoneyOut,
         12000},
        {"buy, partly filled",
         {.id = 1, .status = 8, .balance = 3, .orderNo = 5},
         0,
         kFigBuyReserve,
         30,
         kFigMoneyOut,
         3000},
        {"sell",
         {.id = 1, .status = 8, .balance = 4, .orderNo = 5, .side = 'S'},
         0,
         kFigSellReserve,
         40,
         kFigMoneyIn,
         4000},
        {"buy without an order number", {.id = 1, .status = 8, .balance = 4}, 0, kFigBuyReserve, 40, kFigMoneyOut, 0},
        {"conditional buy", {.id = 1, .status = 1, .balance = 2, .condition = 3}, 0, kFigCondBuy, 20, kFigMoneyOut, 0},
        {"conditional sell",
         {.id = 1, .status = 1, .balance = 2, .side = 'S', .condition = 3},
         0,
         kFigCondSell,
         20,
         kFigMoneyIn,
         0},
        {"waiting", {.id = 1, .status = 13, .balance = 2}, 0, kFigBuyReserve, 20, kFigMoneyOut, 0},
        {"cancelled", {.id = 1, .status = 9, .balance = 2, .orderNo = 5}, 0, kFigBuyReserve, 0, kFigMoneyOut, 0},
    };
    for (const Case& c : cases) {
        // Taking an order off leaves its empty piece position in the store, so each case starts
        // from a cleared one.
        s.assets.Clear();
        CTradeOrder order = MakeOrder(c.order);
        order.body.hidden = static_cast<int32_t>(c.hidden);
        // The second argument is the version to add and the third the one to take off; null stands
        // for none.
        ASSERT_TRUE(PutOrderPositions(s, &order, nullptr)) << c.what;
        EXPECT_EQ(Pieces()[c.pieceFigure], c.pieces) << c.what;
        EXPECT_EQ(Money()[c.moneyFigure], c.money) << c.what;
        // The money position holds the sum twice: in its in or out figure and in the reserve of
        // the order's side.
        const std::size_t reserve = c.moneyFigure == kFigMoneyOut ? kFigBuyReserve : kFigSellReserve;
        EXPECT_EQ(Money()[reserve], c.money) << c.what;
        // Taken off again, nothing is left: the piece position stays, empty; the money goes.
        ASSERT_TRUE(PutOrderPositions(s, nullptr, &order)) << c.what;
        EXPECT_EQ(Pieces(), CAssetFigures{}) << c.what;
        EXPECT_FALSE(GetAsset(s, 1, kMoney)) << c.what;
    }
}

// Through the order store: a change moves the reserve by the difference, a
// fill and a cancel and a removal release it.
TEST_F(OrderPositions, ThroughTheLifeOfAnOrder) {
    SetOrder(s, MakeOrder({.id = 1, .status = 8, .balance = 10, .orderNo = 5}), nullptr, 0, "", false);
    EXPECT_EQ(Pieces()[kFigBuyReserve], 100);
    EXPECT_EQ(Money()[kFigMoneyOut], 10000);
    // The same id makes this a new version: the old 100 pieces come off and 70 go on. Without the
    // first step the reserve would read 170.
    SetOrder(s, MakeOrder({.id = 1, .status = 8, .balance = 7, .orderNo = 5}), nullptr, 0, "", false);  // moved
    EXPECT_EQ(Pieces()[kFigBuyReserve], 70);
    EXPECT_EQ(Money()[kFigMoneyOut], 7000);
    // The old version must come off at its own price: 7000 - 7000 + 70 * 120 = 8400.
    SetOrder(s, MakeOrder({.id = 1, .price = 120, .status = 8, .balance = 7, .orderNo = 5}), nullptr, 0, "",
             false);  // repriced
    EXPECT_EQ(Money()[kFigMoneyOut], 8400);
    // The balance is still 7, so it is the status that releases the reserve.
    SetOrder(s, MakeOrder({.id = 1, .price = 120, .status = 9, .balance = 7, .orderNo = 5}), nullptr, 0, "",
             false);  // cancelled
    EXPECT_EQ(Pieces(), CAssetFigures{});
    EXPECT_FALSE(GetAsset(s, 1, kMoney));

    SetOrder(s, MakeOrder({.id = 2, .status = 8, .balance = 4, .orderNo = 6, .side = 'S'}), nullptr, 0, "", false);
    EXPECT_EQ(Pieces()[kFigSellReserve], 40);
    // The order is still active here, so the removal itself has to release its 40 pieces and the
    // money.
    DeleteOrder(s, 2);
    EXPECT_EQ(Pieces(), CAssetFigures{});
    EXPECT_FALSE(GetAsset(s, 1, kMoney));
}

TEST_F(OrderPositions, OrdersThatHoldNothing) {
    CBoard flagged;
    flagged.id = 2;
    flagged.flag = 8;
    s.lists.PutBoard(flagged);
    // With client 9 as aggregate, the count of 0 below also shows that nothing reached the
    // aggregate.
    PutClientBelongs(s, 1, 9, true);
    CTradeOrder settled = MakeOrder({.id = 1, .status = 8, .balance = 3});
    SetFixedChars(settled.body.settleCode, "S1");
    CTradeOrder onFlaggedBoard = MakeOrder({.id = 2, .status = 8, .balance = 3, .board = 2});
    CTradeOrder noClient = MakeOrder({.id = 3, .client = -1, .status = 8, .balance = 3});
    for (const CTradeOrder* order : {&settled, &onFlaggedBoard, &noClient}) {
        EXPECT_FALSE(PutOrderPositions(s, order, nullptr));
        EXPECT_EQ(s.assets.Count(), 0u);
    }
}

TEST_F(OrderPositions, AggregatesHoldTheReserveToo) {
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    // The order names client 1 only; client 9 gets the same 2 * 10 = 20 pieces and 20 * 100 =
    // 2000, and loses them with the order.
    const CTradeOrder order = MakeOrder({.id = 1, .status = 8, .balance = 2, .orderNo = 5});
    PutOrderPositions(s, &order, nullptr);
    EXPECT_EQ(Pieces(9)[kFigBuyReserve], 20);
    EXPECT_EQ(Money(9)[kFigMoneyOut], 2000);
    PutOrderPositions(s, nullptr, &order);
    EXPECT_EQ(Pieces(9), CAssetFigures{});
    EXPECT_FALSE(GetAsset(s, 9, kMoney));
}

// A swap on a spread whose leg price cannot be had: the order's money is the
// same when it is added and when it is taken off.
TEST_F(OrderPositions, SwapReserveCancelsWhenTheLegPriceIsMissing) {
    CSecurityData swap = InRoubles(Record(kSwap, 1, "SWAP"));
    swap.m_bySecType = kKindSwap;
    ASSERT_TRUE(PutSecurity(s, swap));
    ASSERT_TRUE(PutSecurity(s, InRoubles(Record(kLeg2, 1, "LEG2"))));
    s.doubleLegs.PutDoubleleg(kSwap, kBoard, kLeg1, kBoard, kLeg2, kBoard);
    CTradeOrder order = MakeOrder({.id = 1, .status = 8, .balance = 3, .orderNo = 5});
    order.body.secId = kSwap;
    ASSERT_TRUE(PutOrderPositions(s, &order, nullptr));
    EXPECT_EQ(Pieces(1, kLeg1)[kFigSellReserve], 30);  // the first leg on the other side
    EXPECT_EQ(Pieces(1, kLeg2)[kFigBuyReserve], 30);
    EXPECT_EQ(Money()[kFigMoneyOut], 3000);  // 30 pieces at a leg price of 1.0, in hundredths
    // A sum other than the 3000 added would leave a remainder in the money position, and the check
    // below would find it.
    ASSERT_TRUE(PutOrderPositions(s, nullptr, &order));
    EXPECT_FALSE(GetAsset(s, 1, kMoney));
    EXPECT_EQ(Pieces(1, kLeg1), CAssetFigures{});
    EXPECT_EQ(Pieces(1, kLeg2), CAssetFigures{});
}

TEST_F(OrderPositions, OrdersOfAnUnknownSecurityWaitForIt) {
    CTradeOrder first = MakeOrder({.id = 1, .status = 8, .balance = 2});
    first.body.secId = kLate;
    CTradeOrder second = first;
    second.balance = 5;
    EXPECT_FALSE(PutOrderPositions(s, &first, nullptr));
    // Both calls wait, since the security is not known: this one has to add 5 lots and take off
    // the 2 of the first.
    EXPECT_FALSE(PutOrderPositions(s, &second, &first));
    EXPECT_EQ(s.assets.PendingCount(), 2u);
    ASSERT_TRUE(PutSecurity(s, InRoubles(Record(kLate, 1, "LATE"))));
    EXPECT_EQ(ReplayPendingPositions(s), 0u);
    // The replay gives 20 - 20 + 50 = 50; 70 would mean that the first version had not been taken
    // off.
    EXPECT_EQ(Pieces(1, kLate)[kFigBuyReserve], 50);

    // A version taken off already is not taken off again when its successor waits.
    CTradeOrder moved = MakeOrder({.id = 3, .status = 8, .balance = 4});
    CTradeOrder elsewhere = moved;
    elsewhere.body.secId = kLate + 1;
    PutOrderPositions(s, &moved, nullptr);
    // True because the old version can come off at once, while the new one waits for its security.
    EXPECT_TRUE(PutOrderPositions(s, &elsewhere, &moved));
    EXPECT_EQ(Pieces()[kFigBuyReserve], 0);
    ASSERT_TRUE(PutSecurity(s, InRoubles(Record(kLate + 1, 1, "LATE2"))));
    ReplayPendingPositions(s);
    // Taking the old version off twice would show as -40 here.
    EXPECT_EQ(Pieces()[kFigBuyReserve], 0);
    EXPECT_EQ(Pieces(1, kLate + 1)[kFigBuyReserve], 40);
}

TEST_F(OrderPositions, MultilegOrderReservesItsLegsOncePerAggregate) {
    ASSERT_TRUE(PutSecurity(s, InRoubles(Record(kLeg2, 1, "LEG2"))));
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    CMultilegOrder order;
    order.transactionId = 11;
    order.secId = kSec;
    order.client = 1;
    order.buySell = 'B';
    order.price = 3;
    order.balance = 2;
    order.status = 8;
    order.legs[0] = {kSec, 'B', 1, 0};
    order.legs[1] = {kLeg2, 'S', 2, 0};
    SetMultilegOrder(s, order);
    // The pieces are balance * lot * leg quantity, so 20 and 40. The money is price * balance, 3 *
    // 2 = 6, with no lot in it. The aggregate shows the same figures as the client, so each leg
    // reached it once.
    for (const uint32_t client : {1u, 9u}) {
        EXPECT_EQ(Pieces(client, kSec)[kFigBuyReserve], 2 * 10 * 1) << client;
        EXPECT_EQ(Pieces(client, kLeg2)[kFigSellReserve], 2 * 10 * 2) << client;
        EXPECT_EQ(Money(client)[kFigMoneyOut], 6) << client;
    }
    order.status = 7;  // matched
    SetMultilegOrder(s, order);
    for (const uint32_t client : {1u, 9u}) {
        EXPECT_EQ(Pieces(client, kSec), CAssetFigures{}) << client;
        EXPECT_EQ(Pieces(client, kLeg2), CAssetFigures{}) << client;
        EXPECT_FALSE(GetAsset(s, client, kMoney)) << client;
    }
}

}  // namespace
}  // namespace qxa::test

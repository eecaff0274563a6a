// What the positions hand to the margin table of a multi-currency client: the
// order reserves of market-14 orders through their life, multileg orders and
// trades, own trades on every market, the server's money and security
// figures, and the record's removal with its client.
#include <gtest/gtest.h>

#include "OrderFixture.h"
#include "cache/margin/MarginFeeds.h"
#include "cache/margin/MarginTotals.h"
#include "cache/ops/MultilegOps.h"
#include "cache/ops/PositionOps.h"
#include "cache/ops/TradeOps.h"

namespace qxa::test {
namespace {

constexpr uint16_t kStock = 50;   // market 14
constexpr uint16_t kLeg = 51;     // market 14
constexpr uint16_t kCombo = 52;   // market 14, the multileg combination
constexpr uint16_t kOther = 53;   // market 1, lot 10
constexpr uint16_t kFine = 54;    // market 14, a board of 4 decimals
constexpr uint16_t kCoarse = 55;  // market 14, a board of 0 decimals
constexpr uint32_t kMct = 1;
constexpr uint32_t kSpot = 2;
constexpr uint32_t kAggregate = 9;

CSecurityData Market14(uint16_t secid, const char* code, uint8_t decimals = 2) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = 14;
    s.m_status = 0x0F;
    s.m_currency = 0;
    SetFixedChars(s.m_code, code);
    CPit pit = BoardPit(1, true, decimals);
    pit.currency = 0;
    s.PlacePit(pit);
    return s;
}

CClient Client(uint32_t id, uint8_t kind, uint8_t category = 0) {
    CClient c = OrderClient(id, "C", 0);
    c.m_kind = kind;
    c.m_moneyId = 1;
    c.m_category = category;
    return c;
}

CTradeOrder Order(uint32_t id, char side, uint8_t status, int64_t balance, uint32_t client = kMct,
                  uint16_t sec = kStock) {
    CTradeOrder o = MakeOrder(
        {.id = id, .client = int32_t(client), .status = status, .balance = balance, .orderNo = 5, .side = side});
    o.body.secId = sec;
    return o;
}

CTradeTrade Trade(int64_t number, char side, int64_t lots, int32_t price, uint16_t sec = kStock,
                  uint32_t client = kMct) {
    CTradeTrade t;
    t.tradeNo = number;
    t.secId = sec;
    t.boardId = 1;
    t.client = client;
    t.side = side;
    t.quantity = lots;
    t.price = price;
    return t;
}

CMultilegLegs Legs(std::initializer_list<CMultilegLeg> legs) {
    CMultilegLegs out{};
    std::size_t n = 0;
    for (const CMultilegLeg& leg : legs) out[n++] = leg;
    return out;
}

class MarginFeeds : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        for (const auto& [id, code] : {std::pair{kStock, "AAPL"}, {kLeg, "MSFT"}, {kCombo, "SPREAD"}}) {
            ASSERT_TRUE(PutSecurity(s, Market14(id, code)));
        }
        ASSERT_TRUE(PutSecurity(s, Market14(kFine, "FINE", 4)));
        ASSERT_TRUE(PutSecurity(s, Market14(kCoarse, "COARSE", 0)));
        ASSERT_TRUE(PutSecurity(s, Record(kOther, 1, "SBER")));
        PutClient(s, Client(kMct, kClientKindMct));
        PutClient(s, Client(kSpot, 0));
    }
    const CMarginPosition* Position(uint16_t sec = kStock, uint32_t client = kMct) const {
        const CMarginRecord* record = s.margins.Find(client);
        if (!record) return nullptr;
        auto it = record->positions.find(sec);
        return it == record->positions.end() ? nullptr : &it->second;
    }
    int64_t BuyOrders(uint16_t sec = kStock) const { return Position(sec) ? Position(sec)->buyOrderQuantity : 0; }
    int64_t SellOrders(uint16_t sec = kStock) const { return Position(sec) ? Position(sec)->sellOrderQuantity : 0; }
    CacheStores s;
};

TEST_F(MarginFeeds, AnOrderPlacedMovedCancelledAndRemoved) {
    SetOrder(s, Order(1, 'B', 8, 10), nullptr, 0, "", false);
    EXPECT_EQ(BuyOrders(), 10);                               // market 14: lot 1 whatever the board's
    SetOrder(s, Order(1, 'B', 8, 7), nullptr, 0, "", false);  // moved
    EXPECT_EQ(BuyOrders(), 7);
    SetOrder(s, Order(1, 'B', 9, 7), nullptr, 0, "", false);  // cancelled
    EXPECT_EQ(Position(), nullptr);                           // empty, so erased
    ASSERT_NE(s.margins.Find(kMct), nullptr);

    SetOrder(s, Order(2, 'S', 8, 4), nullptr, 0, "", false);
    EXPECT_EQ(SellOrders(), 4);
    CTradeOrder conditional = Order(3, 'S', 1, 3);
    conditional.body.condition = 2;  // watching, counted with the conditional orders
    SetOrder(s, conditional, nullptr, 0, "", false);
    EXPECT_EQ(SellOrders(), 7);
    DeleteOrder(s, 2);
    DeleteOrder(s, 3);
    EXPECT_EQ(Position(), nullptr);
}

TEST_F(MarginFeeds, OrdersThatReserveNothing) {
    struct Case {
        const char* what;
        CTradeOrder order;
    } cases[] = {
        {"off market 14", Order(1, 'B', 8, 10, kMct, kOther)},
        {"not active", Order(1, 'B', 9, 10)},
        {"a client of another kind", Order(1, 'B', 8, 10, kSpot)},
        {"a client the cache does not hold", Order(1, 'B', 8, 10, 77)},
    };
    for (const Case& c : cases) {
        s.margins.Clear();
        EXPECT_FALSE(PutMarginOrder(s, &c.order, nullptr)) << c.what;
        const CMarginRecord* record = s.margins.Find(kMct);
        EXPECT_TRUE(!record || record->positions.empty()) << c.what;
        EXPECT_EQ(s.margins.Find(kSpot), nullptr) << c.what;
    }
}

TEST_F(MarginFeeds, TakingOffMoreThanIsReservedLeavesZero) {
    const CTradeOrder small = Order(1, 'B', 8, 3);
    const CTradeOrder large = Order(2, 'B', 8, 10);
    const CTradeOrder sell = Order(3, 'S', 8, 1);
    ASSERT_TRUE(PutMarginOrder(s, &small, nullptr));
    ASSERT_TRUE(PutMarginOrder(s, &sell, nullptr));
    ASSERT_TRUE(PutMarginOrder(s, nullptr, &large));
    EXPECT_EQ(BuyOrders(), 0);
    EXPECT_EQ(SellOrders(), 1);
}

TEST_F(MarginFeeds, OwnTradesOnEveryMarket) {
    CTradeTrade buy = Trade(1, 'B', 5, 15000);
    buy.commission = 70;
    ASSERT_TRUE(PutTrade(s, buy, "user"));
    ASSERT_TRUE(PutTrade(s, Trade(2, 'S', 2, 15500), "user"));
    const CMarginPosition* p = Position();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->boughtQuantity, 5);
    EXPECT_EQ(p->soldQuantity, 2);
    EXPECT_EQ(p->quantity, 3);
    EXPECT_EQ(p->tradedQuantity, 3);
    EXPECT_EQ(p->boughtAmount, 75000);
    EXPECT_EQ(p->soldAmount, 31000);
    EXPECT_DOUBLE_EQ(p->costRate, 1.0);  // the security's currency is the client's
    EXPECT_DOUBLE_EQ(p->tradeMoney, -75000 + 31000);
    EXPECT_DOUBLE_EQ(p->soldValue, 31000);  // point cost 1
    EXPECT_EQ(p->commission, 70);

    // Off market 14 the lot counts: 3 lots of 10.
    ASSERT_TRUE(PutTrade(s, Trade(3, 'B', 3, 100, kOther), "user"));
    ASSERT_NE(Position(kOther), nullptr);
    EXPECT_EQ(Position(kOther)->boughtQuantity, 30);
    // A spot client's trades reach no margin record.
    ASSERT_TRUE(PutTrade(s, Trade(4, 'B', 3, 100, kStock, kSpot), "user"));
    EXPECT_EQ(s.margins.Find(kSpot), nullptr);
}

// Money of a trade made before the rate arrived is neither taken 1:1 nor lost:
// it waits and is converted at the rate the valuation finds.
TEST_F(MarginFeeds, ATradeBeforeItsRateWaitsForIt) {
    CSecurityData euro = Market14(56, "SAP");
    euro.m_currency = 2;  // no rate to the client's money yet
    euro.m_rateValue = 90;
    ASSERT_TRUE(PutSecurity(s, euro));
    ASSERT_TRUE(PutTrade(s, Trade(1, 'S', 4, 100, 56), "user"));
    ASSERT_NE(Position(56), nullptr);
    EXPECT_EQ(Position(56)->soldQuantity, 4);
    EXPECT_DOUBLE_EQ(Position(56)->tradeMoney, 0.0);
    EXPECT_DOUBLE_EQ(Position(56)->unconvertedMoney, 400);
    const std::optional<CMarginRecord> before = GetClientMargin(s, kMct, {});
    ASSERT_TRUE(before);
    EXPECT_DOUBLE_EQ(before->positions.at(56).tradingVariation, 0.0);  // nothing valued without a rate

    s.rates2.Put(CurrencyIndex(2), CurrencyIndex(0), 2.0);
    s.rates1.Put(CurrencyIndex(2), CurrencyIndex(0), 2.0);
    const std::optional<CMarginRecord> after = GetClientMargin(s, kMct, {});
    ASSERT_TRUE(after);
    const CMarginPosition& p = after->positions.at(56);
    EXPECT_DOUBLE_EQ(p.tradeMoney, 800);
    EXPECT_DOUBLE_EQ(p.soldValue, 800);
    // (4 x 100 - 4 x 90) x 2, point cost 1.
    EXPECT_DOUBLE_EQ(p.tradingVariation, 80);
    // A later trade at a known rate adds to the converted money; the earlier one still waits in the table.
    ASSERT_TRUE(PutTrade(s, Trade(2, 'B', 1, 100, 56), "user"));
    EXPECT_DOUBLE_EQ(Position(56)->tradeMoney, -200);
    EXPECT_DOUBLE_EQ(Position(56)->unconvertedMoney, 400);
}

TEST_F(MarginFeeds, AMultilegOrderReservesEachLeg) {
    CMultilegOrder order;
    order.transactionId = 7;
    order.secId = kCombo;
    order.client = kMct;
    order.buySell = 'B';
    order.status = 8;
    order.balance = 3;
    // The third leg names no security: it and the fourth are not legs.
    order.legs = Legs({{kStock, 'B', 1, 0}, {kLeg, 'S', 2, 0}, {kNoSecurity, 'B', 5, 0}, {kOther, 'B', 5, 0}});
    ASSERT_TRUE(SetMultilegOrder(s, order));
    EXPECT_EQ(BuyOrders(kStock), 3);
    EXPECT_EQ(SellOrders(kLeg), 6);
    EXPECT_EQ(Position(kOther), nullptr);
    order.balance = 1;  // partly filled
    ASSERT_TRUE(SetMultilegOrder(s, order));
    EXPECT_EQ(BuyOrders(kStock), 1);
    EXPECT_EQ(SellOrders(kLeg), 2);
    order.status = 9;  // cancelled
    ASSERT_TRUE(SetMultilegOrder(s, order));
    EXPECT_EQ(Position(kStock), nullptr);
    EXPECT_EQ(Position(kLeg), nullptr);
}

TEST_F(MarginFeeds, MultilegTradeLegsAtTheirBoardsDecimals) {
    CMultilegTrade trade;
    trade.tradeNo = 1;
    trade.secId = kCombo;
    trade.client = kMct;
    trade.quantity = 3;
    // Leg price 1050 is 10.50: on 4 decimals 3 x 1050 x 100, on 0 decimals 3 x 1050 x 0.01 = 31.5, 32.
    trade.legs = Legs({{kFine, 'B', 1, 1050}, {kCoarse, 'S', 1, 1050}});
    PutMultilegTrade(s, trade);
    ASSERT_NE(Position(kFine), nullptr);
    EXPECT_EQ(Position(kFine)->boughtQuantity, 3);
    EXPECT_EQ(Position(kFine)->boughtAmount, 315000);
    EXPECT_DOUBLE_EQ(Position(kFine)->tradeMoney, -315000);
    ASSERT_NE(Position(kCoarse), nullptr);
    EXPECT_EQ(Position(kCoarse)->quantity, -3);
    EXPECT_EQ(Position(kCoarse)->soldAmount, 32);
    EXPECT_DOUBLE_EQ(Position(kCoarse)->tradeMoney, 32);
    EXPECT_DOUBLE_EQ(Position(kCoarse)->soldValue, 32);
    EXPECT_EQ(Position(kCoarse)->commission, 0);
}

TEST_F(MarginFeeds, TheServersMoneyAndSecurityFigures) {
    const CAssetId money = CAssetId::Money(CurrencyIndex(0));  // the client's money id 1
    CAsset values;
    CAssetFigures reg1;
    reg1[kFigOpening] = 100000;
    reg1[kFigBought] = 2000;
    reg1[kFigSold] = 500;
    values.SetFigures(kRegisterT0, reg1);
    values.commission = 30;
    const CChangeList moneyChanges = {{kRegisterT0, kChangeOpening | kChangeBought | kChangeSold},
                                      {kHeaderRegister, kChangeCommission}};
    ASSERT_TRUE(PutClientAsset(s, kMct, money, values, moneyChanges, true));
    const CMarginRecord* record = s.margins.Find(kMct);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->openingMoney, 100000);
    EXPECT_EQ(record->moneyBought, 2000);
    EXPECT_EQ(record->moneySold, 500);
    EXPECT_EQ(record->moneyCommission, 30);
    // Only what the list names: a later opening balance alone leaves the rest.
    reg1[kFigOpening] = 90000;
    values.SetFigures(kRegisterT0, reg1);
    ASSERT_TRUE(PutClientAsset(s, kMct, money, values, {{kRegisterT0, kChangeOpening}}, true));
    EXPECT_EQ(s.margins.Find(kMct)->openingMoney, 90000);
    EXPECT_EQ(s.margins.Find(kMct)->moneyBought, 2000);
    // Another currency's account is not the client's money.
    reg1[kFigOpening] = 5;
    values.SetFigures(kRegisterT0, reg1);
    ASSERT_TRUE(PutClientAsset(s, kMct, CAssetId::Money(CurrencyIndex(1)), values, moneyChanges, true));
    EXPECT_EQ(s.margins.Find(kMct)->openingMoney, 90000);

    CAsset security;
    CAssetFigures pieces;
    pieces[kFigOpening] = 50;
    security.SetFigures(kRegisterT0, pieces);
    security.commission = 7;
    security.register7Value = 11;
    ASSERT_TRUE(PutClientAsset(s, kMct, CAssetId::Security(kStock), security,
                               {{kRegisterT0, kChangeOpening}, {kHeaderRegister, kChangeCommission | kChangeRegister7}},
                               true));
    const CMarginPosition* p = Position();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->openingQuantity, 50);
    EXPECT_EQ(p->quantity, 50);
    EXPECT_EQ(p->commission, 7);
    EXPECT_EQ(p->register7Value, 11);
    // Back to nothing, the position goes.
    security = CAsset{};
    ASSERT_TRUE(PutClientAsset(s, kMct, CAssetId::Security(kStock), security,
                               {{kRegisterT0, kChangeOpening}, {kHeaderRegister, kChangeCommission | kChangeRegister7}},
                               true));
    EXPECT_EQ(Position(), nullptr);
    // A spot client's figures make no margin record.
    ASSERT_TRUE(PutClientAsset(s, kSpot, money, values, moneyChanges, true));
    EXPECT_EQ(s.margins.Find(kSpot), nullptr);
}

TEST_F(MarginFeeds, TheCategoryMoneyOfACategoryClient) {
    PutClient(s, Client(3, 0, 95));
    CAsset values;
    CAssetFigures reg6;
    reg6[kFigOpening] = 777;
    values.SetFigures(kRegisterR, reg6);
    ASSERT_TRUE(PutClientAsset(s, 3, CAssetId::Money(CurrencyIndex(0)), values, {{kRegisterR, kChangeOpening}}, true));
    ASSERT_NE(s.margins.Find(3), nullptr);
    EXPECT_EQ(s.margins.Find(3)->categoryMoney, 777);
}

TEST_F(MarginFeeds, AnAggregateOfKind4IsFedWithItsMember) {
    PutClient(s, Client(kAggregate, kClientKindMct));
    ASSERT_TRUE(PutClientBelongs(s, kMct, kAggregate, true));
    SetOrder(s, Order(1, 'B', 8, 10), nullptr, 0, "", false);
    EXPECT_EQ(BuyOrders(), 10);
    ASSERT_NE(Position(kStock, kAggregate), nullptr);
    EXPECT_EQ(Position(kStock, kAggregate)->buyOrderQuantity, 10);
}

// Readers' copies are independent of the table: however many were taken, the
// record goes with its client, and a client that returns under the id starts
// afresh.
TEST_F(MarginFeeds, TheRecordGoesWithItsClient) {
    ASSERT_TRUE(PutTrade(s, Trade(1, 'B', 5, 15000), "user"));
    // Each reader gives back what it read: the record goes with its client.
    for (int reader = 0; reader < 2; ++reader) {
        ASSERT_TRUE(GetClientMargin(s, kMct, {}));
        ASSERT_TRUE(ReleaseClientMargin(s, kMct));
    }
    ASSERT_TRUE(DelClient(s, kMct));
    EXPECT_EQ(s.margins.Find(kMct), nullptr);
    PutClient(s, Client(kMct, kClientKindMct));
    EXPECT_FALSE(GetClientMargin(s, kMct, {}));

    ASSERT_TRUE(PutTrade(s, Trade(2, 'B', 5, 15000), "user"));
    ASSERT_EQ(s.margins.Size(), 1u);
    s.Clear();
    EXPECT_EQ(s.margins.Size(), 0u);
}

TEST_F(MarginFeeds, TheTablesOwnOperations) {
    CMarginTable table;
    EXPECT_EQ(table.AddClient(4), 1u);
    EXPECT_EQ(table.AddClient(4), 1u);
    EXPECT_FALSE(table.SetMoney(5, kMarginOpeningMoney, 1, 0, 0, 0, false));  // no record, none made
    EXPECT_EQ(table.Find(5), nullptr);
    EXPECT_TRUE(table.SetMoney(5, kMarginCommission, 1, 2, 3, 4, true));
    EXPECT_EQ(table.Find(5)->moneyCommission, 2);
    EXPECT_EQ(table.Find(5)->openingMoney, 0);
    EXPECT_TRUE(table.SetCategoryFigure(4, 9, false));
    EXPECT_EQ(table.Find(4)->categorySoldValue, 9);
    EXPECT_TRUE(table.SetPosition(4, kStock, kMarginOpeningQuantity | kMarginRegister7, 10, 3, 6, false));
    const CMarginPosition& p = table.Find(4)->positions.at(kStock);
    EXPECT_EQ(p.quantity, 10);
    EXPECT_EQ(p.commission, 0);  // not in the mask
    EXPECT_EQ(p.register7Value, 6);
    EXPECT_TRUE(table.RemoveClient(4));
    EXPECT_FALSE(table.RemoveClient(4));
    EXPECT_FALSE(table.GetClientRecord(CacheStores{}, 4, {}));
}

}  // namespace
}  // namespace qxa::test

namespace qxa::test {
namespace {

// Each reader counts on the record until it releases it; a removal takes one
// off and erases the record only when no reader is left.
TEST(MarginReaders, ARecordGoesOnceItsReadersReleasedIt) {
    CacheStores stores;
    CMarginTable& table = stores.margins;
    table.AddClient(4);
    const std::optional<CMarginRecord> first = table.GetClientRecord(stores, 4, {});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->readers.Get(), 1);  // the copy carries the count
    ASSERT_TRUE(table.GetClientRecord(stores, 4, {}));
    EXPECT_EQ(table.Find(4)->readers.Get(), 2);
    EXPECT_TRUE(table.RemoveClient(4));  // one reader left: kept
    ASSERT_NE(table.Find(4), nullptr);
    EXPECT_EQ(table.Find(4)->readers.Get(), 1);
    EXPECT_TRUE(table.ReleaseClientRecord(4));
    EXPECT_TRUE(table.ReleaseClientRecord(4));  // never below 0
    EXPECT_EQ(table.Find(4)->readers.Get(), 0);
    EXPECT_TRUE(table.RemoveClient(4));
    EXPECT_EQ(table.Find(4), nullptr);
    EXPECT_FALSE(table.ReleaseClientRecord(4));
}

}  // namespace
}  // namespace qxa::test

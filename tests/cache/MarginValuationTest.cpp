// The valuation of a margin position: variations and requirements of long and
// short stock, US options long and short, securities off market 14 and
// securities the cache does not hold, the coefficients from the template or
// the defaults, the option factors and scales, and the average-price result.
// Every expected figure is worked out by hand beside its case.
#include <gtest/gtest.h>

#include "Securities.h"
#include "MctClients.h"
#include "cache/margin/MarginTable.h"
#include "cache/ops/ClientOps.h"

namespace qxa::test {
namespace {

constexpr uint16_t kStock = 30;
constexpr uint16_t kCall = 31;
constexpr uint16_t kPut = 32;
constexpr uint16_t kOffMarket = 33;
constexpr uint16_t kUnknown = 39;
constexpr uint32_t kClient = 1;

// A market-14 security: point cost 1, decimals 2 on its primary board.
CSecurityData Market14(uint16_t secid, const char* code, int32_t price, int32_t close) {
    CSecurityData s = Record(secid, 14, code, "Name", {1});
    s.m_rateValue = price;
    s.m_prevClose = close;
    s.m_currency = 0;
    return s;
}

CMarginValuationInputs Inputs(double costRate, double valuationRate) {
    CMarginValuationInputs in;
    in.costRate = costRate;
    in.valuationRate = valuationRate;
    in.risk.longRate = 0.6;
    in.risk.shortRate = 0.7;
    in.risk.reserveLongRate = 0.65;
    in.risk.reserveShortRate = 0.8;
    in.underlyingPrice = 15000;
    return in;
}

CClient MarginClient() { return MctClientRecord(kClient); }

TEST(MarginValuation, LongShortAndOptionPositions) {
    // Price 15000 and close 14000 (stock), option price 500 and close 450,
    // underlying 15000, strike 16000; cost rate 2, valuation rate 3; long 0.6
    // (option low factor 0.12, high 0.24), short 0.7, reserve 0.65 and 0.8.
    const CSecurityData stock = Market14(kStock, "AAPL", 15000, 14000);
    CSecurityData call = Market14(kCall, "AAPL  261218C00160000", 500, 450);
    call.m_strike = 16000;
    CSecurityData put = Market14(kPut, "AAPL  261218P00160000", 500, 450);
    put.m_strike = 16000;
    const CSecurityData offMarket = Record(kOffMarket, 1, "SBER", "Name", {1});
    struct Case {
        const char* what;
        const CSecurityData* security;
        int64_t opening;
        int64_t sold;  // at 15500 today
        int64_t buyOrders, sellOrders;
        bool result;
        double openingVariation, tradingVariation, requirement, withOrders, reserve;
    } cases[] = {
        // Opening cost -(100 x 14000) x 2 = -2800000; variation -2800000 + 100 x 15000 x 2.
        // Base 15000 x 1 x 3 = 45000: 100 x 0.6, with orders max(150 x 0.6, 200 x 0.7) = 140.
        {"long stock", &stock, 100, 0, 50, 300, true, 200000, 0, 2700000, 6300000, 2925000},
        // Trade money 40 x 15500 x 2 = 1240000, less 40 x 15000 x 2: 40000; 40 x 0.7 x base.
        {"short stock", &stock, 0, 40, 0, 0, true, 0, 40000, 1260000, 1260000, 1440000},
        // r = max(0.12 x 15000, 0.24 x 15000 - (16000 - 15000)) = 2600; (500 + 2600) x 2 = 6200,
        // factor 1 x 3. With one sell order |-2 - 1| beats |-2 + 0|: (500 + 2600) x 3 x 3.
        // Opening cost -(-2 x 450) x 2 = 1800, less 2 x 500 x 2: -200. Reserve 2 x 0.8 x 1500.
        {"short US call", &call, -2, 0, 0, 1, true, -200, 0, 18600, 27900, 2400},
        // r = max(0.14 x 16000 = 2240, 0.24 x 15000 - 0 = 3600): the low factor of B = 0.7,
        // the high factor of A; (500 + 3600) x 2 x 3.
        {"short US put", &put, -2, 0, 0, 0, true, -200, 0, 24600, 24600, 2400},
        // Value x quantity, no coefficient: 500 x 3 x 3; opening -(3 x 450) x 2 + 3 x 500 x 2.
        {"long US put", &put, 3, 0, 0, 0, true, 300, 0, 4500, 4500, 2925},
        // No market-14 board: point cost 0, every figure 0.
        {"off market 14", &offMarket, 100, 0, 10, 10, false, 0, 0, 0, 0, 0},
    };
    const CClient client = MarginClient();
    for (const Case& c : cases) {
        CMarginPosition p;
        p.SetFigures(kMarginOpeningQuantity, c.opening, 0, 0);
        p.costRate = 2.0;
        if (c.sold != 0) p.ApplyTrade(false, c.sold, 15500, 1.0, 0);
        p.AddOrderPieces('B', c.buyOrders);
        p.AddOrderPieces('S', c.sellOrders);
        EXPECT_EQ(CMarginTable::CalcPosition(p, c.security, &client, Inputs(2.0, 3.0)), c.result) << c.what;
        EXPECT_DOUBLE_EQ(p.openingVariation, c.openingVariation) << c.what;
        EXPECT_DOUBLE_EQ(p.tradingVariation, c.tradingVariation) << c.what;
        EXPECT_DOUBLE_EQ(p.requirement, c.requirement) << c.what;
        EXPECT_DOUBLE_EQ(p.requirementWithOrders, c.withOrders) << c.what;
        EXPECT_DOUBLE_EQ(p.reserveRequirement, c.reserve) << c.what;
    }
}

TEST(MarginValuation, OptionUnderlyingComesWithTheInputs) {
    CSecurityData call = Market14(kCall, "AAPL  261218C00160000", 500, 450);
    call.m_strike = 16000;
    const CClient client = MarginClient();
    CMarginPosition p;
    p.SetFigures(kMarginOpeningQuantity, -2, 0, 0);
    CMarginValuationInputs in = Inputs(2.0, 3.0);
    in.underlyingPrice = 15000;
    // With U = 15000 as in the table; U = 0 charges nothing beyond the value: (500 + 0) x 2 x 3.
    ASSERT_TRUE(CMarginTable::CalcPosition(p, &call, &client, in));
    EXPECT_DOUBLE_EQ(p.requirement, 6200 * 3);
    in.underlyingPrice = 0;
    ASSERT_TRUE(CMarginTable::CalcPosition(p, &call, &client, in));
    EXPECT_DOUBLE_EQ(p.requirement, 500 * 2 * 3);
}

TEST(MarginValuation, ACostRateOfZeroIsNoResultButTheFiguresStand) {
    const CSecurityData stock = Market14(kStock, "AAPL", 15000, 14000);
    const CClient client = MarginClient();
    CMarginPosition p;
    p.SetFigures(kMarginOpeningQuantity, 100, 0, 0);
    EXPECT_FALSE(CMarginTable::CalcPosition(p, &stock, &client, Inputs(0.0, 3.0)));
    EXPECT_DOUBLE_EQ(p.requirement, 100 * 0.6 * 45000);
    EXPECT_DOUBLE_EQ(p.openingVariation, 0.0);
}

TEST(MarginValuation, WithoutASecurityEveryValuedFigureIsZero) {
    CMarginPosition p;
    p.requirement = p.requirementWithOrders = p.reserveRequirement = 5;
    p.openingVariation = p.tradingVariation = 5;
    p.risk.longRate = 1;
    const CClient client = MarginClient();
    EXPECT_FALSE(CMarginTable::CalcPosition(p, nullptr, &client, Inputs(1.0, 1.0)));
    CMarginPosition zero;
    zero.ClearValuation();
    EXPECT_EQ(p, zero);
}

TEST(MarginValuation, LowAndHighFactors) {
    struct Case {
        double coefficient, low, high;
    } cases[] = {{0.5, 0.1, 0.2}, {0.6, 0.12, 0.24}, {0.0, 0.1, 0.2}, {1.0, 0.2, 0.4}};
    for (const Case& c : cases) {
        CMarginPosition p;
        p.risk.longRate = c.coefficient;
        p.risk.shortRate = c.coefficient;
        for (const MarginSide side : {MarginSide::Long, MarginSide::Short}) {
            EXPECT_DOUBLE_EQ(p.LowFactor(side), c.low) << c.coefficient;
            EXPECT_DOUBLE_EQ(p.HighFactor(side), c.high) << c.coefficient;
        }
    }
}

TEST(MarginValuation, OptionScaleFollowsTheBoardsDecimals) {
    // A long option of 2 pieces at price mantissa 500: in hundredths 500 x 10^(2 - d) each.
    const CSecurityData call = Market14(kCall, "AAPL  261218C00160000", 500, 450);
    struct Case {
        uint8_t decimals;
        double requirement;
    } cases[] = {{0, 100000}, {1, 10000}, {2, 1000}, {4, 10}};
    for (const Case& c : cases) {
        CMarginPosition p;
        p.decimals = c.decimals;
        p.price = 500;
        EXPECT_DOUBLE_EQ(p.OptionRequirement(2, call, 0), c.requirement) << int(c.decimals);
    }
}

TEST(MarginValuation, AveragePriceResult) {
    struct Case {
        const char* what;
        double average;
        uint8_t fixed;
        int64_t result;
    } cases[] = {
        // (15000 - 140.00 x 10^2) x point cost 1 x rate 3 x 100 pieces.
        {"average 140.00", 140.0, 0, 300000},
        {"no average price", 0.0, 0, 0},
        {"fixed price", 140.0, 1, 0},
    };
    for (const Case& c : cases) {
        CMarginPosition p;
        p.price = 15000;
        p.decimals = 2;
        p.pointCost = 1.0;
        p.quantity = 100;
        p.SetAveragePrice(c.average, c.fixed, 0.0);
        EXPECT_EQ(p.AveragePriceResult(3.0), c.result) << c.what;
    }
    CMarginPosition p;
    p.SetAveragePrice(1.0, 1, 2.0);
    p.SetAveragePrice(3.0, 2, 4.0);  // flag 2 keeps the earlier flag
    EXPECT_EQ(p.priceFixed, 1);
    EXPECT_DOUBLE_EQ(p.averagePrice, 3.0);
    EXPECT_DOUBLE_EQ(p.openingPrice, 4.0);
}

// Through the cache: the rates of the two tables, the client's template or the
// defaults, and securities the cache does not hold.
class MarginRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        CSecurityData stock = Market14(kStock, "AAPL", 15000, 14000);
        stock.m_currency = 1;  // USD; the client's money is index 0
        stock.m_baseCoefficient = 5000;
        ASSERT_TRUE(PutSecurity(s, stock));
        CSecurityData call = Market14(kCall, "AAPL  261218C00160000", 500, 450);
        call.m_strike = 16000;
        ASSERT_TRUE(PutSecurity(s, call));
        PutClient(s, MarginClient());
        s.rates2.Put(CurrencyIndex(1), CurrencyIndex(0), 2.0);
        s.rates1.Put(CurrencyIndex(1), CurrencyIndex(0), 3.0);
    }
    CMarginPosition Long100() const {
        CMarginPosition p;
        p.SetFigures(kMarginOpeningQuantity, 100, 0, 0);
        return p;
    }
    CacheStores s;
};

TEST_F(MarginRefresh, DefaultsWithoutATemplate) {
    // Base coefficient 5000 x margin percent 100 x 1e-6 = 0.5 for all four.
    CMarginPosition p = Long100();
    EXPECT_TRUE(CMarginTable::RefreshPosition(p, s, kClient, kStock, {}));
    EXPECT_DOUBLE_EQ(p.costRate, 2.0);
    EXPECT_EQ(p.risk.longRate, 0.5);
    EXPECT_EQ(p.risk.reserveShortRate, 0.5);
    EXPECT_EQ(p.risk.derivatives, 1);
    EXPECT_EQ(p.risk.tradeable, 1);
    // 100 x 0.5 x 15000 x 1 x 3; opening (-(100 x 14000) + 100 x 15000) x 2.
    EXPECT_DOUBLE_EQ(p.requirement, 2250000);
    EXPECT_DOUBLE_EQ(p.openingVariation, 200000);
}

TEST_F(MarginRefresh, TheTemplatesCoefficientsAndFlags) {
    uint8_t seenTemplate = 255;
    const MarginRiskFn risk = [&](uint8_t templateId, const CSecurityData& security, const CClient& client) {
        seenTemplate = templateId;
        EXPECT_EQ(security.m_wSymbol, kStock);
        EXPECT_EQ(client.m_id, kClient);
        CInstrumentMarginRisk r;
        r.longRate = 0.25;  // the others from the defaults
        r.flags = 0x10;     // tradeable given as no
        return r;
    };
    CMarginPosition p = Long100();
    EXPECT_TRUE(CMarginTable::RefreshPosition(p, s, kClient, kStock, risk));
    EXPECT_EQ(seenTemplate, 0);
    EXPECT_EQ(p.risk.longRate, 0.25);
    EXPECT_EQ(p.risk.shortRate, 0.5);
    EXPECT_EQ(p.risk.tradeable, 0);
    EXPECT_DOUBLE_EQ(p.requirement, 100 * 0.25 * 45000);
}

TEST_F(MarginRefresh, TheUnderlyingFromTheMarketData) {
    // Column id 35 is the ninth column of the lists.
    s.securities.Get(kCall)->BoardData(1).m_values[8] = 15000;
    CMarginPosition p;
    p.SetFigures(kMarginOpeningQuantity, -2, 0, 0);
    // Same currency: both rates 1. Coefficient 1.0: LowFactor 0.2, HighFactor 0.4;
    // r = max(0.2 x 15000, 0.4 x 15000 - 1000) = 5000; (500 + 5000) x 2.
    EXPECT_TRUE(CMarginTable::RefreshPosition(p, s, kClient, kCall, {}));
    EXPECT_DOUBLE_EQ(p.requirement, 11000);
}

TEST_F(MarginRefresh, ARateNeverReceivedValuesNothing) {
    CSecurityData euro = Market14(34, "SAP", 15000, 14000);
    euro.m_currency = 2;  // no rate to the client's money in either table
    ASSERT_TRUE(PutSecurity(s, euro));
    CMarginPosition p = Long100();
    EXPECT_FALSE(CMarginTable::RefreshPosition(p, s, kClient, 34, {}));
    EXPECT_DOUBLE_EQ(p.requirement, 0.0);
    EXPECT_DOUBLE_EQ(p.openingVariation, 0.0);
}

TEST_F(MarginRefresh, AnUnknownSecurityOrClient) {
    CMarginPosition p = Long100();
    p.requirement = 7;
    EXPECT_FALSE(CMarginTable::RefreshPosition(p, s, kClient, kUnknown, {}));
    EXPECT_DOUBLE_EQ(p.requirement, 0.0);
    // A client the cache does not hold has no money: no rate, no result.
    p = Long100();
    EXPECT_FALSE(CMarginTable::RefreshPosition(p, s, 77, kStock, {}));
    EXPECT_DOUBLE_EQ(p.requirement, 0.0);
}

}  // namespace
}  // namespace qxa::test

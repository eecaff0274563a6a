// A summary entry's parameters from its security, its weighted values with and
// without orders, and the largest quantities it may still buy and sell.
#include <gtest/gtest.h>

#include <array>

#include "cache/stores/CacheStores.h"
#include "common/CurrencyDict.h"
#include "model/FixedChars.h"
#include "risk/PortfolioFixtures.h"
#include "risk/PortfolioSummary.h"

using namespace qxa;
using namespace portfoliotest;

namespace {

CAssetFigures Register8(int64_t balance, int64_t buy, int64_t sell) {
    CAssetFigures f;
    f[kFigBalance] = balance;
    f[kFigBuyReserve] = buy;
    f[kFigSellReserve] = sell;
    return f;
}

// P 1000 in steps of 0.1 and no accrued interest: V = V1 = 100 a piece.
CPortfolioSummaryEntry Priced(int64_t q, int64_t b, int64_t s, double d, double u) {
    CPortfolioSummaryEntry e;
    e.registers[kSummaryRegister] = Register8(q, b, s);
    e.curPrice = 1000;
    e.prevPrice = 1000;
    e.pointCost = 0.1;
    e.decimals = 1;
    e.longFactor = d;
    e.shortFactor = u;
    return e;
}

}  // namespace

// The weighted value (W) and the weighted value with orders (WO) by hand, with
// V1 = 100.
TEST(SummaryEntryWeights, WeightedValuesWithAndWithoutOrders) {
    struct Case {
        const char* name;
        int64_t q, b, s;
        double d, u;
        int64_t weighted, withOrders;
    };
    const Case cases[] = {
        // Flat: only the orders weigh, the worse side: -max(b (1 - d), s (u - 1)) V1.
        {"flat, a pending buy", 0, 10, 0, 0.8, 1.2, 0, -200},  // -10 x 0.2 x 100
        {"flat, a pending sell", 0, 0, 5, 0.8, 1.2, 0, -100},  // -5 x 0.2 x 100
        {"flat, both", 0, 10, 20, 0.8, 1.2, 0, -400},          // -max(2, 4) x 100
        // Long: W = q d V1; the sells count beyond what closes the long.
        {"long, no orders", 10, 0, 0, 0.8, 1.2, 800, 800},  // 10 x 0.8 x 100
        {"long, a buy", 10, 5, 0, 0.8, 1.2, 800, 700},      // (8 - 5 x 0.2) x 100
        // x = (30 - 10 x 0.4 / 0.2) x 0.2 = 2: (8 - 2) x 100.
        {"long, sells beyond it", 10, 0, 30, 0.8, 1.2, 800, 600},
        {"long, sells within it", 10, 0, 15, 0.8, 1.2, 800, 800},  // x = (15 - 20) x 0.2 < 0
        // u = 1: a short weighs its value, no sell can add.
        {"long, u 1", 10, 5, 5, 1.0, 1.0, 1000, 1000},
        // Short: W = q u V1; the buys count beyond what closes the short.
        {"short, no orders", -10, 0, 0, 0.8, 1.2, -1200, -1200},  // -10 x 1.2 x 100
        {"short, a sell", -10, 0, 5, 0.8, 1.2, -1200, -1300},     // (-12 - 5 x 0.2) x 100
        // x = (30 - 10 x 0.4 / 0.2) x 0.2 = 2: (-12 - 2) x 100.
        {"short, buys beyond it", -10, 30, 0, 0.8, 1.2, -1200, -1400},
        // d = 1 leaves no share to divide by (1 - d): x stays 0.
        {"short, d 1", -10, 30, 0, 1.0, 1.2, -1200, -1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPortfolioSummaryEntry e = Priced(c.q, c.b, c.s, c.d, c.u);
        e.Calculate();
        EXPECT_EQ(e.figures[kSumWeighted], c.weighted);
        EXPECT_EQ(e.figures[kSumWeightedWithOrders], c.withOrders);
        if (c.b == 0 && c.s == 0) {
            EXPECT_EQ(e.figures[kSumWeighted], e.figures[kSumWeightedWithOrders]);
        }
    }
    // A currency pair's orders do not weigh.
    CPortfolioSummaryEntry pair = Priced(0, 10, 0, 0.8, 1.2);
    pair.currencyPair = 1;
    pair.Calculate();
    EXPECT_EQ(pair.figures[kSumWeightedWithOrders], 0);
}

CSecurityData PricedSecurity() {
    CSecurityData s = Security(10, 1, 1000, 900, 1, 0.1);
    s.m_basePercents[0] = 80;
    s.m_baseCoefficient = 5000;
    s.MutablePits()[0].accruedInt = 5;
    return s;
}

TEST(SummaryEntryInit, FromTheSecurityTheClientAndTheTemplate) {
    CClient client = Client(1, 1);
    client.m_marginPercent = 150;
    const CRiskCoefficients c = Coefficients({0.5, 0.6, 0.7, 0.8, 0.3, 0.4, 0.35, 0.45, 0.9});
    // Tradeable, marketable and longable given yes; shortable given no
    // (value bit without its given bit 0x40).
    const uint8_t flags = 0x0F | 0x10 | 0x20 | 0x80;

    CPortfolioSummaryEntry e;
    EXPECT_TRUE(e.InitFromSecurity(PricedSecurity(), client, flags, &c));
    EXPECT_EQ(e.curPrice, 1000u);
    EXPECT_EQ(e.prevPrice, 900u);
    EXPECT_DOUBLE_EQ(e.longFactor, 0.9);  // the template's W
    EXPECT_DOUBLE_EQ(e.shortFactor, 1.0);
    EXPECT_DOUBLE_EQ(e.pointCost, 0.1);
    EXPECT_EQ(e.decimals, 2);
    EXPECT_DOUBLE_EQ(e.ratio, 0.5);  // 5000 x 0.0001
    EXPECT_EQ(e.accrued, 5u);
    EXPECT_EQ(e.clientValue, 150);
    EXPECT_DOUBLE_EQ(e.coefLong, 0.5);
    EXPECT_DOUBLE_EQ(e.coefShort, 0.6);
    EXPECT_DOUBLE_EQ(e.coefRLong, 0.3);
    EXPECT_DOUBLE_EQ(e.coefRShort, 0.4);
    EXPECT_EQ(e.tradeable, 1);
    EXPECT_EQ(e.marketable, 1);
    EXPECT_EQ(e.shortable, 0);
    EXPECT_EQ(e.longable, 1);
    EXPECT_EQ(e.currencyPair, 0);
    EXPECT_EQ(e.swap, 0);

    // Without coefficients: the security's weight percent, coefficients 0;
    // without W in the coefficients likewise.
    CPortfolioSummaryEntry bare;
    bare.InitFromSecurity(PricedSecurity(), client, 0, nullptr);
    EXPECT_DOUBLE_EQ(bare.longFactor, 0.8);
    EXPECT_DOUBLE_EQ(bare.coefLong, 0.0);
    EXPECT_EQ(bare.tradeable, 0);
    CRiskCoefficients noW;
    noW.Reset(false);
    noW.SetBase(0.25);
    CPortfolioSummaryEntry withoutW;
    withoutW.InitFromSecurity(PricedSecurity(), client, 0, &noW);
    EXPECT_DOUBLE_EQ(withoutW.longFactor, 0.8);
    EXPECT_DOUBLE_EQ(withoutW.coefLong, 0.25);

    // A negative price is no price, not a wrapped one.
    CSecurityData negative = PricedSecurity();
    negative.m_rateValue = -5;
    CPortfolioSummaryEntry n;
    n.InitFromSecurity(negative, client, 0, nullptr);
    EXPECT_EQ(n.curPrice, 0u);
}

TEST(SummaryEntryInit, CurrencyPairsAndSwapsOfMarket15) {
    struct Case {
        const char* code;
        uint8_t kind;
        uint8_t pair, swap;
    };
    const Case cases[] = {{"EURUSD000TOM", 0, 1, 0}, {"EURUSDTODTOM", 0, 1, 0}, {"EURUSD000TOD", 0, 1, 0},
                          {"EURUSD000SPT", 0, 0, 0}, {"USDRUB000TOM", 0, 0, 0}, {"EURUSD000TOM", kKindSwap, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CSecurityData s = Security(20, 15, 100, 100);
        SetFixedChars(s.m_code, c.code);
        s.m_bySecType = c.kind;
        CPortfolioSummaryEntry e;
        e.InitFromSecurity(s, Client(1, 15), 0, nullptr);
        EXPECT_EQ(e.currencyPair, c.pair);
        EXPECT_EQ(e.swap, c.swap);
    }
    // A swap elsewhere is not one of these.
    CSecurityData other = Security(21, 1, 100, 100);
    other.m_bySecType = kKindSwap;
    CPortfolioSummaryEntry e;
    e.InitFromSecurity(other, Client(1, 1), 0, nullptr);
    EXPECT_EQ(e.swap, 0);
}

TEST(SummaryEntryInit, ForMoney) {
    CurrencyDictionary().LoadPredefined();
    const CacheStores stores;  // no rate of any currency: 1.0
    const CRiskCoefficients c = Coefficients({0.5, 0.6, 0, 0, 0.3, 0.4, 0, 0, 1});
    CPortfolioSummaryEntry e;
    EXPECT_TRUE(e.InitForMoney(stores, kUsd, &c));
    EXPECT_EQ(e.curPrice, 1u);
    EXPECT_EQ(e.prevPrice, 1u);
    EXPECT_EQ(e.decimals, 2);
    EXPECT_DOUBLE_EQ(e.pointCost, 0.01);
    EXPECT_EQ(e.accrued, 0u);
    EXPECT_DOUBLE_EQ(e.longFactor, 1.0);
    EXPECT_DOUBLE_EQ(e.shortFactor, 1.0);
    EXPECT_EQ(e.counter, 1u);
    EXPECT_DOUBLE_EQ(e.moneyRate, 1.0);
    EXPECT_DOUBLE_EQ(e.coefLong, 0.5);
    EXPECT_DOUBLE_EQ(e.coefRShort, 0.4);
    CPortfolioSummaryEntry bare;
    bare.InitForMoney(stores, kUsd, nullptr);
    EXPECT_DOUBLE_EQ(bare.coefShort, 0.0);
}

namespace {

// U = 1000 x 0.1 = 100; d 0.8, u 1.2, L 0.5, S 0.6, so that
// c1 = d L + 1 - d = 0.6 and c2 = u S + u - 1 = 0.92. The weighted and risk
// figures cancel: t = F / U.
CPortfolioSummaryEntry Tradeable(int64_t q, int64_t b, bool longable, bool shortable, int64_t extra = 0) {
    CPortfolioSummaryEntry e = Priced(q, b, 0, 0.8, 1.2);
    e.coefLong = 0.5;
    e.coefShort = 0.6;
    e.tradeable = 1;
    e.longable = longable ? 1 : 0;
    e.shortable = shortable ? 1 : 0;
    e.extra = extra;
    return e;
}

}  // namespace

TEST(SummaryEntryMaxBuySell, WorkedByHand) {
    struct Case {
        const char* name;
        int64_t q, b;
        bool longable, shortable;
        int64_t extra, amount, available;
        int64_t maxBuy, maxSell;
    };
    const Case cases[] = {
        // t = 6000 / 100 = 60: buy 60 / 0.6 = 100; sell 60 / 0.92 = 65.2.
        {"both, flat", 0, 0, true, true, 0, 6000, 0, 100, 65},
        // Long 10: sell 10 + (60 + 10 x 0.6) / 0.92 = 10 + 71.7; buy 100.
        {"both, long", 10, 0, true, true, 0, 6000, 0, 100, 82},
        // Short 10: buy 10 + (60 + 10 x 0.92) / 0.6 = 10 + 115.3; sell 65.2.
        {"both, short", -10, 0, true, true, 0, 6000, 0, 125, 65},
        // Not longable: A / U + b = 5000 / 100 + 3; sells as when both.
        {"shortable only", 10, 3, false, true, 0, 6000, 5000, 53, 82},
        // Not shortable, nothing borrowed (E 0): what is held.
        {"longable only, E 0", 10, 0, true, false, 0, 6000, 0, 100, 10},
        // E 5: 10 + (60 + 6) / 0.92 = 81.7, but at most q + E = 15.
        {"longable only, E 5", 10, 0, true, false, 5, 6000, 0, 100, 15},
        // Neither: the money's pieces and what is held.
        {"neither", 10, 0, false, false, 0, 6000, 5000, 50, 10},
        {"neither, short", -10, 0, false, false, 0, 6000, 5000, 50, 0},
        // Nothing free: t = -100, t2 = -100 + 6 < 0: only the long to sell.
        {"both, nothing free", 10, 0, true, true, 0, -10000, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPortfolioSummaryEntry e = Tradeable(c.q, c.b, c.longable, c.shortable, c.extra);
        e.CalcMaxBuySell(c.amount, c.available);
        EXPECT_EQ(e.maxBuy, c.maxBuy);
        EXPECT_EQ(e.maxSell, c.maxSell);
    }
}

TEST(SummaryEntryMaxBuySell, NotTradeableOrSwapLeavesBothZero) {
    CPortfolioSummaryEntry e = Tradeable(10, 0, true, true);
    e.maxBuy = 7;
    e.maxSell = 7;
    e.tradeable = 0;
    e.CalcMaxBuySell(6000, 5000);
    EXPECT_EQ(e.maxBuy, 0);
    EXPECT_EQ(e.maxSell, 0);
    CPortfolioSummaryEntry swap = Tradeable(10, 0, false, false);
    swap.swap = 1;
    swap.CalcMaxBuySell(6000, 5000);
    EXPECT_EQ(swap.maxBuy, 0);
    EXPECT_EQ(swap.maxSell, 0);
}

// A unit price P x C + I of 0 (a point cost that cancels the accrued
// interest) is never divided by: no quantity without bound comes out.
TEST(SummaryEntryMaxBuySell, AZeroUnitPriceIsNotDividedBy) {
    CPortfolioSummaryEntry both = Tradeable(10, 0, true, true, 5);
    both.curPrice = 100;
    both.pointCost = -0.01;
    both.accrued = 1;  // U = 100 x -0.01 + 1 = 0
    both.CalcMaxBuySell(6000, 5000);
    EXPECT_EQ(both.maxBuy, 0);
    EXPECT_EQ(both.maxSell, 0);
    CPortfolioSummaryEntry neither = both;
    neither.longable = 0;
    neither.shortable = 0;
    neither.CalcMaxBuySell(6000, 5000);
    EXPECT_EQ(neither.maxBuy, 0);
    EXPECT_EQ(neither.maxSell, 10);
    CPortfolioSummaryEntry unpriced = Tradeable(10, 0, true, true);
    unpriced.curPrice = 0;
    unpriced.CalcMaxBuySell(6000, 5000);
    EXPECT_EQ(unpriced.maxBuy, 0);
    EXPECT_EQ(unpriced.maxSell, 0);
}

// The summary's run: F = S13, A = balance - buy reserve of the total entry's
// register 8, for the security entries only.
TEST(SummaryEntryMaxBuySell, AllEntriesOfTheSummary) {
    CPortfolioSummary summary;
    summary.SetFlag(kRur);
    summary.S[13] = 6000;
    CPortfolioSummaryEntry total;
    CAssetFigures f;
    f[kFigBalance] = 7000;
    f[kFigBuyReserve] = 2000;
    total.registers[kSummaryRegister] = f;
    summary.Entries[CMarketIdKey(kRur, kSummaryTotalId)] = total;
    summary.Entries[CMarketIdKey(kRur, 10)] = Tradeable(10, 3, false, true);
    summary.Entries[CMarketIdKey(kRur, kSummaryMarketId)] = Tradeable(10, 3, false, true);
    summary.CalcMaxBuySellAll();
    const CPortfolioSummaryEntry& security = summary.Entries.at(CMarketIdKey(kRur, 10));
    EXPECT_EQ(security.maxBuy, 53);  // 5000 / 100 + 3
    EXPECT_EQ(security.maxSell, 82);
    EXPECT_EQ(summary.Entries.at(CMarketIdKey(kRur, kSummaryMarketId)).maxBuy, 0);

    // No total entry: nothing available.
    summary.Entries.erase(CMarketIdKey(kRur, kSummaryTotalId));
    summary.CalcMaxBuySellAll();
    EXPECT_EQ(summary.Entries.at(CMarketIdKey(kRur, 10)).maxBuy, 3);
}

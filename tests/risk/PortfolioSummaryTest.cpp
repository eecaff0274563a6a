#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "cache/positions/Asset.h"
#include "risk/AmountPairTable.h"
#include "risk/PortfolioSummary.h"

using namespace qxa;

namespace {

CAssetFigures Register8(int64_t opening, int64_t balance, int64_t buy, int64_t sell) {
    CAssetFigures f;
    f[kFigOpening] = opening;
    f[kFigBalance] = balance;
    f[kFigBuyReserve] = buy;
    f[kFigSellReserve] = sell;
    return f;
}

// Factors d 0.8 and u 1.2; coefficients L 0.5, S 0.6, RL 0.3, RS 0.4.
void Rates(CPortfolioSummaryEntry& e) {
    e.longFactor = 0.8;
    e.shortFactor = 1.2;
    e.coefLong = 0.5;
    e.coefShort = 0.6;
    e.coefRLong = 0.3;
    e.coefRShort = 0.4;
}

// 10 held (8 at the start), 2 to buy, 4 to sell; P 1000, P0 900 in steps of 0.1
// (V = 100), accrued 5 (V1 = 105); 2 bought today for 1800; average price 95.0.
CPortfolioSummaryEntry Long() {
    CPortfolioSummaryEntry e;
    Rates(e);
    e.registers[kSummaryRegister] = Register8(8, 10, 2, 4);
    e.curPrice = 1000;
    e.prevPrice = 900;
    e.pointCost = 0.1;
    e.accrued = 5;
    e.decimals = 1;
    e.header[2] = 2;
    e.header[4] = -1800;
    e.price = 95.0;
    return e;
}

// 5 sold short today for 5100, 12 to buy back; P = P0 = 1000, V = V1 = 100.
CPortfolioSummaryEntry Short() {
    CPortfolioSummaryEntry e;
    Rates(e);
    e.registers[kSummaryRegister] = Register8(0, -5, 12, 0);
    e.curPrice = 1000;
    e.prevPrice = 1000;
    e.pointCost = 0.1;
    e.decimals = 1;
    e.header[2] = -5;
    e.header[4] = 5100;
    return e;
}

// 1000.00 at the start, 900.00 now, fees 1.50.
CPortfolioSummaryEntry Money() {
    CPortfolioSummaryEntry e;
    e.SetMoneyDefaults();
    e.registers[kSummaryRegister] = Register8(100000, 90000, 0, 0);
    e.header[5] = 150;
    return e;
}

}  // namespace

TEST(PortfolioSummaryEntry, LongPosition) {
    CPortfolioSummaryEntry e = Long();
    e.Calculate();
    EXPECT_EQ(e.figures[kSumRisk], 400);        // 10 x 0.8 x 0.5 x 100
    EXPECT_EQ(e.figures[kSumSecondRisk], 240);  // 10 x 0.8 x 0.3 x 100
    // Worse of 12 after buys (12 x 0.4 = 4.8) and 6 after sells (2.4): 480.
    EXPECT_EQ(e.figures[kSumWorstRisk], 480);
    EXPECT_EQ(e.figures[kSumValue], 1050);        // 10 x 105
    EXPECT_EQ(e.figures[kSumOpeningValue], 760);  // 8 x (900 x 0.1 + 5)
    EXPECT_EQ(e.figures[kSumWeighted], 840);      // 10 x 0.8 x 105
    EXPECT_EQ(e.figures[kSumCopy1], 840);
    EXPECT_EQ(e.figures[kSumCopy2], 840);
    // Sells: (4 - 10 x 0.4 / 0.2) x 0.2 < 0, so the buys decide: (8 - 2 x 0.2) x 105.
    EXPECT_EQ(e.figures[kSumWeightedWithOrders], 798);
    EXPECT_EQ(e.header[3], -7200);                 // opening cost -8 x 900
    EXPECT_EQ(e.figures[kSumOpenProfit], 80);      // (-7200 + 8 x 1000) x 0.1
    EXPECT_EQ(e.figures[kSumTradeProfit], -1600);  // -1800 + 2 x 100
    EXPECT_EQ(e.figures[kSumTotalProfit], -1520);
    EXPECT_EQ(e.GetOpenProfit(), 50);  // (1000 - 950) x 0.1 x 10
    // A fixed price reckons no profit.
    CPortfolioSummaryEntry fixed = Long();
    fixed.priceKind = 1;
    fixed.Calculate();
    EXPECT_EQ(fixed.figures[kSumOpenProfit], 0);
    EXPECT_EQ(fixed.GetOpenProfit(), 0);
}

TEST(PortfolioSummaryEntry, ShortPosition) {
    CPortfolioSummaryEntry e = Short();
    e.Calculate();
    EXPECT_EQ(e.figures[kSumRisk], 360);        // 5 x 1.2 x 0.6 x 100
    EXPECT_EQ(e.figures[kSumSecondRisk], 240);  // 5 x 1.2 x 0.4 x 100
    // 7 after buys (7 x 0.4 = 2.8) against -5 after sells (3.6): 360.
    EXPECT_EQ(e.figures[kSumWorstRisk], 360);
    EXPECT_EQ(e.figures[kSumValue], -500);
    EXPECT_EQ(e.figures[kSumOpeningValue], 0);
    EXPECT_EQ(e.figures[kSumWeighted], -600);  // -5 x 1.2 x 100
    EXPECT_EQ(e.figures[kSumCopy1], -500);
    EXPECT_EQ(e.figures[kSumCopy2], 0);
    // Buys beyond the short: (12 - 5 x 0.4 / 0.2) x 0.2 = 0.4; (-6 - 0.4) x 100.
    EXPECT_EQ(e.figures[kSumWeightedWithOrders], -640);
    EXPECT_EQ(e.figures[kSumOpenProfit], 0);
    EXPECT_EQ(e.figures[kSumTradeProfit], 4600);  // 5100 - 5 x 100
    EXPECT_EQ(e.figures[kSumTotalProfit], 4600);
}

TEST(PortfolioSummaryEntry, FlatWithOrdersAndCurrencyPair) {
    CPortfolioSummaryEntry e = Short();
    e.registers[kSummaryRegister] = Register8(0, 0, 3, 1);
    e.Calculate();
    // Flat: -max(3 x 0.2, 1 x 0.2) x 100.
    EXPECT_EQ(e.figures[kSumWeightedWithOrders], -60);
    EXPECT_EQ(e.figures[kSumWeighted], 0);
    // A currency pair's orders do not count.
    e.currencyPair = 1;
    e.Calculate();
    EXPECT_EQ(e.figures[kSumWeightedWithOrders], 0);
}

TEST(PortfolioSummaryEntry, MoneyFromAssets) {
    CAsset asset;
    CAssetFigures f;
    f[kFigOpening] = 100000;
    f[kFigBought] = 20000;
    f[kFigSold] = 10150;
    asset.SetFigures(0, f);
    asset.commission = 150;
    CPortfolioSummaryEntry e;
    e.SetMoneyDefaults();
    e.AddAsset(asset, false);
    e.RecalcBalances(false);
    // 100000 - 20000 + 10150 less the fees: 90000.
    EXPECT_EQ(e.GetBalance(), 90000);
    EXPECT_EQ(e.GetFigure(0), 90150);
    EXPECT_EQ(e.GetOpening(), 100000);
    EXPECT_EQ(e.GetHeaderAmount(), 150);
    e.SetMoneyProfit(false);
    EXPECT_EQ(e.figures[kSumTradeProfit], -150);
    EXPECT_EQ(e.figures[kSumTotalProfit], -150);
    EXPECT_EQ(e.pointCost, 0.01);
}

TEST(PortfolioSummary, BasisPointsNeverDivideByZero) {
    const struct {
        int64_t x, y, bp;
    } cases[] = {{1, 3, 3333}, {-1, 8, -1250}, {0, 0, 0}, {5, 0, 100000000}, {-5, 0, -100000000}};
    for (const auto& c : cases) EXPECT_EQ(SummaryBasisPoints(c.x, c.y), c.bp) << c.x << "/" << c.y;
}

// A long, a short and a money position on market 1, each figure added by hand.
TEST(PortfolioSummary, Update) {
    CPortfolioSummary s;
    s.SetFlag(1);
    s.Entries[{1, 10}] = Long();
    s.Entries[{1, 11}] = Short();
    s.Entries[{1, 65534}] = Money();
    s.Update();
    const auto at = [&s](uint8_t market, uint16_t id) -> const CPortfolioSummaryEntry& {
        return s.Entries.at(CMarketIdKey(market, id));
    };
    EXPECT_EQ(s.S[2], 100760);  // opening values 760 + 0, money 100000
    EXPECT_EQ(s.S[3], 90550);   // values 1050 - 500, money 90000
    EXPECT_EQ(s.S[4], 90000);
    EXPECT_EQ(s.S[5], 150);
    EXPECT_EQ(s.S[6], 90240);     // weighted 840 - 600 + money
    EXPECT_EQ(s.S[7], 90158);     // with orders 798 - 640 + money
    EXPECT_EQ(s.S[8], 1187368);   // 10000 x 90240 / (400 + 360)
    EXPECT_EQ(s.S[9], 1073310);   // 10000 x 90158 / (480 + 360)
    EXPECT_EQ(s.S[10], 1880000);  // 10000 x 90240 / (240 + 240)
    EXPECT_EQ(s.S[11], 84);       // 10000 x 760 / 90240
    EXPECT_EQ(s.S[12], 93);       // 10000 x 840 / 90158
    EXPECT_EQ(s.S[13], 89318);    // 90158 - 840
    // a = 90000 + 840 (copies 2), b = 90000 + 340 (copies 1).
    EXPECT_EQ(s.S[14], 101);    // 90840 x 100 / 90340
    EXPECT_EQ(s.S[15], 9945);   // 10000 / (90840 / 90340)
    EXPECT_EQ(s.S[16], 89480);  // 90240 - 760
    EXPECT_EQ(s.S[17], 480);
    // Kept as the summary defines it: the ratio is divided in integers before it is
    // scaled, (90240 - 480) / 90240 = 0, so 0 rather than 9947 basis points.
    EXPECT_EQ(s.S[18], 0);
    EXPECT_EQ(s.S[19], 50);  // the long's unrealised profit
    // The security entries were recomputed; the money entry holds its balances.
    EXPECT_EQ(at(1, 10).figures[kSumValue], 1050);
    EXPECT_EQ(at(1, 65534).figures[kSumOpeningValue], 100000);
    EXPECT_EQ(at(1, 65534).figures[kSumValue], 90000);
    // The market's entry is the first entry as it stood before the update.
    ASSERT_EQ(s.Entries.count({1, kSummaryMarketId}), 1u);
    EXPECT_EQ(at(1, kSummaryMarketId).figures[kSumValue], 0);
    EXPECT_EQ(at(1, kSummaryMarketId).GetBalance(), 10);
    // The total: opening positions at the previous price, 8 x 900 x 0.1 + 100000.
    ASSERT_EQ(s.Entries.count({1, kSummaryTotalId}), 1u);
    EXPECT_EQ(at(1, kSummaryTotalId).GetOpening(), 100720);
    EXPECT_EQ(s.Entries.size(), 5u);
}

TEST(PortfolioSummary, PercentRatios) {
    // No money: S4 = 0, and b = J, the short's value -500, decides: -99900.
    CPortfolioSummary s;
    s.Entries[{1, 11}] = Short();
    s.Update();
    EXPECT_EQ(s.S[4], 0);
    EXPECT_EQ(s.S[14], -99900);
    EXPECT_EQ(s.S[15], 0);
    // Nothing at all: b = 0 and a = 0.
    CPortfolioSummary empty;
    empty.Update();
    EXPECT_EQ(empty.S[14], 0);
    EXPECT_EQ(empty.S[8], 0);
    // b = 0 with a non-zero: money 500 against a short valued -500 and nothing long.
    CPortfolioSummary even;
    even.Entries[{1, 11}] = Short();
    even.Entries[{1, 65534}] = Money();
    even.Entries[{1, 65534}].registers[kSummaryRegister] = Register8(0, 500, 0, 0);
    even.Update();
    EXPECT_EQ(even.S[14], 99900);
    EXPECT_EQ(even.S[15], 0);
}

// Nothing to cover (a = 0) while b >= 1: 10000 / (a / b) would divide by zero.
// The ratio is unbounded, written as a basis-point ratio over zero is.
TEST(PortfolioSummary, CoverageRatioWithNothingToCover) {
    CPortfolioSummary s;
    CPortfolioSummaryEntry e = Short();
    e.pointCost = -0.1;  // a short of negative value: copy 1 = 500, copy 2 = 0
    s.Entries[{1, 11}] = e;
    s.Update();
    EXPECT_EQ(s.S[14], 0);  // 0 x 100 / 500
    EXPECT_EQ(s.S[15], 100000000);
    EXPECT_NE(s.S[15], std::numeric_limits<int64_t>::max());
}

// Kept as the summary defines it: each money entry adds the running money total
// into S3, so a second currency counts the first one again.
TEST(PortfolioSummary, MoneyEntriesAddTheRunningTotal) {
    CPortfolioSummary s;
    s.Entries[{1, 65530}] = Money();
    s.Entries[{1, 65530}].registers[kSummaryRegister] = Register8(100, 100, 0, 0);
    s.Entries[{1, 65531}] = Money();
    s.Entries[{1, 65531}].registers[kSummaryRegister] = Register8(50, 50, 0, 0);
    s.Update();
    EXPECT_EQ(s.S[4], 150);
    EXPECT_EQ(s.S[2], 150);
    EXPECT_EQ(s.S[3], 250);  // 100, then 100 + 50
}

TEST(PortfolioSummary, Clear) {
    CPortfolioSummary s;
    s.SetFlag(3);
    s.Entries[{1, 10}] = Long();
    s.Update();
    s.Clear();
    EXPECT_TRUE(s.Entries.empty());
    EXPECT_EQ(s.TotalMarket, 0);
    EXPECT_EQ(s.S[2], 0);
    EXPECT_EQ(s.S[19], 0);
    // Kept: a clear leaves S10 (here BP(840, 240) = 35000); every update sets it anew.
    EXPECT_EQ(s.S[10], 35000);
}

TEST(AmountPairTable, SetAddGet) {
    CAmountPairTable t;
    EXPECT_TRUE(t.Add(2, 1, {5, 0}));  // inserted
    EXPECT_FALSE(t.Add(2, 1, {-5, 0}));
    EXPECT_TRUE(t.Add(2, 1, {0, 7}));
    AmountPair v;
    ASSERT_TRUE(t.Get(2, 1, v));
    EXPECT_EQ(v.a, 0);
    EXPECT_EQ(v.b, 7);
    EXPECT_FALSE(t.Get(1, 2, v));
    t.Set(1, 2, {3, 4});
    EXPECT_EQ(t.GetFirst(1, 2), 3);
    EXPECT_EQ(t.GetSecond(1, 2), 4);
    EXPECT_EQ(t.GetFirst(9, 9), 0);
}

// The figures of one position: registers and their sums, emptiness, membership
// sums, trades and the average price, reserves, the server's changes; and the
// risk parameters of a security.
#include <gtest/gtest.h>

#include <cmath>

#include "cache/margin/SecRiskParams.h"
#include "cache/positions/Asset.h"
#include "cache/positions/AssetChange.h"
#include "model/ClientRecord.h"
#include "model/SecurityData.h"

namespace qxa {
namespace {

// The first four places are opening, bought, sold and balance. Places left out are expected to be
// zero, and the list must not be longer than the block.
CAssetFigures Block(std::initializer_list<int64_t> figures) {
    CAssetFigures b;
    std::size_t i = 0;
    for (const int64_t f : figures) b[i++] = f;
    return b;
}

TEST(Asset, RegisterNamesAndSums) {
    const char* names[] = {"C", "T0", "Y0", "Y1", "Y2", "Y3", "R", "W"};
    for (uint32_t reg = 0; reg < 8; ++reg) EXPECT_STREQ(RegisterName(reg), names[reg]);
    // 8 is accepted below as a selector for a sum, but it is not a stored register and so has no
    // name.
    EXPECT_STREQ(RegisterName(8), "--");
    EXPECT_STREQ(RegisterName(99), "--");

    // Each opening uses a decimal place of its own, so a sum shows which registers it took: 1111
    // is 1 + 10 + 100 + 1000, and 11 lacks R and W. SetFigures stores what it is given: the
    // balance of 4 is not worked out from 1, 2 and 3.
    CAsset a;
    a.SetFigures(1, Block({1, 2, 3, 4}));
    a.SetFigures(3, Block({10, 20, 30, 40}));
    a.SetFigures(6, Block({100}));
    a.SetFigures(7, Block({1000}));
    struct Case {
        uint32_t reg;
        int64_t opening;
        int64_t balance;
    } cases[] = {
        {1, 1, 4},      {3, 10, 40},  {2, 0, 0},  // stored registers, one not stored
        {9, 1, 4},                                // T0 and not Y1
        {8, 11, 44},    {11, 11, 44},             // registers 0 to 5
        {10, 1111, 44},                           // all, R and W included
    };
    for (const Case& c : cases) {
        CAssetFigures out;
        a.GetFigures(c.reg, out);
        EXPECT_EQ(out[kFigOpening], c.opening) << c.reg;
        EXPECT_EQ(out[kFigBalance], c.balance) << c.reg;
    }
    // The block starts out non-zero so that the check can tell a cleared result from an untouched
    // one.
    CAssetFigures out = Block({5});
    EXPECT_FALSE(a.GetFigures(2, out));
    EXPECT_EQ(out, CAssetFigures{});  // cleared even when nothing is found
}

TEST(Asset, RegistersAboveSevenAreNeverStored) {
    CAsset a;
    // 8, 9 and 10 select sums when reading. Writing under them has to be refused without leaving
    // an entry behind.
    for (const uint32_t reg : {8u, 9u, 10u, 255u}) {
        EXPECT_FALSE(a.SetFigures(reg, Block({7}))) << reg;
        EXPECT_TRUE(a.Registers().empty()) << reg;
    }
    EXPECT_TRUE(a.SetFigures(7, Block({7})));
    // False here means that no register is stored afterwards, not that the call failed: the erase
    // did happen.
    EXPECT_FALSE(a.SetFigures(7, CAssetFigures{}));  // a zero block erases
    EXPECT_TRUE(a.Registers().empty());
}

TEST(Asset, ReserveAddedAndTakenOffLeavesNoRegister) {
    CAsset a;
    // The second argument picks the buy or the sell side, the third the conditional figure. The
    // two kinds are kept apart, so a conditional sell reserve of 50 leaves the ordinary sell
    // reserve at 0.
    a.AddOrderReserve(1, true, false, 300);
    a.AddOrderReserve(1, false, true, 50);
    EXPECT_EQ(a.GetBuyReserve(1, false), 300);
    EXPECT_EQ(a.GetSellReserve(1, true), 50);
    EXPECT_EQ(a.GetSellReserve(1, false), 0);
    // A reserve is taken off by adding the same amount with a minus sign. The conditional 50 still
    // keeps the register, so the position is empty only for a caller that leaves conditional
    // figures out.
    a.AddOrderReserve(1, true, false, -300);
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_TRUE(a.IsEmpty(10, true, false, true));  // conditional figures left out
    a.AddOrderReserve(1, false, true, -50);
    // Once the last figure returns to zero the register itself must go, or finished orders would
    // leave zero blocks in the map.
    EXPECT_TRUE(a.Registers().empty());
    EXPECT_TRUE(a.IsEmpty());
}

TEST(Asset, WhatMakesAPositionNonEmpty) {
    // Each row sets one thing on a fresh position and gives the answer of two calls: the default
    // one, and one with the checks of the tail and of register 7 turned off. Commission, money
    // total and foreign money count in both. Variation margin, operations value and the register-7
    // value count in the default call alone.
    struct Case {
        const char* what;
        void (*set)(CAsset&);
        bool emptyWithAllChecks;
        bool emptyWithoutTailAndRegister7;
    } cases[] = {
        {"header amounts and prices",
         [](CAsset& a) {
             // Amounts, net quantity and prices do not keep a position alive: with no figures
             // beside them it still counts as empty.
             a.buyAmount = 5;
             a.netQuantity = 3;
             a.averagePrice = 1.5;
             a.openingPrice = 2.0;
         },
         true, true},
        {"commission", [](CAsset& a) { a.commission = 1; }, false, false},
        {"money total", [](CAsset& a) { a.moneyTotal = 1; }, false, false},
        {"foreign money", [](CAsset& a) { a.foreignSellMoney = 1; }, false, false},
        {"variation margin", [](CAsset& a) { a.variationMargin = 1; }, false, true},
        {"operations value", [](CAsset& a) { a.operationsValue = 1; }, false, true},
        {"register-7 value", [](CAsset& a) { a.register7Value = 1; }, false, true},
        {"a figure of W",
         [](CAsset& a) {
             a.SetFigures(7, Block({0, 0, 0, 1}));
         },
         false, false},
    };
    for (const Case& c : cases) {
        CAsset a;
        c.set(a);
        EXPECT_EQ(a.IsEmpty(), c.emptyWithAllChecks) << c.what;
        EXPECT_EQ(a.IsEmpty(10, false, true, false), c.emptyWithoutTailAndRegister7) << c.what;
    }
    CAsset w;
    w.SetFigures(7, Block({1}));
    EXPECT_TRUE(w.IsEmpty(8, true, true, true));  // the sum of 0 to 5 does not see W
    EXPECT_FALSE(w.IsEmpty(7, true, true, true));
}

TEST(Asset, AddAndSubtractForMembership) {
    // Add and Subtract work on the registers and on some of the single values. The commission is
    // left out, while the fixed-price flag of a member does reach the sum.
    CAsset member;
    member.SetFigures(1, Block({500, 10, 20, 510}));
    member.moneyTotal = 7;
    member.variationMargin = 3;
    member.register7Value = 9;
    member.commission = 4;  // header: not summed
    member.priceFixed = 1;

    CAsset sum;
    sum.Add(member, false);
    EXPECT_EQ(sum.GetFigures(1), member.GetFigures(1));
    EXPECT_EQ(sum.moneyTotal, 7);
    EXPECT_EQ(sum.variationMargin, 3);
    EXPECT_EQ(sum.register7Value, 9);
    EXPECT_EQ(sum.commission, 0);
    EXPECT_EQ(sum.priceFixed, 1);

    // Skipping leaves out the opening and the money total. The balance is still taken whole, 510
    // and not 510 - 500, so a skipping sum does not satisfy opening + bought - sold = balance.
    CAsset skipping;
    skipping.Add(member, true);
    EXPECT_EQ(skipping.GetOpeningBalance(1), 0);
    EXPECT_EQ(skipping.GetBalanceFigure(1, false), 510);
    EXPECT_EQ(skipping.moneyTotal, 0);

    // 5 - 9 would be -4 and is held at 0. The other values return exactly to zero, and the
    // register, now all zero, is dropped.
    sum.register7Value = 5;  // below the member's: never negative
    sum.Subtract(member, false);
    EXPECT_TRUE(sum.Registers().empty());
    EXPECT_EQ(sum.register7Value, 0);
    EXPECT_EQ(sum.moneyTotal, 0);
    EXPECT_EQ(sum.variationMargin, 0);
}

TEST(Asset, TradesMoveFiguresAmountsAndCommission) {
    // Every row starts from an empty position and trades at 12345, so 50 pieces are worth 617250.
    // Net money is sell amount less buy amount. The settlement row moves nothing but the
    // commission. The swap row moves bought but neither balance nor amounts, and market 15 moves
    // bought and the amounts but not the balance.
    struct Case {
        const char* what;
        bool buy;
        int64_t pieces;
        int64_t commission;
        bool skipFigures;
        bool skipHeader;
        uint8_t market;
        int64_t bought, sold, balance, netQuantity, buyAmount, sellAmount, netMoney, totalCommission;
    } cases[] = {
        {"buy", true, 50, 30, false, false, 1, 50, 0, 50, 50, 617250, 0, -617250, 30},
        {"sell", false, 50, 30, false, false, 1, 0, 50, -50, -50, 0, 617250, 617250, 30},
        {"settlement trade", true, 50, 30, true, false, 1, 0, 0, 0, 0, 0, 0, 0, 30},
        {"swap", true, 50, 0, false, true, 1, 50, 0, 0, 0, 0, 0, 0, 0},
        {"market 15", true, 50, 0, false, false, 15, 50, 0, 0, 50, 617250, 0, -617250, 0},
        {"commission only", true, 0, 12, false, false, 1, 0, 0, 0, 0, 0, 0, 0, 12},
    };
    for (const Case& c : cases) {
        CAsset a;
        a.ApplyTrade(1, c.buy, c.pieces, 12345.0, c.commission, false, 0, c.skipFigures, c.skipHeader, c.market);
        EXPECT_EQ(a.GetBoughtFigure(1), c.bought) << c.what;
        EXPECT_EQ(a.GetSoldFigure(1), c.sold) << c.what;
        EXPECT_EQ(a.GetBalanceFigure(1, false), c.balance) << c.what;
        EXPECT_EQ(a.netQuantity, c.netQuantity) << c.what;
        EXPECT_EQ(a.buyAmount, c.buyAmount) << c.what;
        EXPECT_EQ(a.sellAmount, c.sellAmount) << c.what;
        EXPECT_EQ(a.netMoney, c.netMoney) << c.what;
        EXPECT_EQ(a.commission, c.totalCommission) << c.what;
    }
    CAsset replaced;
    // With the flag set, the balance becomes the 100 passed in and is not raised by the 10 bought.
    // The opening is then worked back from it, which keeps opening + bought - sold equal to the
    // balance.
    replaced.ApplyTrade(2, true, 10, 1.0, 0, true, 100, false, false, 1);
    EXPECT_EQ(replaced.GetBalanceFigure(2, false), 100);
    EXPECT_EQ(replaced.GetOpeningBalance(2), 90);  // 100 + sold 0 - bought 10
    CAsset nothing;
    // No pieces and no commission must leave the position equal to a new one, without a zero
    // register.
    nothing.ApplyTrade(1, true, 0, 5.0, 0, false, 0, false, false, 1);
    EXPECT_EQ(nothing, CAsset{});
}

// A sequence of trades in mode 0: the average of a growing position, kept
// while it shrinks, started afresh when it reverses, 0 when it closes.
TEST(Asset, AveragePriceOfASequenceOfTrades) {
    // Traced: (10 * 100 + 30 * 120) / 40 = 115, which the sale of 20 keeps. Selling 50 out of 20
    // crosses zero to -30, so the average restarts at 90. The short then grows: (30 * 90 + 10 *
    // 110) / 40 = 95. Buying 40 closes it at 0, and the next buy starts from its own price.
    struct Step {
        bool buy;
        int64_t pieces;
        double price;
        int64_t balance;
        double average;
    } steps[] = {
        {true, 10, 100.0, 10, 100.0}, {true, 30, 120.0, 40, 115.0},  {false, 20, 130.0, 20, 115.0},
        {false, 50, 90.0, -30, 90.0}, {false, 10, 110.0, -40, 95.0}, {true, 40, 80.0, 0, 0.0},
        {true, 5, 70.0, 5, 70.0},
    };
    CAsset a;
    int64_t commission = 0;
    for (const Step& s : steps) {
        // The trade has to be applied before the average is updated, because UpdateAveragePrice
        // reads the balance as it stands after the trade and works back to the one before. In the
        // other order it would take the old balance for the new one.
        a.ApplyTrade(1, s.buy, s.pieces, s.price, 3, false, 0, false, false, 1);
        commission += 3;
        a.UpdateAveragePrice(s.buy ? 'B' : 'S', s.price, s.pieces, 1.0, 1.0, 0);
        EXPECT_EQ(a.GetBalanceFigure(1, false), s.balance);
        EXPECT_DOUBLE_EQ(a.averagePrice, s.average) << "after balance " << s.balance;
        EXPECT_EQ(a.commission, commission);
    }
}

TEST(Asset, AveragePriceModes) {
    // A long 30 at 100 sold down by 10 at 130.
    const auto after = [](uint8_t mode) {
        CAsset a;
        // 20 is the balance left after the sale; the update finds the earlier 30 by adding the 10
        // sold.
        a.SetFigures(1, Block({0, 0, 0, 20}));
        a.averagePrice = 100.0;
        // The price is multiplied by the factor 0.1, so 1300 counts as 130.
        a.UpdateAveragePrice('S', 1300.0, 10, 1.0, 0.1, mode);
        return a.averagePrice;
    };
    EXPECT_DOUBLE_EQ(after(0), 100.0);
    // Mode 2 lets a sale move the average: (3000 - 1300) / 20 = 85. Modes 0 and 7 leave it at 100
    // while the position shrinks.
    EXPECT_DOUBLE_EQ(after(2), (100.0 * 30 - 130.0 * 10) / 20);
    EXPECT_DOUBLE_EQ(after(7), 100.0);

    // Mode 1 from the opening and the traded amounts.
    CAsset b;
    // Mode 1 does not build on the previous average. The opening gives 10 * 50 = 500 and the buy
    // amount, divided by the factor 2, gives 1000, so 1500 / 20 = 75.
    b.SetFigures(1, Block({10, 10, 0, 20}));
    b.openingPrice = 50.0;
    b.buyAmount = 2000;
    b.UpdateAveragePrice('B', 200.0, 10, 2.0, 1.0, 1);
    EXPECT_DOUBLE_EQ(b.averagePrice, (10 * 50.0 + 2000 / 2.0) / 20);

    // A zero average is kept in mode 0 while the position grows, not in mode 2.
    CAsset c;
    // A balance of 20 after buying 10 means that 10 were held before, at an average of 0. Mode 2
    // counts them at that price: (10 * 0 + 10 * 10) / 20 = 5.
    c.SetFigures(1, Block({0, 0, 0, 20}));
    c.UpdateAveragePrice('B', 10.0, 10, 1.0, 1.0, 0);
    EXPECT_DOUBLE_EQ(c.averagePrice, 0.0);
    c.UpdateAveragePrice('B', 10.0, 10, 1.0, 1.0, 2);
    EXPECT_DOUBLE_EQ(c.averagePrice, 5.0);
}

TEST(Asset, ServerMoneyChangesAreDifferences) {
    CAsset values;
    // The bit mask decides which of these figures an event applies; the others are ignored even
    // when they are filled in.
    values.SetFigures(1, Block({1000, 300, 200, 0, 0, 0, 0, 0, 40, 60}));
    values.commission = 15;
    const uint32_t mask = kChangeOpening | kChangeBought | kChangeSold;

    CAsset a;
    // Without a base, the change is the new figure less the one the position already holds. The
    // first call therefore adds everything and a repeated one adds 0. For money a buy lowers the
    // balance and a sale raises it, the reverse of a security.
    a.ApplyMoneyChange(1, mask, values.GetFigures(1), false, nullptr);
    a.ApplyMoneyHeaderChange(kChangeCommission, values, false, nullptr);
    EXPECT_EQ(a.GetFigures(1), Block({1000, 300, 200, 900}));  // balance: +1000 -300 +200
    EXPECT_EQ(a.commission, 15);
    const CAsset once = a;
    a.ApplyMoneyChange(1, mask, values.GetFigures(1), false, nullptr);
    a.ApplyMoneyHeaderChange(kChangeCommission, values, false, nullptr);
    EXPECT_EQ(a, once);  // the same event again changes nothing

    // Order money comes with its reserve; the balance bit is never applied.
    CAsset b;
    // 40 and 60 stand in the ninth and tenth places of the source and end up in the fifth and
    // sixth as well, so the order money and its reserve move together.
    b.ApplyMoneyChange(1, kChangeMoneyIn | kChangeMoneyOut | kChangeBalance, values.GetFigures(1), false, nullptr);
    EXPECT_EQ(b.GetFigures(1), Block({0, 0, 0, 0, 40, 60, 0, 0, 40, 60}));

    // Against a base: the difference is added to what the position holds.
    CAsset base;
    // The sum holds more than the base, so its own figures must not serve for the difference. The
    // opening moves by 1000 - 800 = 200, to 5200, and takes the balance with it. The commission
    // moves by 15 - 10 = 5, to 105.
    base.SetFigures(1, Block({800}));
    base.commission = 10;
    CAsset sum;
    sum.SetFigures(1, Block({5000, 0, 0, 5000}));
    sum.commission = 100;
    sum.ApplyMoneyChange(1, kChangeOpening, values.GetFigures(1), false, &base.Registers().at(1));
    sum.ApplyMoneyHeaderChange(kChangeCommission, values, false, &base);
    EXPECT_EQ(sum.GetFigures(1), Block({5200, 0, 0, 5200}));
    EXPECT_EQ(sum.commission, 105);
    // A base equal to the new figures changes nothing; skip changes nothing.
    CAsset same = sum;
    same.ApplyMoneyChange(1, mask, values.GetFigures(1), false, &values.Registers().at(1));
    same.ApplyMoneyChange(1, mask, Block({1}), true, nullptr);
    EXPECT_EQ(same, sum);
}

TEST(Asset, ServerSecurityChanges) {
    CAsset values;
    values.SetFigures(1, Block({70, 5, 5}));
    values.averagePrice = 12.5;
    values.register7Value = 33;
    CAsset a;
    // A change of opening moves the balance by the same 70, so the two stay in step although the
    // event carries no balance.
    a.ApplySecurityChange(1, kChangeOpening | kChangeBought, values.GetFigures(1), false, nullptr);
    EXPECT_EQ(a.GetFigures(1), Block({70, 0, 0, 70}));  // bought is not taken from a security event
    // While nothing has been traded, a price from the server goes into both the average and the
    // opening price.
    a.ApplySecurityHeaderChange(kChangePrice | kChangeRegister7, values, false, nullptr);
    EXPECT_DOUBLE_EQ(a.averagePrice, 12.5);
    EXPECT_DOUBLE_EQ(a.openingPrice, 12.5);
    EXPECT_EQ(a.register7Value, 33);
    // Once traded, the average is the trades' own.
    a.buyAmount = 1;
    values.averagePrice = 99.0;
    a.ApplySecurityHeaderChange(kChangePrice, values, false, nullptr);
    EXPECT_DOUBLE_EQ(a.averagePrice, 12.5);
}

TEST(Asset, SetPriceAndTheFixedFlag) {
    CAsset a;
    a.SetPrice(10.0, kPriceKeepFlag);
    EXPECT_DOUBLE_EQ(a.openingPrice, 10.0);
    // The flag takes effect within the same call: 11 already fails to reach the opening price,
    // which stays at 10. The average still follows each price, as the 12 after it shows.
    a.SetPrice(11.0, 1);
    EXPECT_EQ(a.priceFixed, 1);
    EXPECT_DOUBLE_EQ(a.openingPrice, 10.0);
    a.SetPrice(12.0, kPriceKeepFlag);
    EXPECT_DOUBLE_EQ(a.averagePrice, 12.0);
    EXPECT_DOUBLE_EQ(a.openingPrice, 10.0);
    // Passing 0 clears the flag before the price is stored, so the opening price follows again in
    // this very call.
    a.SetPrice(13.0, 0);
    EXPECT_DOUBLE_EQ(a.openingPrice, 13.0);
}

TEST(SecRiskParams, RatesFlagsAndMerging) {
    // Rates come in ten-thousandths, so 2000 is 0.2. The reserve rates are derived through a
    // square root and differ by side: about 0.106 for long and 0.095 for short.
    const CSecRiskParams p = CSecRiskParams::FromRate(2000);
    EXPECT_DOUBLE_EQ(p.longRate, 0.2);
    EXPECT_DOUBLE_EQ(p.shortRate, 0.2);
    EXPECT_DOUBLE_EQ(p.reserveLongRate, 1 - std::sqrt(0.8));
    EXPECT_DOUBLE_EQ(p.reserveShortRate, std::sqrt(1.2) - 1);
    CSecRiskParams given;
    // Reserve rates that are given are used as they are: 1500 becomes 0.15, where the square root
    // of 0.9 would lead to about 0.05.
    given.SetRates(1000, 3000, 1500, 4000, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(given.reserveLongRate, 0.15);
    EXPECT_DOUBLE_EQ(given.reserveShortRate, 0.4);

    CSecRiskParams q;
    // The shortable flag alone is not enough for a derivative: the caller has to pass true as
    // well. Without the derivatives flag, it is.
    q.shortable = 1;
    q.derivatives = 1;
    EXPECT_FALSE(q.IsShortable(false));
    EXPECT_TRUE(q.IsShortable(true));
    q.derivatives = 0;
    EXPECT_TRUE(q.IsShortable(false));

    CSecRiskParams empty;
    empty.ResetFlags();
    empty.derivatives = 0;
    EXPECT_TRUE(empty.IsEmpty());
    empty.percent2 = 5;
    EXPECT_FALSE(empty.IsEmpty());

    // For a rate, 0 means missing, so the short rate is taken from the source while the long rate
    // of 0.5 stays. For a flag, 0 is a real value: tradeable stays 0, and only marketable, which
    // was not set, is filled in.
    CSecRiskParams merged(0.0);
    merged.longRate = 0.5;
    merged.tradeable = 0;
    CSecRiskParams source(0.3);
    source.tradeable = 1;
    source.marketable = 1;
    merged.MergeMissing(source);
    EXPECT_DOUBLE_EQ(merged.longRate, 0.5);
    EXPECT_DOUBLE_EQ(merged.shortRate, 0.3);
    EXPECT_EQ(merged.tradeable, 0);
    EXPECT_EQ(merged.marketable, 1);

    CSecurityData security;
    security.m_byMarket = 1;
    security.m_baseCoefficient = 10000;
    security.m_basePercents = {30, 40, 50};
    CClient client;
    client.m_marginPercent = 50;
    CSecRiskParams filled;
    // A value set beforehand must survive the defaults, so 0.9 is kept while the long rate is
    // filled in.
    filled.shortRate = 0.9;
    filled.FillDefaults(&security, &client, "");
    EXPECT_DOUBLE_EQ(filled.longRate, 0.5);
    EXPECT_DOUBLE_EQ(filled.reserveLongRate, 0.5);
    EXPECT_DOUBLE_EQ(filled.shortRate, 0.9);
    EXPECT_EQ(filled.percent1, 30);
    EXPECT_EQ(filled.percent2, 40);
    EXPECT_EQ(filled.derivatives, 0);
    EXPECT_NE(filled.tradeable, CSecRiskParams::kNotSet);
    // The market decides the derivatives flag: market 1 gave 0, market 4 gives 1.
    security.m_byMarket = 4;
    CSecRiskParams derivative;
    derivative.FillDefaults(&security, &client, "");
    EXPECT_EQ(derivative.derivatives, 1);

    CSecRiskParams none;
    // Both pointers may be null. The rates and percents then stay 0, and the missing security is
    // treated as a derivative.
    none.FillDefaults(nullptr, nullptr, "");
    EXPECT_EQ(none.derivatives, 1);
    EXPECT_EQ(none.percent1, 0);
    EXPECT_DOUBLE_EQ(none.longRate, 0.0);
}

}  // namespace
}  // namespace qxa

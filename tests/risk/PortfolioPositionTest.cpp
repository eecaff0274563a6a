/*
 * Exercises a portfolio position through its whole life: starting it from a security, a client or
 * a bare rate, folding assets and other positions into it, and reading quantities, requirement and
 * profit back. The flows meet in register 8, the total over the settlement registers: adding
 * figures rebuilds it, and the balance getters and the unrealised profit read it. The adding
 * methods are therefore checked by what register 8 holds after each step, often with a second
 * addition on top of the first. Each test builds its own positions, so no state passes from one
 * test to another.
 */
#include <gtest/gtest.h>

#include <limits>

#include "risk/PortfolioFixtures.h"

using namespace qxa;
using namespace portfoliotest;

namespace {

// Gives each figure its own value, base plus its index, so a figure added into the wrong slot
// shows up in the sums. Block(100) holds 100 in figure 0 and 103 in figure 3.
CAssetFigures Block(int64_t base) {
    CAssetFigures f;
    for (std::size_t i = 0; i < kFigureCount; ++i) f[i] = base + int64_t(i);
    return f;
}

}  // namespace

// Register 8 is the sum of the settlement registers, whatever the asset adds.
TEST(PortfolioPosition, AddFiguresKeepsRegister8TheSumOfTheSettlementRegisters) {
    // Registers 0 and 2 hold 10 + i and 100 + i, so the total in register 8 must be 110 + 2 x i
    // for figure i.
    CAsset first;
    first.SetFigures(0, Block(10));
    first.SetFigures(2, Block(100));
    first.buyAmount = 5000;
    first.sellAmount = 3000;
    first.netQuantity = 7;
    first.netMoney = -2000;
    first.commission = 15;
    first.averagePrice = 12.5;
    first.openingPrice = 11.0;
    first.variationMargin = 1;
    first.marginRequirement = 2;
    first.financialResult = 3;
    first.operationsValue = 4;
    first.register7Value = 40;
    // Foreign buy money comes out as pending out and foreign sell money as pending in; the
    // different amounts, 60 and 70, would reveal a swap.
    first.foreignBuyMoney = 60;
    first.foreignSellMoney = 70;

    CPortfolioPosition p;
    p.AddFigures(first, false, true);
    // Registers 0 and 2 from the asset, plus the register 8 that the addition itself creates. The
    // count is asserted before the loop because indexing with [8] would insert a missing register.
    ASSERT_EQ(p.Registers.size(), 3u);
    ASSERT_EQ(p.Registers.count(8), 1u);
    for (std::size_t i = 0; i < kFigureCount; ++i) EXPECT_EQ(p.Registers[8][i], 110 + 2 * int64_t(i)) << i;
    // With 110 + 2 x i in register 8, each value tells which figure a getter reads: 110 is figure
    // 0, 116 figure 3, 126 figure 8 and 128 figure 9.
    EXPECT_EQ(p.GetOpenBalance(), 110);
    EXPECT_EQ(p.GetBalance(), 116);
    EXPECT_EQ(p.GetBlocked(), 126);
    EXPECT_EQ(p.GetEstimated(), 128);
    EXPECT_EQ(p.Header.buyValue, 5000);
    EXPECT_EQ(p.Header.netCashFlow, -2000);
    EXPECT_EQ(p.GetFee(), 15);
    EXPECT_EQ(p.Vm + p.Go + p.Finres + p.Operations, 10);
    EXPECT_EQ(p.Borrowed, 40);
    EXPECT_EQ(p.GetPendingOut(), 60);
    EXPECT_EQ(p.GetPendingIn(), 70);

    // A second asset: its register 2 joins the one held, its register 5 is
    // new; the prices held stay, the first non-zero borrowed value stays.
    CAsset second;
    // Register 2 is now 100 + 1000 in figure 0. Register 8 must cover registers 0, 2 and 5
    // together, including register 0, which this asset does not bring.
    second.SetFigures(2, Block(1000));
    second.SetFigures(5, Block(0));
    second.averagePrice = 99.0;
    second.register7Value = 50;
    second.commission = 5;
    p.AddFigures(second, false, true);
    EXPECT_EQ(p.Registers[2][0], 1100);
    EXPECT_EQ(p.Registers[8][0], 10 + 100 + 1000 + 0);
    EXPECT_EQ(p.Registers[8][3], 13 + 103 + 1003 + 3);
    EXPECT_DOUBLE_EQ(p.Header.averagePrice, 12.5);
    EXPECT_DOUBLE_EQ(p.Header.secondPrice, 11.0);
    EXPECT_EQ(p.Borrowed, 40);
    EXPECT_EQ(p.GetFee(), 20);

    // skipHeader leaves the header alone.
    p.AddFigures(second, true, true);
    // Adding the same asset with its header would have made the fee 25.
    EXPECT_EQ(p.GetFee(), 20);
}

// An asset without registers leaves register 8 as it is with keepTotal
// (a listed security's empty total), and sets it to the sum without.
TEST(PortfolioPosition, AddFiguresOfAnAssetWithoutRegisters) {
    CPortfolioPosition p;
    p.Registers[8] = Block(500);
    // keepTotal matters only for an asset that brings no registers: the test above passes true as
    // well, and its register 8 is still rebuilt from the sum.
    p.AddFigures(CAsset(), false, true);
    EXPECT_EQ(p.Registers[8], Block(500));
    p.AddFigures(CAsset(), false, false);
    EXPECT_EQ(p.Registers[8], CAssetFigures());  // no settlement register: the sum is 0
}

// Each row adds one source to a destination that holds only register 1, so the expected register 8
// is that Block(1) plus whatever the source contributes. The destination has no register 8
// beforehand; the addition must create it.
TEST(PortfolioPosition, AddPositionFiguresScalesAndSumsIntoRegister8) {
    struct Case {
        const char* name;
        PortfolioRegisters source;
        uint32_t lot;
        bool inHundredths, balancesOnly;
        PortfolioRegisters expected;  // the destination starts with register 1 = Block(1)
    };
    // Block(1) from the destination plus Block(1) from the source: figure 0 is 2 and figure 3 is
    // 8.
    CAssetFigures twice1 = Block(1);
    for (auto& v : twice1.f) v *= 2;
    CAssetFigures balances;  // only figures 0, 3, 8 and 9 of Block(10)
    balances[0] = 10;
    balances[3] = 13;
    balances[8] = 18;
    balances[9] = 19;
    CAssetFigures oneAndBalances = Block(1);
    // The total when only balances are taken over: figure 3 is 4 + 13 = 17, while figure 1 stays
    // at the destination's own 2.
    for (std::size_t i : {0, 3, 8, 9}) oneAndBalances[i] += balances[i];
    CAssetFigures hundredfold;  // Block(10) x lot 3 x 100
    for (std::size_t i = 0; i < kFigureCount; ++i) hundredfold[i] = (10 + int64_t(i)) * 300;
    CAssetFigures oneAndHundredfold = Block(1);
    // The scaling applies to the source alone, not to what the destination already holds: figure 0
    // is 1 + 10 x 300 = 3001.
    for (std::size_t i = 0; i < kFigureCount; ++i) oneAndHundredfold[i] += hundredfold[i];

    const Case cases[] = {
        // A source with register 8 only contributes it to the total.
        {"only register 8", {{8, Block(1)}}, 1, false, false, {{1, Block(1)}, {8, twice1}}},
        // With other registers its register 8 is left out: they bring it.
        {"8 and others", {{1, Block(1)}, {8, Block(5000)}}, 1, false, false, {{1, twice1}, {8, twice1}}},
        {"quantity x lot x 100",
         {{2, Block(10)}},
         3,
         true,
         false,
         {{1, Block(1)}, {2, hundredfold}, {8, oneAndHundredfold}}},
        {"balances only", {{2, Block(10)}}, 1, false, true, {{1, Block(1)}, {2, balances}, {8, oneAndBalances}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPortfolioPosition destination;
        // The destination starts afresh for each row, since the addition changes it in place.
        destination.Registers[1] = Block(1);
        CPortfolioPosition source;
        source.Registers = c.source;
        source.LotSize = c.lot;
        destination.AddPositionFigures(source, true, c.inHundredths, c.balancesOnly);
        EXPECT_EQ(destination.Registers, c.expected);
    }
}

TEST(PortfolioPosition, AddPositionFiguresCarriesTotalsAndPnl) {
    CPortfolioPosition source;
    source.LotSize = 1;
    source.Vm = 1;
    source.Go = 2;
    source.Finres = 3;
    source.Operations = 4;
    source.Borrowed = 7;
    source.OpenPnl = 100;
    source.IntradayPnl = 10;
    source.PendingOut = 20;
    source.PendingIn = 30;
    CPortfolioPosition total;
    // Borrowed is not summed: starting from 0, the total takes the first source's 7, and the 9 of
    // the second addition must not replace it.
    total.Borrowed = 0;
    total.AddPositionFigures(source, true, false, false);
    source.Borrowed = 9;
    // The plain totals still double on this second addition, Vm from 1 to 2 and PendingOut from 20
    // to 40, but OpenPnl stays 100 and IntradayPnl 10, so the profit is not counted twice.
    source.IsFlaggedMarket14 = 1;  // its P&L comes as variation margin instead
    total.AddPositionFigures(source, true, false, false);
    EXPECT_EQ(total.Vm, 2);
    EXPECT_EQ(total.Go, 4);
    EXPECT_EQ(total.Finres, 6);
    EXPECT_EQ(total.Operations, 8);
    EXPECT_EQ(total.Borrowed, 7);
    EXPECT_EQ(total.OpenPnl, 100);
    EXPECT_EQ(total.IntradayPnl, 10);
    EXPECT_EQ(total.PendingOut, 40);
    EXPECT_EQ(total.PendingIn, 60);
}

TEST(PortfolioPosition, PendingQuantitiesGoToTheirOwnFigure) {
    CPortfolioPosition p;
    // The first argument is the register, the second the quantity. On an empty position the call
    // creates the register.
    p.AddPendingSell(8, 12);
    ASSERT_EQ(p.Registers.count(8), 1u);
    EXPECT_EQ(p.GetPendingSell(), 12);
    EXPECT_EQ(p.GetPendingBuy(), 0);
    p.AddPendingBuy(8, 5);
    // Pending quantities go only to the register named: this 4 does not reach register 8, so
    // GetPendingBuy below reads 5, not 9.
    p.AddPendingBuy(3, 4);
    EXPECT_EQ(p.GetPendingBuy(), 5);
    EXPECT_EQ(p.Registers[3][kFigBuyReserve], 4);
    // The return value is the running total after the addition, 10 and then 10 + 5 = 15, not the
    // amount just added. Negative amounts are accepted too.
    EXPECT_EQ(p.AddPendingOut(10), 10);
    EXPECT_EQ(p.AddPendingOut(5), 15);
    EXPECT_EQ(p.AddPendingIn(-3), -3);
    // Without register 8 every register-8 getter reads 0.
    CPortfolioPosition none;
    // Every figure of Block(1) is above 0, so a getter that fell back to register 1 would make the
    // sum below non-zero.
    none.Registers[1] = Block(1);
    EXPECT_EQ(none.GetOpenBalance() + none.GetBought() + none.GetSold() + none.GetBalance() + none.GetPendingBuy() +
                  none.GetPendingSell() + none.GetBlocked() + none.GetEstimated(),
              0);
}

TEST(PortfolioPosition, SetAllAndRecalcBalances) {
    CPortfolioPosition p;
    p.Registers[0] = Figures(100, 30, 50, 0);
    p.Registers[8] = Figures(100, 30, 50, 0);
    p.Header.fee = 7;
    // With true the settlement balance is left alone and keeps the 0 it was given. This has to run
    // before the call with false, which would already have put 120 there.
    p.RecalcBalances(true);
    EXPECT_EQ(p.Registers[0][kFigBalance], 0);
    p.RecalcBalances(false);
    EXPECT_EQ(p.Registers[0][kFigBalance], 120);  // 100 - 30 + 50
    // 120 - 7 = 113. Taking the fee off register 0 as well would charge it in both places.
    EXPECT_EQ(p.Registers[8][kFigBalance], 113);  // less the fee in the total only
    // The setters write the same value into both registers held, hence the sums 1 + 1 and 2 + 2
    // below.
    p.SetAllOpenBalances(1);
    p.SetAllBalances(2);
    EXPECT_EQ(p.Registers[0][kFigOpening] + p.Registers[8][kFigOpening], 2);
    EXPECT_EQ(p.Registers[0][kFigBalance] + p.Registers[8][kFigBalance], 4);
}

TEST(PortfolioPosition, IsEmpty) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*fill)(CPortfolioPosition&);
        // What IsEmpty returns for false and for true. With true, Go counts as content, so a
        // position holding nothing but Go is empty in the first column only.
        bool empty, emptyWithGo;
    };
    const Case cases[] = {
        {"nothing", [](CPortfolioPosition&) {}, true, true},
        {"GO only", [](CPortfolioPosition& p) { p.Go = 5; }, true, false},
        {"fee", [](CPortfolioPosition& p) { p.Header.fee = 1; }, false, false},
        {"borrowed", [](CPortfolioPosition& p) { p.Borrowed = 1; }, false, false},
        {"pending in", [](CPortfolioPosition& p) { p.PendingIn = 1; }, false, false},
        {"balance in register 2", [](CPortfolioPosition& p) { p.Registers[2][kFigBalance] = 1; }, false, false},
        // Conditional parts (figures 6, 7) do not count.
        {"conditional only", [](CPortfolioPosition& p) { p.Registers[2][6] = 1; }, true, true},
        // Register 8 and above are never looked at.
        {"total only", [](CPortfolioPosition& p) { p.Registers[8][kFigBalance] = 1; }, true, true},
        {"traded amounts only",
         [](CPortfolioPosition& p) {
             // Amounts traded during the day do not keep a position alive on their own; the fee in
             // the same header does.
             p.Header.buyValue = 10;
             p.Header.netQuantity = 1;
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPortfolioPosition p;
        c.fill(p);
        EXPECT_EQ(p.IsEmpty(false), c.empty);
        EXPECT_EQ(p.IsEmpty(true), c.emptyWithGo);
    }
}

// The reserve weight W applies to longs only: a long is charged its weighted
// quantity, a short its whole quantity. Odd, but what the rates are set for;
// kept as it stands.
TEST(PortfolioPosition, CalcRReqWeighsLongQuantitiesOnly) {
    CPortfolioPosition p;
    // Entries 4 to 7 are the ones read: 0.1 for a long and 0.2 for a short with false, 0.3 and 0.4
    // with true. The other entries differ from these, so picking the wrong one changes the result.
    p.Coefs = {0, 0, 0, 0, 0.1, 0.2, 0.3, 0.4, 1};
    EXPECT_DOUBLE_EQ(p.CalcRReq(10, 0.5, false), 10 * 0.5 * 0.1);
    // The quantity counts by its size, so a short's requirement is positive: 10 x 0.2 = 2, where a
    // long of 10 gives 10 x 0.5 x 0.1 = 0.5.
    EXPECT_DOUBLE_EQ(p.CalcRReq(-10, 0.5, false), 10 * 0.2);
    EXPECT_DOUBLE_EQ(p.CalcRReq(10, 0.5, true), 10 * 0.5 * 0.3);
    EXPECT_DOUBLE_EQ(p.CalcRReq(-10, 0.5, true), 10 * 0.4);
    EXPECT_DOUBLE_EQ(p.CalcRReq(0, 0.5, true), 0.0);
}

TEST(PortfolioPosition, CalcUnrealizedPnl) {
    CPortfolioPosition p;
    // Price is a whole number in steps of the last decimal, while averagePrice is in full units,
    // so the average has to be scaled by 10 to the power of Decimals before the two are
    // subtracted.
    p.Price = 25000;  // 250.00
    p.Decimals = 2;
    p.PointCost = 1.0;
    p.CrossRate = 2.0;
    p.Registers[8][kFigBalance] = -3;
    p.Header.averagePrice = 240.0;
    // (25000 - 240 x 100) x 1.0 x 2.0 x -3
    EXPECT_DOUBLE_EQ(p.CalcUnrealizedPnl(), -6000.0);
    // A non-zero price kind marks a price on which no profit is reckoned, even though quantity and
    // prices are unchanged.
    p.Header.priceKind = 1;
    EXPECT_DOUBLE_EQ(p.CalcUnrealizedPnl(), 0.0);
    // Set back to 0 so that the missing average price alone accounts for the next result. Taken as
    // a real price of 0, it would give 25000 x 2 x -3 = -150000.
    p.Header.priceKind = 0;
    p.Header.averagePrice = 0.0;
    EXPECT_DOUBLE_EQ(p.CalcUnrealizedPnl(), 0.0);
}

TEST(PortfolioPosition, InitTakesTheSecurityBoardAndRates) {
    FakeMarket market;
    // Rates are per unit of currency against the rouble. The cross rate divides the rate of the
    // security's trading currency by that of the entry's currency.
    market.rates = {{kRur, 1.0}, {kUsd, 90.0}, {kEur, 100.0}};
    market.letters = "F";
    const CClient client = Client(42, 1);

    struct Case {
        const char* name;
        CSecurityData security;
        // The currency of the entry the position belongs to, which may differ from the one the
        // security trades in.
        int32_t currency;
        uint32_t lot;
        uint8_t decimals;
        double pointCost, crossRate, currencyRate;
        uint8_t flagged;
    };
    // Without a board, the decimals and the currency come from the security itself: 4 decimals,
    // and a cross rate of 90 / 1 for dollars in a rouble entry.
    CSecurityData noBoard;
    noBoard.m_byMarket = 1;
    noBoard.m_defaultDecimals = 4;
    noBoard.m_currency = kUsd;
    CSecurityData flagged = Security(5, 14, 100, 100, 7);
    // The flag needs both market 14 and a class letter among the server's letters, here "F".
    flagged.m_classLetter = 'F';
    const Case cases[] = {
        {"stock: lot 1 whatever the board", Security(1, 1, 100, 90, 10, 0.5), kRur, 1, 2, 0.5, 1.0, 1.0, 0},
        {"futures: the board's lot", Security(2, 4, 100, 90, 10), kRur, 10, 2, 1.0, 1.0, 1.0, 0},
        // A board's lot of 0 is no lot: 1, never 0 that would wipe the quantity out.
        {"futures with a lot of 0", Security(3, 4, 100, 90, 0), kRur, 1, 2, 1.0, 1.0, 1.0, 0},
        {"USD board in a EUR entry", Security(4, 1, 100, 90, 1, 1.0, kRur, kUsd), kEur, 1, 2, 1.0, 0.9, 100.0, 0},
        {"no board: default decimals, no point cost", noBoard, kRur, 1, 4, 0.0, 90.0, 1.0, 0},
        {"market 14 of a server letter", flagged, kRur, 7, 2, 1.0, 1.0, 1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPortfolioPosition p;
        // The board's currency wins over the security's own: the row with a USD board in a EUR
        // entry gives 90 / 100 = 0.9, although the security itself is in roubles.
        p.Reset().Init(c.security, &client, market, c.currency, 9, 3000, 0x3F, nullptr);
        EXPECT_EQ(p.ClientId, 42u);
        EXPECT_EQ(p.LotSize, c.lot);
        EXPECT_EQ(p.Decimals, c.decimals);
        EXPECT_DOUBLE_EQ(p.PointCost, c.pointCost);
        EXPECT_DOUBLE_EQ(p.CrossRate, c.crossRate);
        EXPECT_DOUBLE_EQ(p.CurrencyRate, c.currencyRate);
        EXPECT_EQ(p.IsFlaggedMarket14, c.flagged);
        EXPECT_EQ(p.Price, c.security.m_rateValue);
        EXPECT_EQ(p.PricePrev, c.security.m_prevClose);
        EXPECT_EQ(p.Flags, 0x3F);
        EXPECT_EQ(p.AssetId, 9u);
        EXPECT_EQ(p.SetoffK, 3000u);
        // No coefficients: the not-zero defaults.
        EXPECT_EQ(p.Coefs, (std::array<double, kCoefCount>{1, 1, 0, 0, 0, 0, 0, 0, 1}));
    }
}

TEST(PortfolioPosition, InitScalesTheMinimumPriceToTheBoardDecimals) {
    FakeMarket market;
    const CRiskCoefficients c = Coefficients({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 12.5);
    CPortfolioPosition p;
    p.Reset().Init(Security(1, 1, 100, 100), nullptr, market, kRur, 0, 5000, 0xFF, &c);
    // 12.5 at the board's 2 decimals is 12.5 x 100 = 1250, the same scale as Price.
    EXPECT_EQ(p.MinPrice, 1250);
    EXPECT_EQ(p.ClientId, kNoClient);
    EXPECT_EQ(p.Coefs, (std::array<double, kCoefCount>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}));
    // A template's minimum price beyond 32 bits is held at the largest price,
    // never wrapped round into a small or negative floor.
    const CRiskCoefficients huge = Coefficients({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 1e12);
    // 1e12 x 100 is 1e14, far above the 2147483647 that fits in 32 bits.
    p.Reset().Init(Security(1, 1, 100, 100), nullptr, market, kRur, 0, 5000, 0xFF, &huge);
    EXPECT_EQ(p.MinPrice, std::numeric_limits<int32_t>::max());
}

// A currency the cache prices at 0 or below has no usable rate: the cross
// rate would divide by it. It is valued at 1.0, as a currency without a rate.
TEST(PortfolioPosition, ARateNotAbove0CountsAsNoRate) {
    for (double bad : {0.0, -90.0}) {
        SCOPED_TRACE(bad);
        FakeMarket market;
        market.rates = {{kUsd, bad}, {kEur, 100.0}};
        CPortfolioPosition p;
        // A EUR security in a USD entry: with the dollar rate replaced by 1.0, the cross rate is
        // 100 / 1 = 100.
        p.Reset().Init(Security(1, 1, 100, 100, 1, 1.0, kEur), nullptr, market, kUsd, 0, 5000, 0xFF, nullptr);
        EXPECT_DOUBLE_EQ(p.CurrencyRate, 1.0);
        EXPECT_DOUBLE_EQ(p.CrossRate, 100.0);
        CPortfolioPosition money;
        // The start without a security looks the rate up as well and must apply the same rule.
        money.InitForClient(nullptr, market, kUsd, 0, 5000, nullptr);
        EXPECT_DOUBLE_EQ(money.CurrencyRate, 1.0);
    }
}

TEST(PortfolioPosition, InitForClientAndInitWithRateStartFromTheDefaults) {
    FakeMarket market;
    market.rates = {{kUsd, 90.0}};
    const CClient client = Client(7, 4);
    const CRiskCoefficients c = Coefficients({0.2, 0.3, 0, 0, 0, 0, 0, 0, 1});
    CPortfolioPosition money;
    // With no security there is no board to read: the lot and the cross rate stay 1 and no trading
    // flags are set, while the rate, asset and set-off value still come from the arguments.
    money.InitForClient(&client, market, kUsd, 3, 4000, &c);
    EXPECT_EQ(money.ClientId, 7u);
    EXPECT_DOUBLE_EQ(money.CurrencyRate, 90.0);
    EXPECT_DOUBLE_EQ(money.CrossRate, 1.0);
    EXPECT_EQ(money.LotSize, 1u);
    EXPECT_EQ(money.Flags, kNoTradingFlags);
    EXPECT_EQ(money.AssetId, 3u);
    EXPECT_EQ(money.SetoffK, 4000u);
    EXPECT_DOUBLE_EQ(money.Coefs[kCoefShort], 0.3);

    CPortfolioPosition total;
    // Takes the rate as given, without a market to look it up in. Null coefficients give the
    // defaults, so the long one below is 1.0.
    total.InitWithRate(90.0, nullptr);
    EXPECT_DOUBLE_EQ(total.CurrencyRate, 90.0);
    EXPECT_EQ(total.AssetId, 0u);
    EXPECT_EQ(total.SetoffK, 0u);
    EXPECT_EQ(total.Flags, kNoTradingFlags);
    EXPECT_DOUBLE_EQ(total.Coefs[kCoefLong], 1.0);
}

TEST(PortfolioPosition, CopiesAreWholeAndResetClearsEverything) {
    CPortfolioPosition p;
    p.Registers[1] = Block(1);
    p.Value = 5;
    p.PendingIn = 3;
    p.ClientId = 9;
    CPortfolioPosition copy(p);
    // Changed after the copy was made: the copy must own its registers, not share them with the
    // source.
    p.Registers[1][0] = 99;
    EXPECT_EQ(copy.Registers[1], Block(1));
    // The reference makes the next line a true self-assignment, which an assignment that clears
    // its target before copying would not survive.
    CPortfolioPosition& same = copy;
    copy = same;  // assignment to itself changes nothing
    EXPECT_EQ(copy.Value, 5);
    copy.Reset();
    EXPECT_TRUE(copy.Registers.empty());
    EXPECT_EQ(copy.Value, 0);
    EXPECT_EQ(copy.PendingIn, 0);
    // A cleared position belongs to no client, and that is kNoClient rather than a plain 0.
    EXPECT_EQ(copy.ClientId, kNoClient);
}

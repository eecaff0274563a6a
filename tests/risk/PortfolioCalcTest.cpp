#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/DecimalScale.h"
#include "risk/PortfolioFixtures.h"

using namespace qxa;
using namespace portfoliotest;

namespace {

// One expected figure of the entry under a key.
struct Expect {
    const char* what;
    double CPortfolioPosition::*field;
    double value;
};
struct ExpectInt {
    const char* what;
    int64_t CPortfolioPosition::*field;
    int64_t value;
};
struct Entry {
    const char* name;
    CRiskKey key;
    std::vector<Expect> figures;
    std::vector<ExpectInt> integers;
};

void CheckEntries(const CPortfolioCalc& calc, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const auto it = calc.Positions.find(e.key);
        ASSERT_NE(it, calc.Positions.end());
        for (const Expect& f : e.figures) EXPECT_NEAR(it->second.*f.field, f.value, 1e-6) << f.what;
        for (const ExpectInt& f : e.integers) EXPECT_EQ(it->second.*f.field, f.value) << f.what;
    }
}

using P = CPortfolioPosition;

const CRiskKey kPortfolio = CRiskKey::PortfolioTotal();

}  // namespace

// With k = 0.5, a long of 100 against a short of 60 nets to 40, and the
// 60 that offset are charged half: 70.
TEST(PortfolioCalc, NetRequirementKeepsTheSetoffShare) {
    EXPECT_DOUBLE_EQ(NetRequirement(100, -60, 0, 0, 0.5), 70.0);
    // The scenario at short rates when it is the greater: a short of 80 at
    // short rates against a long of 30 there: 50 + 30 x 0.5.
    EXPECT_DOUBLE_EQ(NetRequirement(0, 0, -80, 30, 0.5), 65.0);
    EXPECT_DOUBLE_EQ(NetRequirement(0, 0, 0, 0, 0.5), 0.0);
}

// Two stocks of one underlying asset (a long with pending orders and a short),
// money in RUR and a short in USD, under a template that gives USD its rates.
// Every figure is worked out by hand below; amounts are hundredths.
TEST(PortfolioCalc, AggregatesHoldingsIntoAssetCurrencyAndPortfolioTotals) {
    FakeMarket market;
    market.rates = {{kRur, 1.0}, {kUsd, 90.0}};
    const CClient client = Client(1, 1);
    CRiskTemplate risk;
    risk.m_currencies["USD"].m_coefficients = Coefficients({0.2, 0.3, 0.1, 0.15, 0.01, 0.02, 0.005, 0.01, 1});

    CPortfolioCalc calc;
    // A: 120 pieces at 250.00 (25000 price units, one unit = 1 hundredth),
    // 240.00 before; opened 100, bought 20 at 245.00 today; pending buy 10,
    // pending sell 30. W 0.8, k 0.5.
    CAsset a = AssetWith(1, Figures(100, 20, 0, 120, 10, 30));
    a.netQuantity = 20;
    a.netMoney = -490000;
    a.averagePrice = 240.0;
    AddSecurityHolding(calc, market, Security(10, 1, 25000, 24000), client, kRur, 1, a,
                       Coefficients({0.25, 0.5, 0.125, 0.25, 0.1, 0.2, 0.05, 0.1, 0.8}));
    // B: short 40 pieces at 50.00 of the same asset, in register 0.
    AddSecurityHolding(calc, market, Security(11, 1, 5000, 5000), client, kRur, 1,
                       AssetWith(0, Figures(-40, 0, 0, -40)), Coefficients({0.5, 0.5, 0.25, 0.25, 0, 0, 0, 0, 1}));
    // C: 10,000.00 RUR, fee 5.00.
    CAsset c = AssetWith(0, Figures(1000000, 0, 0, 1000000));
    c.commission = 500;
    AddMoneyHolding(calc, market, client, kRur, c);
    // D: -100.00 USD, 20.00 USD more pending out.
    CAsset d = AssetWith(0, Figures(0, 10000, 0, -10000));
    d.foreignBuyMoney = 2000;
    AddMoneyHolding(calc, market, client, kUsd, d);

    calc.Calculate(&risk);

    // A: unit = 25000 x 1.0 = 25000, w = W = 0.8, v = 25000 x 120 = 3,000,000.
    //   OpenPnl = 1.0 x 100 x (25000 - 24000) = 100,000
    //   IntradayPnl = 20 x 25000 - 490,000 = 10,000
    //   UnrealizedPnl = (25000 - 24000) x 120 = 120,000
    //   OpenValue = 100 x 24000 = 2,400,000; Value = 120 x 25000 = 3,000,000
    //   CollateralValue = 25000 x 120 x 0.8 = 2,400,000
    //   Planned = 25000 x ((120 + 10) x 0.8 - 10) = 25000 x 94 = 2,350,000
    //   RReqX = 25000 x 120 x 0.8 x 0.05 = 120,000
    //   LongAtLongX = 3e6 x 0.8 x 0.125 = 300,000; LongAtShortX = 3e6 x 0.8 x 0.25 = 600,000
    //   MaintReq = max(300,000 + 0, 0 + 0) = 300,000
    //   buy (qb 130): LongAtLong = 20000 x 130 x 0.25 = 650,000, LongAtShort 1,300,000,
    //     BuyRReq = 25000 x 130 x 0.8 x 0.1 = 260,000 -> 910,000
    //   sell (qs 90): 450,000 and 900,000, SellRReq 180,000 -> 630,000
    //   InitReq = 910,000
    // B: unit 5000, v = -200,000: OpenValue = Value = CollateralValue = Planned = -200,000;
    //   ShortAtShortX = ShortAtLongX = -50,000 -> MaintReq = max(0, 50,000) = 50,000;
    //   ShortAtShort = ShortAtLong = -100,000 each side -> InitReq = 100,000.
    // Asset 1 (A + B), k 0.5:
    //   buy: Net(650,000, -100,000, -100,000, 1,300,000) = max(550,000 + 100,000 x 0.5,
    //        0 + 100,000 x 0.5) = 600,000, + 260,000 = 860,000
    //   sell: Net(450,000, -100,000, -100,000, 900,000) = 400,000, + 180,000 = 580,000
    //   InitReq = 860,000 (A and B alone: 1,010,000)
    //   MaintReq = Net(300,000, -50,000, -50,000, 600,000) = 250,000 + 25,000 = 275,000
    //   registers: A's register 1 and B's register 0, each x lot 1 x 100; 8 their sum.
    // RUR total: C (Money 1,000,000 - fee 500 = 999,500 = FreeMoney, MoneyCover
    //   1,000,000, OpenValue 1,000,000, its fee -500 as variation margin), A and B
    //   (values, collateral, UnrealizedPnl), asset 1's requirements; no currency risk.
    //   OpenValue = 1,000,000 + 2,400,000 - 200,000 = 3,200,000
    //   Value = 999,500 + 3,000,000 - 200,000 = 3,799,500
    //   Planned = 2,350,000 - 200,000 = 2,150,000
    // USD total at 90: Money = MoneyCover = -10,000, FreeMoney 0 (not RUR):
    //   m = -10,000; NetPlanned = -10,000; r(x < 0) = -x x (0.3 + 0.02):
    //   r(-10,000 + 0 in) = 3,200 < r(-10,000 - 2,000 out) = 3,840 -> ReqPlanned 3,840
    //   NetX = -10,000 -> ReqX = 10,000 x (0.15 + 0.01) = 1,600
    // Portfolio: OpenValue = 3,200,000 + 0; Value = 3,799,500 - 10,000 x 90 = 2,899,500
    //   MoneyCover = 1,000,000 - 900,000 = 100,000
    //   Cover = 2,150,000 - 500 + 100,000 = 2,249,500
    //   CurrencyReqPlannedTotal = 3,840 x 90 = 345,600; InitReq = 860,000
    //   MaintReqTotal = 275,000 + 1,600 x 90 = 419,000; RReqXTotal = 120,000
    const CAssetFigures assetTotal = Figures(6000, 2000, 0, 8000, 1000, 3000);
    CheckEntries(
        calc, {
                  {"A",
                   {64, kRur, 1, 10, 1},
                   {{"CollateralValue", &P::CollateralValue, 2400000},
                    {"PlannedCollateralValue", &P::PlannedCollateralValue, 2350000},
                    {"UnrealizedPnl", &P::UnrealizedPnl, 120000},
                    {"RReqX", &P::RReqX, 120000},
                    {"MaintReq", &P::MaintReq, 300000},
                    {"BuyRReq", &P::BuyRReq, 260000},
                    {"SellRReq", &P::SellRReq, 180000},
                    {"InitReq", &P::InitReq, 910000}},
                   {{"OpenValue", &P::OpenValue, 2400000},
                    {"Value", &P::Value, 3000000},
                    {"OpenPnl", &P::OpenPnl, 100000},
                    {"IntradayPnl", &P::IntradayPnl, 10000}}},
                  {"B",
                   {64, kRur, 1, 11, 1},
                   {{"CollateralValue", &P::CollateralValue, -200000},
                    {"PlannedCollateralValue", &P::PlannedCollateralValue, -200000},
                    {"MaintReq", &P::MaintReq, 50000},
                    {"InitReq", &P::InitReq, 100000}},
                   {{"Value", &P::Value, -200000}}},
                  {"asset 1",
                   CRiskKey::AssetTotal(kRur, 1),
                   {{"InitReq", &P::InitReq, 860000}, {"MaintReq", &P::MaintReq, 275000}, {"RReqX", &P::RReqX, 120000}},
                   {{"OpenPnl", &P::OpenPnl, 100000}, {"IntradayPnl", &P::IntradayPnl, 10000}}},
                  {"RUR",
                   CRiskKey::CurrencyTotal(kRur),
                   {{"VariationMargin", &P::VariationMargin, -500},
                    {"CollateralValue", &P::CollateralValue, 2200000},
                    {"PlannedCollateralValue", &P::PlannedCollateralValue, 2150000},
                    {"Money", &P::Money, 999500},
                    {"FreeMoney", &P::FreeMoney, 999500},
                    {"MoneyCover", &P::MoneyCover, 1000000},
                    {"UnrealizedPnl", &P::UnrealizedPnl, 120000},
                    {"InitReq", &P::InitReq, 860000},
                    {"MaintReq", &P::MaintReq, 275000},
                    {"CurrencyRReqX", &P::CurrencyRReqX, 120000},
                    {"CurrencyReqPlanned", &P::CurrencyReqPlanned, 0},
                    {"CurrencyReqX", &P::CurrencyReqX, 0}},
                   {{"OpenValue", &P::OpenValue, 3200000}, {"Value", &P::Value, 3799500}}},
                  {"USD",
                   CRiskKey::CurrencyTotal(kUsd),
                   {{"CurrencyRate", &P::CurrencyRate, 90},
                    {"Money", &P::Money, -10000},
                    {"MoneyCover", &P::MoneyCover, -10000},
                    {"CurrencyNetPlanned", &P::CurrencyNetPlanned, -10000},
                    {"CurrencyReqPlanned", &P::CurrencyReqPlanned, 3840},
                    {"CurrencyNetX", &P::CurrencyNetX, -10000},
                    {"CurrencyReqX", &P::CurrencyReqX, 1600}},
                   {{"Value", &P::Value, -10000}, {"PendingOut", &P::PendingOut, 2000}}},
                  {"portfolio",
                   kPortfolio,
                   {{"Cover", &P::Cover, 2249500},
                    {"InitReq", &P::InitReq, 860000},
                    {"CurrencyReqPlannedTotal", &P::CurrencyReqPlannedTotal, 345600},
                    {"MaintReqTotal", &P::MaintReqTotal, 419000},
                    {"RReqXTotal", &P::RReqXTotal, 120000},
                    {"UnrealizedPnl", &P::UnrealizedPnl, 120000}},
                   {{"OpenValue", &P::OpenValue, 3200000}, {"Value", &P::Value, 2899500}}},
              });
    EXPECT_EQ(calc.Positions.at(CRiskKey::AssetTotal(kRur, 1)).Registers.at(8), assetTotal);
    EXPECT_EQ(calc.Cover, 2249500);
    EXPECT_EQ(calc.Value, 2899500);
    EXPECT_EQ(calc.Equity, 2899500);
    EXPECT_EQ(calc.OpenEquity, 3200000);
    EXPECT_EQ(calc.FortsGo, 0);
    // What get_mc_portfolio reads: init_req 12,056.00 and maint_req 5,390.00.
    const P& total = *calc.Total();
    EXPECT_EQ(RoundHalfAway(total.CurrencyReqPlannedTotal + total.InitReq), 1205600);
    EXPECT_EQ(RoundHalfAway(total.MaintReqTotal + total.RReqXTotal), 539000);
    // The holdings, one asset total, two currency totals and the portfolio total.
    EXPECT_EQ(calc.Positions.size(), 4u + 1u + 2u + 1u);
}

// A derivatives client: its money brings financial result and variation
// margin into value and free money, GO into FortsGo, operations into cover;
// a futures position brings its requirements, not a value.
TEST(PortfolioCalc, DerivativesMoneyAndFutures) {
    FakeMarket market;
    market.rates = {{kRur, 1.0}};
    const CClient client = Client(2, 4);
    CPortfolioCalc calc;
    CAsset money = AssetWith(0, Figures(100000, 0, 0, 100000));  // not what market-4 money is valued by
    money.financialResult = 300;
    money.variationMargin = 200;
    money.operationsValue = 50;
    money.marginRequirement = 1000;
    AddMoneyHolding(calc, market, client, kRur, money, 0, 80);
    // 2 contracts at 100000 price units, one unit = 1 hundredth; operations 15.00.
    CAsset futures = AssetWith(1, Figures(2, 0, 0, 2));
    futures.operationsValue = 1500;
    AddSecurityHolding(calc, market, Security(20, 4, 100000, 99000), client, kRur, 0, futures,
                       Coefficients({0.1, 0.1, 0.05, 0.05, 0, 0, 0, 0, 1}));

    calc.Calculate(nullptr);

    // Money: x = 300 + 200 = 500 -> Value 500, FreeMoney 500; the currency total
    //   takes Money = MoneyCover = 0 + 500.
    // Futures: no values (w = 1); VariationMargin = operations 1,500;
    //   v = 200,000: MaintReq = 200,000 x 0.05 = 10,000, InitReq = 200,000 x 0.1 = 20,000.
    //   Market 4: its values and variation margin stay out of the currency total.
    // Portfolio: Cover = 0 + 0 + 500 + FortsOperations 50 = 550; Equity = 0 + 0 + 50 + 500.
    CheckEntries(
        calc,
        {
            {"money",
             {80, kRur, 4, 65535, 0},
             {{"FreeMoney", &P::FreeMoney, 500}, {"Money", &P::Money, 0}},
             {{"Value", &P::Value, 500}}},
            {"futures",
             {64, kRur, 4, 20, 0},
             {{"VariationMargin", &P::VariationMargin, 1500},
              {"CollateralValue", &P::CollateralValue, 0},
              {"MaintReq", &P::MaintReq, 10000},
              {"InitReq", &P::InitReq, 20000}},
             {{"Value", &P::Value, 0}, {"OpenPnl", &P::OpenPnl, 0}}},
            {"RUR",
             CRiskKey::CurrencyTotal(kRur),
             {{"Money", &P::Money, 500},
              {"MoneyCover", &P::MoneyCover, 500},
              {"FreeMoney", &P::FreeMoney, 500},
              {"VariationMargin", &P::VariationMargin, 0},
              {"InitReq", &P::InitReq, 20000},
              {"MaintReq", &P::MaintReq, 10000}},
             {{"Value", &P::Value, 0}}},
            {"portfolio",
             kPortfolio,
             {{"Cover", &P::Cover, 550}, {"InitReq", &P::InitReq, 20000}, {"MaintReqTotal", &P::MaintReqTotal, 10000}},
             {{"Value", &P::Value, 0}}},
        });
    EXPECT_EQ(calc.FortsGo, 1000);
    EXPECT_EQ(calc.FortsOperations, 50);
    EXPECT_EQ(calc.FortsFinres, 500);
    EXPECT_EQ(calc.Cover, 550);
    EXPECT_EQ(calc.Equity, 550);
}

// Requirements are charged at the minimum price; the value at the real one.
TEST(PortfolioCalc, ARequirementBelowTheMinimumPriceIsChargedAtIt) {
    FakeMarket market;
    CPortfolioCalc calc;
    // 10 pieces at 10.00 (1000), minimum price 12.50 (1250), long and short 0.5.
    AddSecurityHolding(calc, market, Security(30, 1, 1000, 1000), Client(1, 1), kRur, 0,
                       AssetWith(1, Figures(10, 0, 0, 10)), Coefficients({0.5, 0.5, 0, 0, 0, 0, 0, 0, 1}, 12.5));
    calc.Calculate(nullptr);
    const P& p = calc.Positions.at({64, kRur, 1, 30, 0});
    EXPECT_EQ(p.Value, 10000);            // 10 x 1000
    EXPECT_DOUBLE_EQ(p.InitReq, 6250.0);  // 10 x 1250 x 0.5, not 5,000
    EXPECT_DOUBLE_EQ(p.CollateralValue, 10000.0);
}

TEST(PortfolioCalc, EmptyHoldingsAndTheSecurityFilter) {
    FakeMarket market;
    const CClient client = Client(1, 1);
    const CRiskCoefficients c = Coefficients({0.5, 0.5, 0, 0, 0, 0, 0, 0, 1});

    // Nothing held: a portfolio total of zeros all the same.
    CPortfolioCalc none;
    none.Calculate(nullptr);
    ASSERT_NE(none.Total(), nullptr);
    EXPECT_EQ(none.Positions.size(), 1u);
    EXPECT_EQ(none.Total()->Cover, 0.0);
    EXPECT_EQ(none.Cover + none.Equity + none.OpenEquity + none.Value + none.FortsGo, 0);

    // A zero security holding counts only when the request names it; a zero
    // money holding never does.
    for (bool named : {false, true}) {
        SCOPED_TRACE(named);
        CPortfolioCalc calc;
        AddSecurityHolding(calc, market, Security(30, 1, 1000, 1000), client, kUsd, 0, CAsset(), c);
        AddMoneyHolding(calc, market, client, kEur, CAsset());
        if (named) calc.SecurityFilter = {7, 30};
        calc.Calculate(nullptr);
        EXPECT_EQ(calc.Positions.count(CRiskKey::CurrencyTotal(kUsd)), named ? 1u : 0u);
        EXPECT_EQ(calc.Positions.count(CRiskKey::CurrencyTotal(kEur)), 0u);
    }
}

// A market-15 holding reaches its currency only through its asset total; the
// currency total then made is at the currency's rate, never at the 0 of a
// fresh asset total.
TEST(PortfolioCalc, AMarket15HoldingEntersItsCurrencyThroughItsAsset) {
    FakeMarket market;
    market.rates = {{kUsd, 90.0}};
    CPortfolioCalc calc;
    AddSecurityHolding(calc, market, Security(40, 15, 9000, 9000, 1, 1.0, kUsd), Client(1, 1), kUsd, 5,
                       AssetWith(1, Figures(100, 0, 0, 100)), Coefficients({0.5, 0.5, 0, 0, 0, 0, 0, 0, 1}));
    calc.Calculate(nullptr);
    const P& holding = calc.Positions.at({64, kUsd, 15, 40, 5});
    EXPECT_EQ(holding.Value, 900000);
    EXPECT_DOUBLE_EQ(holding.InitReq, 0.0);  // market 15 carries no requirement of its own
    const P& usd = calc.Positions.at(CRiskKey::CurrencyTotal(kUsd));
    EXPECT_EQ(usd.Value, 0);  // its value does not come in directly
    EXPECT_DOUBLE_EQ(usd.CurrencyRate, 90.0);
    EXPECT_EQ(calc.Positions.at(CRiskKey::AssetTotal(kUsd, 5)).Registers.at(8)[kFigBalance], 100 * 100);
}

// Calculate starts from the holdings: a second run files the same figures
// instead of counting the totals of the first one again.
TEST(PortfolioCalc, CalculatingTwiceGivesTheSameFigures) {
    FakeMarket market;
    const CClient client = Client(2, 4);
    CPortfolioCalc calc;
    CAsset money = AssetWith(0, Figures(1000, 0, 0, 1000));
    money.marginRequirement = 70;
    money.financialResult = 30;
    AddMoneyHolding(calc, market, client, kRur, money, 0, 80);
    AddSecurityHolding(calc, market, Security(50, 1, 1000, 900), Client(2, 1), kRur, 3,
                       AssetWith(1, Figures(10, 0, 0, 10)), Coefficients({0.5, 0.5, 0.2, 0.2, 0.1, 0.1, 0, 0, 1}));
    calc.Calculate(nullptr);
    const P first = *calc.Total();
    const int64_t equity = calc.Equity;
    const int64_t go = calc.FortsGo;
    const std::size_t size = calc.Positions.size();
    calc.Calculate(nullptr);
    EXPECT_EQ(calc.Positions.size(), size);
    EXPECT_DOUBLE_EQ(calc.Total()->InitReq, first.InitReq);
    EXPECT_DOUBLE_EQ(calc.Total()->MaintReqTotal, first.MaintReqTotal);
    EXPECT_DOUBLE_EQ(calc.Total()->Cover, first.Cover);
    EXPECT_EQ(calc.Total()->Value, first.Value);
    EXPECT_EQ(calc.Equity, equity);
    EXPECT_EQ(calc.FortsGo, go);
    EXPECT_GT(first.InitReq, 0.0);
}

TEST(PortfolioCalc, SecurityListOperations) {
    FakeMarket market;
    CPortfolioCalc calc;
    calc.SecurityFilter = {4, 9, 4};
    EXPECT_TRUE(calc.HasSecurity(9));
    EXPECT_FALSE(calc.HasSecurity(5));
    calc.ReplaceSecurity(4, 5);
    EXPECT_EQ(calc.SecurityFilter, (std::vector<uint16_t>{5, 9, 4}));
    calc.ReplaceSecurity(77, 1);
    EXPECT_EQ(calc.SecurityFilter, (std::vector<uint16_t>{5, 9, 4}));

    std::set<uint16_t> secids;
    EXPECT_FALSE(calc.CollectSecurities(secids));
    AddSecurityHolding(calc, market, Security(30, 1, 1000, 1000), Client(1, 1), kRur, 0, CAsset(),
                       Coefficients({0, 0, 0, 0, 0, 0, 0, 0, 1}));
    AddMoneyHolding(calc, market, Client(1, 1), kRur, CAsset());
    EXPECT_TRUE(calc.CollectSecurities(secids));
    EXPECT_EQ(secids, (std::set<uint16_t>{30}));

    calc.Reset(false);
    EXPECT_TRUE(calc.SecurityFilter.empty());
    EXPECT_EQ(calc.Positions.size(), 2u);
    calc.Reset(true);
    EXPECT_TRUE(calc.Positions.empty());
}

// Each asset total is filed before the holdings of its asset, each currency
// total before its currency, the portfolio total last, however often the
// portfolio is calculated; an empty holding first in its asset changes nothing.
TEST(PortfolioCalc, TotalsAreFiledBesideTheirHoldings) {
    FakeMarket market;
    market.rates = {{kUsd, 90.0}};
    const CClient client = Client(1, 1);
    const CRiskCoefficients c = Coefficients({0.5, 0.5, 0, 0, 0, 0, 0, 0, 1});
    CPortfolioCalc calc;
    AddSecurityHolding(calc, market, Security(1, 1, 100, 100), client, kRur, 1, CAsset(), c);
    AddSecurityHolding(calc, market, Security(2, 1, 100, 100), client, kRur, 1, AssetWith(1, Figures(5, 0, 0, 5)), c);
    AddSecurityHolding(calc, market, Security(3, 1, 100, 100), client, kRur, 2, AssetWith(1, Figures(7, 0, 0, 7)), c);
    AddSecurityHolding(calc, market, Security(4, 1, 100, 100, 1, 1.0, kUsd), client, kUsd, 1,
                       AssetWith(1, Figures(9, 0, 0, 9)), c);
    const std::vector<CRiskKey> order = {
        CRiskKey::CurrencyTotal(kRur), CRiskKey::AssetTotal(kRur, 1),
        {64, kRur, 1, 1, 1},           {64, kRur, 1, 2, 1},
        CRiskKey::AssetTotal(kRur, 2), {64, kRur, 1, 3, 2},
        CRiskKey::CurrencyTotal(kUsd), CRiskKey::AssetTotal(kUsd, 1),
        {64, kUsd, 1, 4, 1},           kPortfolio,
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        calc.Calculate(nullptr);
        std::vector<CRiskKey> filed;
        for (const auto& [key, p] : calc.Positions) filed.push_back(key);
        EXPECT_EQ(filed, order);
        EXPECT_EQ(calc.Positions.at(CRiskKey::AssetTotal(kRur, 1)).Registers.at(8)[kFigBalance], 500);
        EXPECT_EQ(calc.Positions.at(CRiskKey::AssetTotal(kRur, 2)).Registers.at(8)[kFigBalance], 700);
        EXPECT_EQ(calc.Positions.at(CRiskKey::AssetTotal(kUsd, 1)).Registers.at(8)[kFigBalance], 900);
        // Values: 5 x 100 + 7 x 100 in RUR, 9 x 100 USD at 90.
        EXPECT_EQ(calc.Value, 1200 + 81000);
        EXPECT_DOUBLE_EQ(calc.Positions.at(CRiskKey::CurrencyTotal(kUsd)).CurrencyRate, 90.0);
    }
}

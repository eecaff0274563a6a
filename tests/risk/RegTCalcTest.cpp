#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "risk/RegTCalc.h"
#include "risk/RegTRequirement.h"

using namespace qxa;

namespace {

// Legs of one base asset "XYZ" trading at 100.
RegTPosition Call(const char* code, int64_t qty, int64_t mult, double premium, double strike, double coefA,
                  int64_t days = 30, int64_t buy = 0, int64_t sell = 0) {
    return RegTPosition(code, "XYZ", buy, sell, qty, mult, premium, 100.0, strike, coefA, 0.5, days, kRegTCall);
}
RegTPosition Put(const char* code, int64_t qty, int64_t mult, double premium, double strike, double coefB,
                 int64_t days = 30, int64_t buy = 0, int64_t sell = 0) {
    return RegTPosition(code, "XYZ", buy, sell, qty, mult, premium, 100.0, strike, 0.5, coefB, days, kRegTPut);
}
// A share at 100: 50 per long share (coefficient A 0.5), 150 per short share (B 1.5).
RegTPosition Stock(int64_t qty, int64_t buy = 0, int64_t sell = 0) {
    return RegTPosition("XYZ", "", buy, sell, qty, 1, 7.0, 100.0, 0.0, 0.5, 1.5, 0, kRegTStock);
}

// The three scenario figures of the single base asset, read from the full dump.
struct Figures {
    double reg = 0, regSell = 0, regBuy = 0, maxReg = 0;
};

double After(const std::string& text, const std::string& label) {
    const size_t at = text.rfind(label);
    EXPECT_NE(at, std::string::npos) << label << " in " << text;
    return at == std::string::npos ? -1 : std::stod(text.substr(at + label.size()));
}

Figures Scenarios(std::vector<RegTPosition> positions) {
    Figures f;
    std::vector<std::string> lines;
    EXPECT_TRUE(RegTCalc(positions, 2, &f.maxReg, &lines));
    for (const std::string& line : lines) {
        if (line.rfind("RegPairBAj=", 0) == 0) f.reg = After(line, " = ");
        if (line.rfind("RegPairSellBAj=", 0) == 0) f.regSell = After(line, " = ");
        if (line.rfind("RegPairBuyBAj=", 0) == 0) f.regBuy = After(line, "\nRegBuyBAj=");
    }
    return f;
}

}  // namespace

TEST(RegTCalc, LegRequirements) {
    struct Case {
        const char* name;
        RegTPosition leg;
        int64_t q;
        double expected;
    } cases[] = {
        // Short call, coefficient 0.5: 20 % and 10 %: max(0.2 x 100 - (105 - 100), 0.1 x 100) = 15.
        {"short call 0.5", Call("C", -1, 1, 5, 105, 0.5), -1, 15},
        // Coefficient 0.6: 24 % and 12 %: max(24 - 0, 12) = 24 at strike 100.
        {"short call 0.6", Call("C", -1, 1, 5, 100, 0.6), -1, 24},
        // Far out of the money: max(20 - 30, 10) = 10.
        {"short call floor", Call("C", -1, 1, 5, 130, 0.5), -1, 10},
        // Short put on coefficient B: max(20 - (100 - 95), 0.1 x 95) = 15; far out: max(20 - 40, 6) = 6.
        {"short put", Put("P", -1, 1, 4, 95, 0.5), -1, 15},
        {"short put floor", Put("P", -1, 1, 4, 60, 0.5), -1, 6},
        {"long call: premium", Call("C", 1, 1, 5, 105, 0.5), 1, 5},
        {"flat put: premium", Put("P", 0, 1, 4, 95, 0.5), 0, 4},
        {"long stock: A x S", Stock(1), 1, 50},
        {"short stock: B x S", Stock(-1), -1, 150},
        {"other kind", RegTPosition("F", "XYZ", 0, 0, -1, 1, 5, 100, 100, 0.5, 0.5, 0, 'F'), -1, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RegTLegRequirement(c.leg, c.q), c.expected) << c.name;
}

TEST(RegTCalc, StockConstruction) {
    // A stock is its own base asset and has no premium; the working quantities are multiplied.
    const RegTPosition s("ABC", "", 3, 2, 10, 5, 9.0, 100.0, 0.0, 0.5, 1.5, 0, kRegTStock);
    EXPECT_EQ(s.BaseAsset, "ABC");
    EXPECT_EQ(s.OptionPrice, 0.0);
    EXPECT_EQ(s.RestAfterSell, 40);  // (10 - 2) x 5
    EXPECT_EQ(s.RestBuy, 15);        // 3 x 5
    const RegTPosition c("ABC C", "", 0, 0, -1, 100, 3.0, 100.0, 105.0, 0.5, 0.5, 30, kRegTCall);
    EXPECT_EQ(c.BaseAsset, "");  // an option without a base asset stays out of the calculation
    EXPECT_EQ(c.OptionPrice, 3.0);
}

TEST(RegTCalc, PairRequirementsFollowTheShortLeg) {
    RegTPosition call = Call("C", -1, 100, 5, 100, 0.5);  // short: 20
    RegTPosition put = Put("P", -1, 100, 4, 95, 0.5);     // short: 15
    call.Id = 1;
    put.Id = 2;
    double r = -1;
    // A short straddle pairs with the call first only.
    EXPECT_TRUE(RegTPairRequirement(call, put, -100, -100, kRegTCurrent, r));
    EXPECT_DOUBLE_EQ(r, 20);  // max(20, 15)
    EXPECT_FALSE(RegTPairRequirement(put, call, -100, -100, kRegTCurrent, r));
    EXPECT_EQ(r, 0);
    // Nothing pairs from a long first leg.
    EXPECT_FALSE(RegTPairRequirement(call, put, 100, -100, kRegTCurrent, r));
    // Against buy orders a short leg pairs with itself at no requirement, even where
    // no row pairs it.
    RegTPosition shortStock = Stock(-10);
    shortStock.Id = 3;
    EXPECT_TRUE(RegTPairRequirement(shortStock, shortStock, -10, 5, kRegTAgainstBuy, r));
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(RegTPairRequirement(shortStock, shortStock, -10, 5, kRegTCurrent, r));
    // A spread whose long leg expires first protects nothing: the two legs' own requirements.
    const RegTPosition shortLong = Call("C1", -1, 100, 5, 100, 0.5, 60);
    const RegTPosition early = Call("C2", 1, 100, 2, 110, 0.5, 30);
    EXPECT_TRUE(RegTPairRequirement(shortLong, early, -100, 100, kRegTCurrent, r));
    EXPECT_DOUBLE_EQ(r, 22);  // 20 + 2
    // A long call of a lower strike: the premium difference max(8 - 5, 0) = 3.
    const RegTPosition inTheMoney = Call("C3", 1, 100, 8, 90, 0.5, 30);
    EXPECT_TRUE(RegTPairRequirement(Call("C", -1, 100, 5, 100, 0.5), inTheMoney, -100, 100, kRegTCurrent, r));
    EXPECT_DOUBLE_EQ(r, 3);
}

// Every pairing, each scenario worked out by hand. Legs are quoted per unit; a
// multiplier of 100 makes one contract 100 units. "Opt" is the option value
// long + short (q x premium), which every scenario takes off.
TEST(RegTCalc, StrategyPairings) {
    struct Case {
        const char* name;
        std::vector<RegTPosition> legs;
        Figures expected;
    } cases[] = {
        // Naked short call, leg 15, premium 5: 100 x 15 = 1500, Opt -500 -> 2000 in
        // every scenario (scenario 3: max(1500 + 500, 0) as the rest after sells).
        {"naked short call", {Call("C105", -1, 100, 5, 105, 0.5)}, {2000, 2000, 2000, 2000}},
        // Long stock alone: 10 x 50 = 500 everywhere.
        {"long stock", {Stock(10)}, {500, 500, 500, 500}},
        // Covered call: call 15, stock 50; pair max(50 + max(100 - 105, 0) - 5, 50) = 50,
        // SortPos 50 - 15 - 50 = -15; q = min(100, 100): 100 x 50 = 5000, Opt -500 -> 5500.
        // Scenario 2 the same; scenario 3 has no short left: max(0 + 500, 0) = 500.
        {"covered call", {Call("C105", -1, 100, 5, 105, 0.5), Stock(100)}, {5500, 5500, 500, 5500}},
        // Covered put: put max(20 - 5, 9.5) = 15, short stock 150; pair
        // max(150 + max(95 - 100, 0) - 4, 150) = 150; 100 x 150 = 15000, Opt -400 -> 15400.
        {"covered put", {Put("P95", -1, 100, 4, 95, 0.5), Stock(-100)}, {15400, 15400, 400, 15400}},
        // Short straddle: call 20 (strike 100), put 15; pair max(20, 15) = 20, SortPos -15;
        // 100 x 20 = 2000, Opt -500 - 400 -> 2900 (against 2500 + 1900 naked).
        {"short straddle",
         {Call("C100", -1, 100, 5, 100, 0.5), Put("P95", -1, 100, 4, 95, 0.5)},
         {2900, 2900, 900, 2900}},
        // Call spread: short 100 (20), long 110 (premium 2) of the same expiry; pair
        // min(110 - 100, 22) = 10; 100 x 10 = 1000, Opt 200 - 500 -> 1300.
        {"call spread",
         {Call("C100", -1, 100, 5, 100, 0.5), Call("C110", 1, 100, 2, 110, 0.5)},
         {1300, 1300, 300, 1300}},
        // Put spread: short 100 (20), long 90 (2) living longer; min(100 - 90, 22) = 10 -> 1300.
        {"put spread",
         {Put("P100", -1, 100, 5, 100, 0.5), Put("P90", 1, 100, 2, 90, 0.5, 60)},
         {1300, 1300, 300, 1300}},
        // A leg left over: 2 short calls against 100 shares. Scenario 1 pairs 100 and, the
        // legs being paired, charges no single: 5000 + 1000 = 6000. Scenario 2 pairs 100
        // and charges the other 100 calls alone: 5000 + 100 x 15 + 1000 = 7500. Scenario 3:
        // max(1500 + 1000, 0) = 2500. The largest, 7500, counts.
        {"leg left over", {Call("C105", -2, 100, 5, 105, 0.5), Stock(100)}, {6000, 7500, 2500, 7500}},
        // Sell orders: 4 of 10 shares sold leave 6 x 50 = 300 after sells; now 500.
        {"long stock with sells", {Stock(10, 0, 4)}, {500, 300, 300, 500}},
        // A buy order for a new long call: nothing now; after buys its premium
        // 200 x 3 = 600 (max(600, 600)), and unnetted 600 -> max(0, 0, 600, 0 + 600).
        {"buy of a long call", {Call("C110", 0, 100, 3, 110, 0.5, 30, 2)}, {0, 0, 600, 600}},
        // A short call bought back by its own order: the call pairs with itself against
        // the buy at 0 (SortPos 0 - 15 - 5 = -20); what is left is the rest after sells
        // max(0 + 500, 0) = 500, so the current 2000 counts.
        {"short call bought back", {Call("C105", -1, 100, 5, 105, 0.5, 30, 1)}, {2000, 2000, 500, 2000}},
    };
    for (const Case& c : cases) {
        const Figures f = Scenarios(c.legs);
        EXPECT_DOUBLE_EQ(f.reg, c.expected.reg) << c.name;
        EXPECT_DOUBLE_EQ(f.regSell, c.expected.regSell) << c.name;
        EXPECT_DOUBLE_EQ(f.regBuy, c.expected.regBuy) << c.name;
        EXPECT_DOUBLE_EQ(f.maxReg, c.expected.maxReg) << c.name;
    }
}

// Two short calls against one holding of 300 shares. The stock covers the
// first call's 100 units, and its other 200 shares the second call's 200.
// Carrying the first pair's running quantities into the second pair would
// charge the second pair min(200 shares left, 0 calls of the first pair) = 0,
// leaving 200 short calls and 200 shares uncharged now (6100). Selling all
// the shares takes scenario 2 down to the naked calls (4600), so the current
// positions decide MaxReg.
TEST(RegTCalc, EachPairUsesItsOwnLegsQuantities) {
    // Call A 105: leg 15, pair 50, SortPos -15. Call B 110: leg max(20 - 10, 10) = 10,
    // pair max(50 + 0 - 3, 50) = 50, SortPos -10.
    // Now: 100 x 50 + 200 x 50 = 15000, Opt -500 - 600 -> 16100.
    // After sells: A 100 x 15 + B 200 x 10 = 3500, + 1100 -> 4600; after buys the same.
    const Figures f = Scenarios({Call("A", -1, 100, 5, 105, 0.5), Call("B", -2, 100, 3, 110, 0.5), Stock(300, 0, 300)});
    EXPECT_DOUBLE_EQ(f.reg, 16100);
    EXPECT_DOUBLE_EQ(f.regSell, 4600);
    EXPECT_DOUBLE_EQ(f.regBuy, 4600);
    EXPECT_DOUBLE_EQ(f.maxReg, 16100);
}

// Kept as designed: a pair that saves nothing is not applied, but its legs are
// marked paired, so the current scenario charges them no single requirement.
// The scenario after sells charges every leg, and the largest scenario counts.
TEST(RegTCalc, UnsavingPairLegsAreChargedAfterSells) {
    // Short call 100 (20), long call 110 (2) expiring first: pair 22, SortPos 0.
    // Now: 0 + 0 - (200 - 500) = 300. After sells: 100 x 20 + 100 x 2 + 300 = 2500.
    const Figures f = Scenarios({Call("S", -1, 100, 5, 100, 0.5, 60), Call("L", 1, 100, 2, 110, 0.5, 30)});
    EXPECT_DOUBLE_EQ(f.reg, 300);
    EXPECT_DOUBLE_EQ(f.regSell, 2500);
    EXPECT_DOUBLE_EQ(f.maxReg, 2500);
}

TEST(RegTCalc, BaseAssetsAddUp) {
    // Two base assets: 2000 for the naked call on XYZ, 10 x 25 for the stock ABC at 50.
    std::vector<RegTPosition> positions{
        Call("C105", -1, 100, 5, 105, 0.5), RegTPosition("ABC", "", 0, 0, 10, 1, 0, 50, 0, 0.5, 1.5, 0, kRegTStock),
        RegTPosition("NOBASE", "", 0, 0, -1, 100, 5, 100, 105, 0.5, 0.5, 30, kRegTCall)};
    double maxReg = -1;
    EXPECT_TRUE(RegTCalc(positions, 0, &maxReg, nullptr));
    EXPECT_DOUBLE_EQ(maxReg, 2250);
    EXPECT_EQ(positions[0].Id, 1u);
    EXPECT_EQ(positions[2].Id, 3u);  // numbered, though it takes no part
}

TEST(RegTCalc, EmptyAndMultiplierZero) {
    std::vector<RegTPosition> none;
    double maxReg = -1;
    EXPECT_TRUE(RegTCalc(none, 2, &maxReg, nullptr));
    EXPECT_EQ(maxReg, 0);
    // A multiplier of 0 is only ever multiplied: every quantity and figure is 0.
    std::vector<RegTPosition> zero{Call("C105", -3, 0, 5, 105, 0.5, 30, 2, 1), Stock(0)};
    maxReg = -1;
    EXPECT_TRUE(RegTCalc(zero, 0, &maxReg, nullptr));
    EXPECT_EQ(maxReg, 0);
}

TEST(RegTCalc, NegativeOrderQuantitiesAreRefused) {
    struct Case {
        const char* name;
        RegTPosition bad;
        const char* line;
    } cases[] = {
        {"buy", Call("C", -1, 100, 5, 105, 0.5, 30, -1, 0), "Buy position must be positive value"},
        {"sell", Call("C", -1, 100, 5, 105, 0.5, 30, 0, -1), "Sell position must be positive value"},
        // A negative multiplier makes a positive order quantity negative.
        {"multiplier", Call("C", -1, -100, 5, 105, 0.5, 30, 1, 0), "Buy position must be positive value"},
    };
    for (const Case& c : cases) {
        std::vector<RegTPosition> positions{Stock(10), c.bad,
                                            RegTPosition("ABC", "", 0, 0, 5, 1, 0, 50, 0, 0.5, 1.5, 0, kRegTStock)};
        std::vector<std::string> lines;
        double maxReg = -1;
        EXPECT_FALSE(RegTCalc(positions, 2, &maxReg, &lines)) << c.name;
        EXPECT_EQ(maxReg, 0) << c.name;
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(positions[1].Id, 2u) << c.name;
        EXPECT_EQ(positions[2].Id, 0u) << c.name;  // the walk stopped before it
        // Without a dump nothing is written, and the answer is the same.
        positions[2].Id = 0;
        lines.clear();
        EXPECT_FALSE(RegTCalc(positions, 0, &maxReg, &lines)) << c.name;
        EXPECT_TRUE(lines.empty()) << c.name;
    }
}

TEST(RegTCalc, DuplicateCodesOnlyWithTheFullDump) {
    std::vector<RegTPosition> positions{Stock(10), Call("Z", -1, 100, 5, 105, 0.5), Stock(10),
                                        Call("Z", -1, 100, 5, 105, 0.5)};
    std::vector<std::string> lines;
    double maxReg = -1;
    EXPECT_FALSE(RegTCalc(positions, 2, &maxReg, &lines));
    EXPECT_EQ(maxReg, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"RegT: Error: duplicate positions for XYZ",
                                               "RegT: Error: duplicate positions for Z"}));
    // Below the full dump they are four legs. After sells (the largest): each call
    // pairs with the 10 + 10 shares in turn, 20 x 50 = 1000; the calls' other 80 and
    // 100 units are charged alone, 180 x 15 = 2700; option value -1000: 4700.
    lines.clear();
    EXPECT_TRUE(RegTCalc(positions, 1, &maxReg, &lines));
    EXPECT_EQ(lines.size(), 4u);  // the position lines
    EXPECT_DOUBLE_EQ(maxReg, 4700);
}

TEST(RegTCalc, DumpLines) {
    std::vector<RegTPosition> positions{Call("C105", -1, 100, 5, 105, 0.5), Stock(100)};
    std::vector<std::string> lines;
    double maxReg = 0;
    ASSERT_TRUE(RegTCalc(positions, 2, &maxReg, &lines));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "C105;100;100;5;0.5;0.5;-1;0;0;XYZ;C;30;105");
    EXPECT_EQ(lines[1], "XYZ;1;100;0;0.5;1.5;100;0;0;XYZ;S;0;0");
    EXPECT_EQ(lines[2], "---- Reg without orders for XYZ ----");
    // The pair of places 0 and 1 of two legs is number 0 x 2 + 1 + 1 = 2.
    EXPECT_EQ(lines[3],
              "id=2 {id=1 sec=C105 CloseShort=0.000000}{id=2 sec=XYZ CloseShort=0.000000} SortPos=-15.000000 "
              "Reg2nm=50.000000");
    EXPECT_EQ(lines[4], "---- sorted pairs ----");
    EXPECT_EQ(lines[5],
              "id=2 {id=1 sec=C105 CloseShort=-5.000000}{id=2 sec=XYZ CloseShort=0.000000} SortPos=-15.000000 "
              "Reg2nm=50.000000");
    EXPECT_EQ(lines[6], "====================");
    EXPECT_EQ(lines[7],
              "RegPairBAj=5000.000000\nRegSingleBAj=0.000000\nCloseValueBAj=0.000000\n"
              "//RegBAj = RegPairBAj + RegSingleBAj - (LongOptValueBAj + ShortOptValueBAj)\n"
              "  RegBAj = 5000.000000+0.000000 - (0.000000+-500.000000) = 5500.000000");
    EXPECT_EQ(lines[8], "---- Reg with sell orders for XYZ ----");
    // The register lines of scenario 2: before and after the pair takes 100 of each.
    const auto reg = std::find(lines.begin(), lines.end(),
                               "C105 Qreg_minus=-100 sum=5000.000000 Reg1_minus=15.000000\n"
                               "XYZ Qreg_minus=100 sum=5000.000000 Reg1_minus=50.000000\n Qreg_nm=100");
    ASSERT_NE(reg, lines.end());
    EXPECT_EQ(*(reg + 1), "C105 Qreg_minus=0\nXYZ Qreg_minus=0");
    EXPECT_EQ(lines[lines.size() - 2], "===========");
    EXPECT_EQ(lines.back(), "MaxReg=5500.000000");
    // Level 1: the position lines only.
    lines.clear();
    ASSERT_TRUE(RegTCalc(positions, 1, &maxReg, &lines));
    EXPECT_EQ(lines.size(), 2u);
}

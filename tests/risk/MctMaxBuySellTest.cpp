// The pieces a multi-currency client may still buy and sell of one security,
// worked out by hand: capital 1000.00 (100000 hundredths), requirements
// 200.00 actual and 300.00 planned unless a case says otherwise, a piece worth
// 10.00 (1000 hundredths).
#include <gtest/gtest.h>

#include "risk/MctMaxBuySell.h"

namespace qxa {
namespace {

struct Case {
    const char* name;
    int64_t balance;
    bool shortSelling;
    int64_t additionalSellLimit;
    double unitValue;
    double longRate;
    double shortRate;
    int64_t maxBuy;
    int64_t maxSell;
};

TEST(MctMaxBuySell, TheTableOfCases) {
    // Available: F + planned - actual = capital - actual = 80000.
    const Case cases[] = {
        // 80000 / (0.5 x 1000) = 160; short selling: 80000 / (0.25 x 1000) + 10 x (1 + 0.5 / 0.25) = 350.
        {"long, short selling", 10, true, 0, 1000, 0.5, 0.25, 160, 350},
        // Without short selling or a limit: the balance.
        {"long, no short selling", 10, false, 0, 1000, 0.5, 0.25, 160, 10},
        {"short, no short selling", -10, false, 0, 1000, 0.5, 0.25, 160 + 15, 0},
        // Short 10: buying first covers 10 x (1 + 0.25 / 0.5) = 15 pieces of margin.
        {"short, short selling", -10, true, 0, 1000, 0.5, 0.25, 175, 320},
        // A limit of 5: t = (F + position planned 50 - actual 30) / 250 + 30 = 70020 / 250 + 30 = 310
        // against L = 10 + 5 = 15.
        {"additional sell limit", 10, false, 5, 1000, 0.5, 0.25, 160, 15},
        // A limit that leaves nothing: L = -20 + 5 is not positive; buying covers 20 x 1.5.
        {"additional sell limit, short", -20, false, 5, 1000, 0.5, 0.25, 190, 0},
        // A piece without value: the divisors are 1.0.
        {"no unit value", 0, true, 0, 0.0000001, 0.5, 0.25, 80000, 80000},
        // A rate of 0 over a priced piece divides by 0: no figure, not a wrapped integer.
        {"long rate 0", 0, true, 0, 1000, 0.0, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        MctLimitInputs in;
        in.capital = 100000;
        in.actualRequirement = 20000;
        in.plannedRequirement = 30000;
        in.positionActual = 30;
        in.positionPlanned = 50;
        in.unitValue = c.unitValue;
        in.longRate = c.longRate;
        in.shortRate = c.shortRate;
        in.balance = c.balance;
        in.shortSelling = c.shortSelling;
        in.additionalSellLimit = c.additionalSellLimit;
        const MctLimits out = MctMaxBuySell(in);
        EXPECT_EQ(out.maxBuy, c.maxBuy) << c.name;
        EXPECT_EQ(out.maxSell, c.maxSell) << c.name;
    }
}

TEST(MctMaxBuySell, NoFreeCapitalGivesNothingToBuy) {
    MctLimitInputs in;
    in.capital = 10000;
    in.actualRequirement = 20000;
    in.plannedRequirement = 20000;
    in.unitValue = 1000;
    in.longRate = in.shortRate = 0.5;
    in.balance = 4;
    EXPECT_EQ(MctMaxBuySell(in).maxBuy, 0);
    EXPECT_EQ(MctMaxBuySell(in).maxSell, 4);
}

}  // namespace
}  // namespace qxa

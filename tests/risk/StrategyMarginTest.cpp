// The requirement of one unit of each option strategy and the units the legs
// make. Unless a case says otherwise every leg has point cost 1 hundredth per
// price unit and lot 100, and the underlying stands at P = 15000, so
// S = round(P x pcU) = 15000.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "risk/StrategyFixtures.h"
#include "risk/StrategyMargin.h"

namespace {

using namespace qxa;
using namespace strategytest;

StrategyLegFigures Underlying(int64_t quantity, int32_t price = 15000) {
    StrategyLegFigures f;
    f.pointCost = 1.0;
    f.price = price;
    f.theoretical = price;
    f.quantity = quantity;
    return f;
}

StrategyLegFigures Leg(int32_t strike, int32_t premium, int64_t quantity, int64_t lot = 100, double pointCost = 1.0) {
    StrategyLegFigures f;
    f.pointCost = pointCost;
    f.lot = lot;
    f.strike = strike;
    f.theoretical = premium;
    f.quantity = quantity;
    return f;
}

struct StrategyCase {
    const char* name;
    uint32_t type;
    StrategyLegFigures underlying;
    StrategyLegFigures first;
    std::optional<StrategyLegFigures> second;
    int64_t requirement;
    int64_t units;
};

const std::vector<StrategyCase> kCases = {
    // 15000 x 1 x 100 x 0.5; min(3, 500 / 100).
    {"covered call, 3 short lots against 500 shares", kStrategyCoveredCall, Underlying(500), Leg(16000, 300, -3),
     std::nullopt, 750000, 3},
    // min(7, 450 / 100 = 4): the shares are divided as integers.
    {"covered call limited by the shares", kStrategyCoveredCall, Underlying(450), Leg(16000, 300, -7), std::nullopt,
     750000, 4},
    // 100 x |1500 - 800|; min(2, 5).
    {"call spread by premium", kStrategyCallSpreadByPremium, Underlying(0), Leg(15000, 800, -2), Leg(14000, 1500, 5),
     70000, 2},
    // 100 x |14000 - 15000|.
    {"call spread by strike", kStrategyCallSpreadByStrike, Underlying(0), Leg(15000, 800, -2), Leg(14000, 1500, 5),
     100000, 2},
    // 100 x |400 - 900|; min(4, 1).
    {"put spread by premium", kStrategyPutSpreadByPremium, Underlying(0), Leg(15000, 900, -4), Leg(14000, 400, 1),
     50000, 1},
    // 100 x |14200 - 15000|; min(4, 6).
    {"put spread by strike", kStrategyPutSpreadByStrike, Underlying(0), Leg(15000, 900, -4), Leg(14200, 400, 6), 80000,
     4},
    // 15000 x 100 x 0.5 + round(max(16000 - 15000, 0)); min(5, 300 / 100).
    {"covered put in the money", kStrategyCoveredPut, Underlying(-300), Leg(16000, 1200, -5), std::nullopt, 751000, 3},
    // The strike below the price adds nothing: max(14000 - 15000, 0) = 0.
    {"covered put out of the money", kStrategyCoveredPut, Underlying(-300), Leg(14000, 100, -1), std::nullopt, 750000,
     1},
    // Call r1 = 300 + max(3000 - 1000, 1500) = 2300, R1 = 230000; put r2 = 250 +
    // max(3000 - 1000, 1400) = 2250, R2 = 225000; R1 + 250 x 100; min(2, 3).
    {"short straddle charged on the call", kStrategyShortStraddle, Underlying(0), Leg(16000, 300, -2),
     Leg(14000, 250, -3), 255000, 2},
    // Put r2 = 800 + max(3000 - 0, 1550) = 3800, R2 = 380000 > R1; R2 + 300 x 100.
    {"short straddle charged on the put", kStrategyShortStraddle, Underlying(0), Leg(16000, 300, -2),
     Leg(15500, 800, -1), 410000, 1},
    // 100 x (300 + max(0.2 x 15000 - (16000 - 15000), 0.1 x 15000)).
    {"short call out of the money", kStrategyShortCall, Underlying(0), Leg(16000, 300, -4), std::nullopt, 230000, 4},
    // 20 % of S less 5000 falls below 10 % of S: 100 x (300 + 1500).
    {"short call far out of the money", kStrategyShortCall, Underlying(0), Leg(20000, 300, -1), std::nullopt, 180000,
     1},
    // The price above the strike: 100 x (250 + max(3000 - (15000 - 14000), 0.1 x 14000)).
    {"short put below the price", kStrategyShortPut, Underlying(0), Leg(14000, 250, -2), std::nullopt, 225000, 2},
    // 20 % of S less 5000 falls below 10 % of K: 100 x (50 + 1000).
    {"short put far below the price", kStrategyShortPut, Underlying(0), Leg(10000, 50, -1), std::nullopt, 105000, 1},
    // 1250 x 1 x 100; units are the long quantity.
    {"long call", kStrategyLongCall, Underlying(0), Leg(15000, 1250, 7), std::nullopt, 125000, 7},
    {"long put", kStrategyLongPut, Underlying(0), Leg(15000, 400, 2), std::nullopt, 40000, 2},
    // Four decimals: pc = 0.01, so 12350 x 0.01 x 1 = 123.5 rounds away from zero.
    {"half a hundredth rounds away from zero", kStrategyLongCall, Underlying(0), Leg(15000, 12350, 1, 1, 0.01),
     std::nullopt, 124, 1},
};

TEST(StrategyMargin, EachTypeOnWorkedCases) {
    for (const StrategyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        int64_t requirement = -1;
        const StrategyLegFigures* second = c.second ? &*c.second : nullptr;
        EXPECT_EQ(StrategyMargin(c.type, requirement, c.underlying, c.first, second), c.units);
        EXPECT_EQ(requirement, c.requirement);
    }
}

TEST(StrategyMargin, ATypeOutsideTheRangeOrATwoOptionTypeWithoutItsSecondLegMakesNothing) {
    const StrategyLegFigures u = Underlying(500);
    const StrategyLegFigures leg = Leg(15000, 800, -2);
    for (uint32_t type : {0u, 12u, 255u}) {
        SCOPED_TRACE(type);
        int64_t requirement = 999;
        EXPECT_EQ(StrategyMargin(type, requirement, u, leg, &leg), 0);
        EXPECT_EQ(requirement, 0);
    }
    for (uint32_t type : {kStrategyCallSpreadByPremium, kStrategyCallSpreadByStrike, kStrategyPutSpreadByPremium,
                          kStrategyPutSpreadByStrike, kStrategyShortStraddle}) {
        SCOPED_TRACE(type);
        int64_t requirement = 999;
        EXPECT_EQ(StrategyMargin(type, requirement, u, leg, nullptr), 0);
        EXPECT_EQ(requirement, 0);
    }
}

TEST(StrategyMargin, PointCostInHundredthsFollowsTheDecimals) {
    struct {
        uint8_t decimals;
        double expected;
    } cases[] = {{0, 250.0}, {1, 25.0}, {2, 2.5}, {4, 0.025}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.decimals));
        EXPECT_DOUBLE_EQ(PointCostInHundredths(2.5, c.decimals), c.expected);
    }
}

class CachedStrategyMargin : public ::testing::Test {
protected:
    void SetUp() override {
        FillCache(s, templates);
        ASSERT_TRUE(PutSecurity(s, Market14(100, "XYZ", 15000)));
        ASSERT_TRUE(PutSecurity(s, Option(101, "XYZ", true, 16000, 300)));
        ASSERT_TRUE(PutSecurity(s, Option(102, "XYZ", true, 14000, 1500)));
        // A board whose lot the server left at 0.
        ASSERT_TRUE(PutSecurity(s, Option(103, "XYZ", true, 16000, 300, 20000, 0)));
        underlying = {s.securities.Get(100), 500, 0};
        shortCall = {s.securities.Get(101), -3, 0};
        longCall = {s.securities.Get(102), 5, 0};
    }
    CacheStores s;
    CRiskTemplateStore templates;
    StrategyLeg underlying;
    StrategyLeg shortCall;
    StrategyLeg longCall;
};

TEST_F(CachedStrategyMargin, TheLegsAreReadFromTheirSecurities) {
    int64_t requirement = 0;
    // 15000 x 1 x 100 x 0.5 with the option's board lot of 100.
    EXPECT_EQ(CalcStrategyMargin(s, kStrategyCoveredCall, requirement, &underlying, &shortCall, nullptr), 3);
    EXPECT_EQ(requirement, 750000);
    // 100 x |1500 - 300|.
    EXPECT_EQ(CalcStrategyMargin(s, kStrategyCallSpreadByPremium, requirement, &underlying, &shortCall, &longCall), 3);
    EXPECT_EQ(requirement, 120000);
}

TEST_F(CachedStrategyMargin, ABoardLotOf0CountsAs1) {
    const StrategyLeg call{s.securities.Get(103), -3, 0};
    int64_t requirement = 0;
    // min(3, 500 / 1); 15000 x 1 x 1 x 0.5.
    EXPECT_EQ(CalcStrategyMargin(s, kStrategyCoveredCall, requirement, &underlying, &call, nullptr), 3);
    EXPECT_EQ(requirement, 7500);
}

TEST_F(CachedStrategyMargin, AMissingLegOrSecurityIsNeverRead) {
    const StrategyLeg none{nullptr, -3, 0};
    int64_t requirement = 999;
    // Without the underlying or the first leg the requirement stays as it was.
    EXPECT_EQ(CalcStrategyMargin(s, kStrategyShortCall, requirement, nullptr, &shortCall, nullptr), 0);
    EXPECT_EQ(CalcStrategyMargin(s, kStrategyShortCall, requirement, &underlying, nullptr, nullptr), 0);
    EXPECT_EQ(CalcStrategyMargin(s, kStrategyShortCall, requirement, &none, &shortCall, nullptr), 0);
    EXPECT_EQ(CalcStrategyMargin(s, kStrategyShortCall, requirement, &underlying, &none, nullptr), 0);
    EXPECT_EQ(requirement, 999);
    // A second leg without its security is a spread without its second leg.
    EXPECT_EQ(CalcStrategyMargin(s, kStrategyCallSpreadByStrike, requirement, &underlying, &shortCall, &none), 0);
    EXPECT_EQ(requirement, 0);
    // A type outside the range clears the requirement whatever the legs.
    requirement = 999;
    EXPECT_EQ(CalcStrategyMargin(s, 12, requirement, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(requirement, 0);
}

}  // namespace

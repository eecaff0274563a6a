// A security's risk record completed from the security alone: only what is
// missing is filled, and the board decides whether it is tradeable.
#include "cache/margin/SecRiskDefaults.h"

#include <gtest/gtest.h>

#include "Securities.h"

using namespace qxa;

namespace {

// The coefficient is in hundredths of a percent: 5000 / 10000 gives the 0.5 expected as a rate
// below. The first two percents turn up as percent1 and percent2.
CSecurityData Share(uint8_t market) {
    CSecurityData s = test::Record(7, market, "ALFA", "Alfa", {1});
    s.m_baseCoefficient = 5000;  // 50 %
    s.m_basePercents = {80, 70, 100};
    return s;
}

TEST(CompleteCoefficients, FillsOnlyWhatIsMissing) {
    // Share places board 1 alone, so this pit is one of its boards and the pit of board 3 is not.
    // That difference is what turns tradeable from 1 to 0 in the third case.
    const CPit own = test::BoardPit(1, true);
    const CPit other = test::BoardPit(3);
    CSecRiskParams set;
    set.longRate = 0.2;
    // A 0 here is a value already set, so it must survive even though the security's own board
    // would give 1. In the same case the long rate stays 0.2 and its reserve stays 0.0, while the
    // short pair, still missing, is filled with 0.5.
    set.tradeable = 0;
    set.percent1 = 10;
    struct Case {
        const char* name;
        uint8_t market;
        const CPit* pit;
        CSecRiskParams record;
        double longRate, reserveLong, shortRate;
        uint8_t tradeable, derivatives, percent1, percent2;
    };
    const Case cases[] = {
        {"empty on its board", 1, &own, {}, 0.5, 0.5, 0.5, 1, 0, 80, 70},
        {"empty on any board", 1, nullptr, {}, 0.5, 0.5, 0.5, 1, 0, 80, 70},
        {"another security's board", 1, &other, {}, 0.5, 0.5, 0.5, 0, 0, 80, 70},
        {"derivatives market", 4, &own, {}, 0.5, 0.5, 0.5, 1, 1, 80, 70},
        {"values already set", 1, &own, set, 0.2, 0.0, 0.5, 0, 0, 10, 70},
    };
    for (const Case& c : cases) {
        // The record is completed in place, so each case works on its own copy.
        CSecRiskParams r = c.record;
        CompleteCoefficients(Share(c.market), c.pit, r);
        EXPECT_DOUBLE_EQ(r.longRate, c.longRate) << c.name;
        EXPECT_DOUBLE_EQ(r.reserveLongRate, c.reserveLong) << c.name;
        EXPECT_DOUBLE_EQ(r.shortRate, c.shortRate) << c.name;
        EXPECT_DOUBLE_EQ(r.reserveShortRate, c.shortRate) << c.name;
        EXPECT_EQ(r.tradeable, c.tradeable) << c.name;
        EXPECT_EQ(r.derivatives, c.derivatives) << c.name;
        EXPECT_EQ(r.percent1, c.percent1) << c.name;
        EXPECT_EQ(r.percent2, c.percent2) << c.name;
        // Status 0x0F: market orders and short sales, no purchases on credit.
        EXPECT_EQ(r.marketable, 1) << c.name;
        EXPECT_EQ(r.shortable, 1) << c.name;
        EXPECT_EQ(r.longable, 0) << c.name;
    }
}

}  // namespace

// A multi-currency client's grouped portfolio as an automation host gets it,
// on a session of the test server whose cache the test fills.
#include <gtest/gtest.h>

#include <string>

#include "automation/GroupedPortfolioExport.h"
#include "automation/Scripted.h"
#include "cache/ops/SecurityOps.h"
#include "risk/StrategyFixtures.h"

using namespace autotest;
using namespace strategytest;

namespace {

constexpr uint16_t kXyz = 100;
constexpr uint16_t kCall = 101;

void Fill(CTSClient& c) {
    c.Templates().Put(0, HalfTemplate());
    c.GetCache().Write([](CacheStores& s) {
        test::FillLists(s);
        CClient mct = MctClient();
        SetFixedChars(mct.m_code, "MCT1");
        PutClient(s, mct);
        CClient spot;
        spot.m_id = 2;
        SetFixedChars(spot.m_code, "SPOT");
        PutClient(s, spot);
        PutSecurity(s, Market14(kXyz, "XYZ", 15000));
        PutSecurity(s, Option(kCall, "XYZ", true, 15000, 500));
        Hold(s, kXyz, 500);
        Hold(s, kCall, -3);
    });
}

}  // namespace

// A short call of 3 lots against 500 shares, grouped by the savings of its strategies.
TEST(GroupedPortfolio, StrategiesByUnderlying) {
    Session t;
    Fill(t.Client());
    automation::CGroupedPortfolio p;
    std::string error;
    ASSERT_EQ(automation::GetGroupedPortfolio(t.Client(), "MCT1", error, p), 0) << error;
    EXPECT_EQ(p.client, "MCT1");
    ASSERT_EQ(p.groups.size(), 1u);
    const automation::GroupedUnderlying& g = p.groups[0];
    EXPECT_EQ(g.code, "XYZ");
    EXPECT_DOUBLE_EQ(g.price, 15000.0);  // hundredths: two decimals
    ASSERT_FALSE(g.strategies.empty());
    for (const automation::GroupedStrategy& st : g.strategies)
        EXPECT_EQ(st.name, automation::OptionStrategyNames[st.kind]);
    // The short call saves most on its own: a naked call of 3 units.
    EXPECT_EQ(g.strategies[0].name, "Naked Call");
    EXPECT_EQ(g.strategies[0].quantity, 3u);
    ASSERT_EQ(g.strategies[0].legs.size(), 1u);
    EXPECT_EQ(g.strategies[0].legs[0].quantity, -3);
    EXPECT_GT(g.strategies[0].requirement, 0.0);
    EXPECT_DOUBLE_EQ(g.saving, g.value - g.requirement);
}

TEST(GroupedPortfolio, OnlyForMultiCurrencyClients) {
    Session t;
    Fill(t.Client());
    automation::CGroupedPortfolio p;
    for (const char* client : {"SPOT", "NOBODY"}) {
        std::string error;
        EXPECT_EQ(automation::GetGroupedPortfolio(t.Client(), client, error, p), -2005);
        EXPECT_NE(error.find("szClient"), std::string::npos);
    }
    t.Client().OnRequestFailure();
    std::string error;
    EXPECT_EQ(automation::GetGroupedPortfolio(t.Client(), "MCT1", error, p), -2009);
}

TEST(OptionStrategyNames, ByKind) {
    EXPECT_STREQ(automation::OptionStrategyNames[0], "None");
    EXPECT_STREQ(automation::OptionStrategyNames[7], "Short Straddle");
    EXPECT_STREQ(automation::OptionStrategyNames[11], "Long Put");
}

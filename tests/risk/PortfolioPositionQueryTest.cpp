// A client's holding of one security started as the portfolio calculation
// starts it, under the client's template; refused for what the cache does not
// know and for markets the calculation does not value.
#include "risk/PortfolioPositionQuery.h"

#include <gtest/gtest.h>

#include "cache/Securities.h"
#include "cache/ops/ClientOps.h"
#include "model/FixedChars.h"
#include "risk/RiskTemplateStore.h"

using namespace qxa;

namespace {

class PortfolioPositionQuery : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [secid, market] : {std::pair{7, uint8_t{1}}, std::pair{8, uint8_t{9}}}) {
            CSecurityData share = test::Record(static_cast<uint16_t>(secid), market, "ALFA", "Alfa", {1});
            share.m_rateValue = 10100;
            share.m_prevClose = 9900;
            PutSecurity(s, share);
        }
        CClient client;
        client.m_id = 3;
        client.m_tradingFlag = 1;
        client.m_category = 2;
        SetFixedChars(client.m_code, "C3");
        PutClient(s, client);
    }
    CacheStores s;
    CRiskTemplateStore templates;
};

TEST_F(PortfolioPositionQuery, StartsTheHoldingOfAKnownClientAndSecurity) {
    CPortfolioPosition position;
    ASSERT_TRUE(GetPortfolioPosition(s, templates, 3, 7, position));
    EXPECT_EQ(position.ClientId, 3u);
    EXPECT_EQ(position.Price, 10100);
    EXPECT_EQ(position.PricePrev, 9900);
    EXPECT_EQ(position.Decimals, 2);
    EXPECT_EQ(position.LotSize, 1u);  // not a derivatives market
    EXPECT_NE(position.Flags, kNoTradingFlags);
}

TEST_F(PortfolioPositionQuery, TheClientsTemplateDecidesItsFlags) {
    CRiskTemplate risk;
    risk.m_flags.m_byte = 0x10;  // tradeable given as no
    templates.Put(5, risk);
    PutClientCategory(s, 2, 5);
    CPortfolioPosition withTemplate;
    ASSERT_TRUE(GetPortfolioPosition(s, templates, 3, 7, withTemplate));
    CPortfolioPosition without;
    PutClientCategory(s, 2, 0);
    ASSERT_TRUE(GetPortfolioPosition(s, templates, 3, 7, without));
    EXPECT_EQ(withTemplate.Flags & 0x11, 0x10);
    EXPECT_EQ(without.Flags & 0x11, 0x11);
}

TEST_F(PortfolioPositionQuery, RefusedLeavesTheRecordAsItWas) {
    struct Case {
        uint32_t client;
        uint16_t secid;
    };
    for (const Case c : {Case{3, 99}, Case{4, 7}, Case{3, 8}}) {  // no security, no client, market 9
        CPortfolioPosition position;
        position.ClientId = 77;
        EXPECT_FALSE(GetPortfolioPosition(s, templates, c.client, c.secid, position)) << c.client << " " << c.secid;
        EXPECT_EQ(position.ClientId, 77u);
    }
}

}  // namespace

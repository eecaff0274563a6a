// One client's risk record for a security in each of the three ways, and the
// packets that collect them for a list of clients.
#include <gtest/gtest.h>

#include <vector>

#include "model/DecimalScale.h"
#include "risk/ClientSecurityRisk.h"
#include "risk/PortfolioLoading.h"
#include "risk/RiskPackets.h"
#include "risk/SummaryFixtures.h"

using namespace qxa;
using namespace summarytest;

namespace {

constexpr uint8_t kBalanceAndAmount = kRiskBalance | kRiskAmount;
constexpr uint8_t kBalanceAndNet = kRiskBalance | kRiskAmountNet;

CPacketClientEntry Fresh(uint32_t clientId) {
    CPacketClientEntry e;
    e.Init(clientId);
    return e;
}

void ExpectSame(const CPacketClientEntry& a, const CPacketClientEntry& b) {
    EXPECT_EQ(a.clientId, b.clientId);
    EXPECT_EQ(a.quantity, b.quantity);
    EXPECT_EQ(a.money, b.money);
    EXPECT_EQ(a.spare, b.spare);
    EXPECT_EQ(a.factors, b.factors);
    EXPECT_DOUBLE_EQ(a.inverseRate, b.inverseRate);
}

class ClientSecurityRisk : public ::testing::Test {
protected:
    void SetUp() override {
        cache.Write([](CacheStores& s) { FillSummaries(s); });
        FillTemplates(templates);
    }
    CTSCache cache{nullptr};
    CRiskTemplateStore templates;
};

}  // namespace

// The mct client's margin record: 100 held; money 10000000 + the variation
// 100000; RegT 100 x lot 10 x 150.00 x 0.5 = 75000.00 = 7500000 hundredths.
TEST_F(ClientSecurityRisk, FromTheMarginRecord) {
    CPacketClientEntry e = Fresh(kMctClient);
    ASSERT_TRUE(CalcClientSecurityRisk(cache, templates, kMctClient, kMct, kBalanceAndAmount, e));
    EXPECT_EQ(e.quantity, 100);
    EXPECT_EQ(e.factors, (std::array<double, 4>{1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(e.money, 10100000);
    EXPECT_DOUBLE_EQ(e.inverseRate, 1.0);

    CPacketClientEntry net = Fresh(kMctClient);
    ASSERT_TRUE(CalcClientSecurityRisk(cache, templates, kMctClient, kMct, kBalanceAndNet, net));
    EXPECT_EQ(net.money, 10100000 - 7500000);

    // The amount alone leaves the balance and the factors as they were.
    CPacketClientEntry amount = Fresh(kMctClient);
    ASSERT_TRUE(CalcClientSecurityRisk(cache, templates, kMctClient, kMct, kRiskAmount, amount));
    EXPECT_EQ(amount.quantity, 0);
    EXPECT_EQ(amount.money, 10100000);

    // No margin record, no client, no security: false, the record untouched.
    struct Missing {
        uint32_t client;
        uint16_t security;
    };
    for (const Missing& m : {Missing{kSpot, kMct}, Missing{77, kMct}, Missing{kMctClient, 98}}) {
        CPacketClientEntry none = Fresh(m.client);
        EXPECT_FALSE(CalcClientSecurityRisk(cache, templates, m.client, m.security, kBalanceAndAmount, none));
        ExpectSame(none, Fresh(m.client));
    }
}

// The spot client's summary: its share's entry sits under the share's asset
// currency, and is found there; value 91000, free amount S13 90280.
TEST_F(ClientSecurityRisk, FromThePortfolioSummary) {
    CPacketClientEntry e = Fresh(kSpot);
    ASSERT_TRUE(CalcClientSecurityRiskBySummary(cache, templates, kSpot, kShare, kBalanceAndAmount, e));
    EXPECT_EQ(e.quantity, 10);
    EXPECT_EQ(e.factors, (std::array<double, 4>{0.5, 0.6, 1.0, 1.0}));
    EXPECT_EQ(e.money, 45500);  // 91000 x 0.5
    EXPECT_DOUBLE_EQ(e.inverseRate, 1.0);

    CPacketClientEntry net = Fresh(kSpot);
    ASSERT_TRUE(CalcClientSecurityRiskBySummary(cache, templates, kSpot, kShare, kBalanceAndNet, net));
    EXPECT_EQ(net.money, 45140);  // 90280 x 0.5

    CPacketClientEntry amount = Fresh(kSpot);
    ASSERT_TRUE(CalcClientSecurityRiskBySummary(cache, templates, kSpot, kShare, kRiskAmount, amount));
    EXPECT_EQ(amount.money, 91000);  // the first factor still 1.0

    CPacketClientEntry none = Fresh(77);
    EXPECT_FALSE(CalcClientSecurityRiskBySummary(cache, templates, 77, kShare, kBalanceAndAmount, none));
    ExpectSame(none, Fresh(77));
}

// The inverse rate of the security's currency to the client's: 1 / rate, and
// 1.0 where the rate is missing or 0.
TEST_F(ClientSecurityRisk, TheInverseRate) {
    struct Case {
        const char* name;
        std::optional<double> rate;
        double inverse;
    };
    const Case cases[] = {{"missing", std::nullopt, 1.0}, {"zero", 0.0, 1.0}, {"80", 80.0, 0.0125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.Write([&](CacheStores& s) {
            s.rates1.Clear();
            if (c.rate) s.rates1.Put(CurrencyIndex(kUsd), CurrencyIndex(kRur), *c.rate);
        });
        CPacketClientEntry e = Fresh(kSpot);
        ASSERT_TRUE(CalcClientSecurityRiskBySummary(cache, templates, kSpot, kForeign, kRiskBalance, e));
        EXPECT_DOUBLE_EQ(e.inverseRate, c.inverse);
        EXPECT_EQ(e.quantity, 0);  // not held
    }
}

// From the portfolio calculation of the client, or of its union: the
// holding's balance and coefficients; the amount is the portfolio's value,
// net of it the cover less the initial requirement.
TEST_F(ClientSecurityRisk, FromThePortfolioCalculation) {
    CPortfolioCalc calc;
    calc.SecurityFilter = {kShare};
    CRiskTemplate risk;
    ASSERT_TRUE(CalcClientMoney(cache, templates, {kSpot, false, true}, calc, &risk));
    calc.Calculate(&risk);
    ASSERT_NE(calc.Total(), nullptr);
    EXPECT_EQ(calc.Value, 91000);  // 10 x 1000 x 0.1 + 90000, rates 1
    const CPortfolioPosition& total = *calc.Total();
    const int64_t spare = static_cast<int64_t>(total.Cover - (total.CurrencyReqPlannedTotal + total.InitReq));
    EXPECT_GT(spare, 0);
    EXPECT_LT(spare, calc.Value);

    CPacketClientEntry e = Fresh(kSpot);
    ASSERT_TRUE(CalcClientSecurityRiskByPortfolio(cache, templates, kSpot, kShare, kBalanceAndAmount, e));
    EXPECT_EQ(e.quantity, 10);
    EXPECT_EQ(e.factors, (std::array<double, 4>{0.5, 0.6, 0.3, 0.4}));
    EXPECT_DOUBLE_EQ(e.inverseRate, 1.0);
    EXPECT_EQ(e.money, 45500);  // 91000 x 0.5

    CPacketClientEntry net = Fresh(kSpot);
    ASSERT_TRUE(CalcClientSecurityRiskByPortfolio(cache, templates, kSpot, kShare, kBalanceAndNet, net));
    EXPECT_EQ(net.money, RoundHalfAway(static_cast<double>(std::max<int64_t>(spare, 0)) * 0.5));

    // A member of a union: the union's holding, 5 + 3.
    CPacketClientEntry member = Fresh(kMember3);
    ASSERT_TRUE(CalcClientSecurityRiskByPortfolio(cache, templates, kMember3, kShare, kRiskBalance, member));
    EXPECT_EQ(member.quantity, 8);

    CPacketClientEntry none = Fresh(kSpot);
    EXPECT_FALSE(CalcClientSecurityRiskByPortfolio(cache, templates, kSpot, 98, kBalanceAndAmount, none));
    ExpectSame(none, Fresh(kSpot));
}

// Each packet keeps the request's kind, security and clients, and has one
// record per client in their order: filled as the single calculation fills
// it for the clients it takes, as initialised for the others.
TEST_F(ClientSecurityRisk, ThePacketsFillTheClientsTheyTake) {
    CSecPacketItem request(kBalanceAndAmount, kShare);
    request.clientIds = {kSpot, kMctClient, kMember3, 77};
    using Single =
        bool (*)(const CTSCache&, const CRiskTemplateStore&, uint32_t, uint16_t, uint8_t, CPacketClientEntry&);
    using Packet = CSecPacketItem (*)(const CTSCache&, const CRiskTemplateStore&, const CSecPacketItem&);
    struct Case {
        const char* name;
        Packet packet;
        Single single;
        std::vector<bool> taken;
    };
    const Case cases[] = {
        {"margin", &BuildMarginRiskPacket, &CalcClientSecurityRisk, {false, true, false, false}},
        {"portfolio", &BuildPortfolioRiskPacket, &CalcClientSecurityRiskByPortfolio, {true, true, true, false}},
        {"union", &BuildUnionRiskPacket, &CalcClientSecurityRiskByPortfolio, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CSecPacketItem item = c.packet(cache, templates, request);
        EXPECT_EQ(item.kind, request.kind);
        EXPECT_EQ(item.secId, kShare);
        EXPECT_EQ(item.clientIds, request.clientIds);
        ASSERT_EQ(item.results.size(), request.clientIds.size());
        for (std::size_t i = 0; i < request.clientIds.size(); ++i) {
            const uint32_t id = request.clientIds[i];
            CPacketClientEntry expected = Fresh(id);
            if (c.taken[i]) {
                ASSERT_TRUE(c.single(cache, templates, id, kShare, request.kind, expected));
            }
            ExpectSame(item.results[i], expected);
        }
    }
    // The margin packet fills the mct client's money; the portfolio one the
    // spot client's balance.
    EXPECT_EQ(BuildMarginRiskPacket(cache, templates, request).results[1].money, 10100000);
    EXPECT_EQ(BuildPortfolioRiskPacket(cache, templates, request).results[0].quantity, 10);
}

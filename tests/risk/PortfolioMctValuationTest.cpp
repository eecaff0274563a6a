// The portfolio of a multi-currency client from its margin record, figures
// worked out by hand: capital, ratios, one row's values and limits, the
// balance price at the security's default decimals, a security the cache no
// longer holds, and the security list.
#include <gtest/gtest.h>

#include "cache/Securities.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"
#include "risk/PortfolioMctValuation.h"
#include "risk/RiskTemplateStore.h"

namespace qxa::test {
namespace {

constexpr uint16_t kStock = 60;
constexpr uint16_t kListed = 61;
constexpr uint16_t kOffMarket = 62;
constexpr uint32_t kClient = 1;

CSecurityData Market14(uint16_t secid, const char* code) {
    CSecurityData s = Record(secid, 14, code, "Name", {1});
    s.m_rateValue = 15000;  // 150.00
    s.m_prevClose = 14000;
    s.m_classLetter = 'A';
    s.m_currency = 0;
    s.m_defaultDecimals = 2;
    return s;
}

CClient MctClient() {
    CClient c;
    c.m_id = kClient;
    SetFixedChars(c.m_code, "MCT1");
    c.m_tradingFlag = 1;
    c.m_kind = 4;
    c.m_moneyId = 1;
    c.m_marginPercent = 100;
    return c;
}

// The server's opening balance of the security position, with an average price.
void PutOpening(CacheStores& s, uint16_t sec, int64_t opening, double average) {
    CAsset values;
    CAssetFigures figures;
    figures[kFigOpening] = opening;
    values.SetFigures(kRegisterT0, figures);
    values.averagePrice = average;
    const uint32_t header = average != 0.0 ? kChangePrice : 0;
    ASSERT_TRUE(PutClientAsset(s, kClient, CAssetId::Security(sec), values,
                               {{kRegisterT0, kChangeOpening}, {kHeaderRegister, header}}, true));
}

class PortfolioMct : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        s.session.SetServerFlagLetters("A");
        ASSERT_TRUE(PutSecurity(s, Market14(kStock, "AAPL")));
        ASSERT_TRUE(PutSecurity(s, Market14(kListed, "MSFT")));
        ASSERT_TRUE(PutSecurity(s, Record(kOffMarket, 1, "SBER")));
        PutClient(s, MctClient());
        CRiskTemplate t;
        t.m_markets[14].m_coefficients.SetBase(0.5);
        templates.Put(0, t);
    }
    // Opening money 20000.00 and a commission of 5.00; 100 AAPL held from 140.00.
    void Holdings(double average = 0.0) {
        ASSERT_TRUE(s.margins.SetMoney(kClient, kMarginOpeningMoney | kMarginCommission, 2000000, 500, 0, 0, true));
        PutOpening(s, kStock, 100, average);
    }
    std::unique_ptr<CPortfolioMct> Value(std::string_view list = {}) {
        std::unique_ptr<CPortfolioMct> out;
        error.clear();
        EXPECT_TRUE(ValuePortfolioMct(s, templates, MctClient(), "MCT1", list, error, out)) << error;
        return out;
    }
    CacheStores s;
    CRiskTemplateStore templates;
    std::string error;
};

TEST_F(PortfolioMct, TheClientFiguresAndOneRow) {
    Holdings();
    const auto p = Value();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->clientCode, "MCT1");
    EXPECT_EQ(p->currency, "RUB");
    // Money 2000000 - 500 = 1999500; capital adds the long value 100 x 15000.
    EXPECT_DOUBLE_EQ(p->moneyCapital, 19995.00);
    EXPECT_DOUBLE_EQ(p->capital, 34995.00);
    // Opening: 2000000 + 100 x 14000.
    EXPECT_DOUBLE_EQ(p->openingCapital, 34000.00);
    EXPECT_DOUBLE_EQ(p->openBalance, 20000.00);
    EXPECT_DOUBLE_EQ(p->tax, 5.00);
    // Opening variation 100 x (15000 - 14000).
    EXPECT_DOUBLE_EQ(p->pnlIncome, 1000.00);
    EXPECT_DOUBLE_EQ(p->pnlIntraday, 0.0);
    // Requirement 100 x 15000 x 0.5 = 750000, actual and planned alike (no orders).
    EXPECT_DOUBLE_EQ(p->utilizationFact, 750000.0 / 3499500.0 * 100.0);
    EXPECT_DOUBLE_EQ(p->utilizationPlan, 750000.0 / 3499500.0 * 100.0);
    EXPECT_DOUBLE_EQ(p->coverageFact, 3499500.0 / 750000.0 * 100.0);
    EXPECT_DOUBLE_EQ(p->coveragePlan, 3499500.0 / 750000.0 * 100.0);
    // RegT: 100 x the board's lot of 10 x 150.00 x 0.5.
    EXPECT_DOUBLE_EQ(p->extraRequirement, 75000.00);
    EXPECT_EQ(p->clientRate, 100u);

    ASSERT_EQ(p->rows.size(), 1u);
    const CPortfolioMctRow& r = p->rows[0];
    EXPECT_EQ(r.secCode, "AAPL");
    EXPECT_EQ(r.currency, "RUB");
    EXPECT_DOUBLE_EQ(r.goRate, 0.5);
    EXPECT_DOUBLE_EQ(r.goRateLong, 0.5);
    EXPECT_DOUBLE_EQ(r.goRateShort, 0.5);
    EXPECT_DOUBLE_EQ(r.price, 150.00);
    EXPECT_DOUBLE_EQ(r.initRate, 140.00);
    EXPECT_DOUBLE_EQ(r.crossRate, 1.0);
    EXPECT_DOUBLE_EQ(r.initCrossRate, 1.0);
    EXPECT_EQ(r.openBalance, 100);
    EXPECT_EQ(r.balance, 100);
    EXPECT_DOUBLE_EQ(r.posCost, 15000.00);
    EXPECT_DOUBLE_EQ(r.goPosFact, 7500.00);
    EXPECT_DOUBLE_EQ(r.goPosPlan, 7500.00);
    EXPECT_DOUBLE_EQ(r.pnlIncome, 1000.00);
    // Free 3499500 - 750000 = 2749500 over 0.5 x 15000 a piece: 366.
    EXPECT_EQ(r.maxBuy, 366);
    // Short sales allowed: 366.6 more, and the 100 held count 100 x (1 + 0.5 / 0.5).
    EXPECT_EQ(r.maxSell, 566);
    EXPECT_DOUBLE_EQ(r.balancePrc, 0.0);  // no balance price
}

TEST_F(PortfolioMct, NoMarginFiguresGiveZerosAndNoDivisionByZero) {
    const auto p = Value();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rows.size(), 0u);
    EXPECT_DOUBLE_EQ(p->capital, 0.0);
    EXPECT_DOUBLE_EQ(p->utilizationFact, 0.0);
    EXPECT_DOUBLE_EQ(p->utilizationPlan, 0.0);
    EXPECT_DOUBLE_EQ(p->coverageFact, 0.0);
    EXPECT_DOUBLE_EQ(p->coveragePlan, 0.0);
}

TEST_F(PortfolioMct, MoneyOnlyHasCoverageZeroForARequirementOfZero) {
    ASSERT_TRUE(s.margins.SetMoney(kClient, kMarginOpeningMoney, 100000, 0, 0, 0, true));
    const auto p = Value();
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->capital, 1000.00);
    EXPECT_DOUBLE_EQ(p->utilizationFact, 0.0);
    EXPECT_DOUBLE_EQ(p->coverageFact, 0.0);
    EXPECT_DOUBLE_EQ(p->coveragePlan, 0.0);
}

TEST_F(PortfolioMct, TheBalancePriceTakesTheDefaultDecimals) {
    Holdings(140.5);
    s.securities.Get(kStock)->m_defaultDecimals = 4;  // the board keeps 2
    const auto p = Value();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->rows.size(), 1u);
    EXPECT_DOUBLE_EQ(p->rows[0].balancePrc, 140.5);
    // (150.00 - 140.50) is 950 points of the board, x 1 x 1 x 100 pieces.
    EXPECT_DOUBLE_EQ(p->rows[0].unrealizedPnl, 950.00);
}

TEST_F(PortfolioMct, ASecurityTheCacheNoLongerHoldsHasNoRow) {
    Holdings();
    s.margins.Record(kClient).SetPosition(69, kMarginOpeningQuantity, 3, 0, 0);
    const auto p = Value();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->rows.size(), 1u);
    EXPECT_EQ(p->rows[0].secCode, "AAPL");
}

TEST_F(PortfolioMct, TheSecurityListAddsPositionsOfMarket14) {
    Holdings();
    const auto p = Value(" TQBR:MSFT , TQBR:AAPL");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->rows.size(), 2u);
    EXPECT_EQ(p->rows[1].secCode, "MSFT");
    EXPECT_EQ(p->rows[1].balance, 0);
    EXPECT_DOUBLE_EQ(p->rows[1].goRateLong, 0.5);
    EXPECT_EQ(p->rows[1].maxBuy, 366);
    EXPECT_EQ(p->rows[0].balance, 100);  // a held one is not replaced

    for (const char* bad : {"TQBR:SBER", "TQBR", "TQBR:MSFT:X", "TQBR:NONE"}) {
        std::unique_ptr<CPortfolioMct> out;
        std::string text;
        EXPECT_FALSE(ValuePortfolioMct(s, templates, MctClient(), "MCT1", bad, text, out)) << bad;
        EXPECT_FALSE(out) << bad;
        EXPECT_NE(text.find("szSecList"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace qxa::test

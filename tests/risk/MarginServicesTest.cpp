// The margin services the risk room gives the cache: an instrument's
// coefficients under the client's template, the RegT requirement of the
// client's legs, and the margin figures and margin sum built with them.
#include <gtest/gtest.h>

#include "cache/MctClients.h"
#include "cache/Securities.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"
#include "risk/ClientMargin.h"
#include "risk/MarginServicesFromRisk.h"
#include "risk/RiskTemplateStore.h"

namespace qxa::test {
namespace {

constexpr uint16_t kStock = 60;
constexpr uint16_t kOffLetter = 61;
constexpr uint32_t kClient = 1;

CRegTLeg StockLeg(int64_t quantity, int64_t sellOrders = 0) {
    CRegTLeg leg;
    leg.code = "XYZ";
    leg.quantity = quantity;
    leg.sellOrders = sellOrders;
    leg.price = 100.0;
    leg.coefficientA = 0.5;
    leg.coefficientB = 1.5;
    return leg;
}

TEST(MarginServices, TheRegTRequirementOfTheLegs) {
    // Long 100 at 100.00 with A 0.5: 5000; short 10 with B 1.5: 1500.
    EXPECT_DOUBLE_EQ(RegTRequirementOfLegs({StockLeg(100)}).value(), 5000.0);
    EXPECT_DOUBLE_EQ(RegTRequirementOfLegs({StockLeg(-10)}).value(), 1500.0);
    EXPECT_DOUBLE_EQ(RegTRequirementOfLegs({}).value(), 0.0);
    // A negative order quantity is refused, not charged as 0.
    EXPECT_FALSE(RegTRequirementOfLegs({StockLeg(10, -1)}));
}

CSecurityData Market14(uint16_t secid, const char* code, char letter) {
    CSecurityData s = Record(secid, 14, code, "Name", {1});
    s.m_rateValue = 15000;
    s.m_prevClose = 14000;
    s.m_classLetter = letter;
    s.m_currency = 0;  // the client's own money: rates 1
    s.m_baseCoefficient = 10000;
    return s;
}

CClient MctClient() { return MctClientRecord(kClient); }

CRiskTemplate Market14Template(double rate) {
    CRiskTemplate t;
    t.m_markets[14].m_coefficients.SetBase(rate);
    return t;
}

TEST(MarginServices, TheInstrumentRiskUnderTheTemplate) {
    CRiskTemplateStore store;
    store.Put(3, Market14Template(0.25));
    const CMarginServices services = MarginServicesFromRisk(store);
    const CInstrumentMarginRisk risk = services.instrumentRisk(3, Market14(kStock, "AAPL", 'A'), MctClient());
    EXPECT_DOUBLE_EQ(risk.longRate.value(), 0.25);
    EXPECT_DOUBLE_EQ(risk.shortRate.value(), 0.25);
    EXPECT_TRUE(services.regTRequirement);
    EXPECT_TRUE(services.optionPrice);
}

class ClientMargins : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        s.session.SetServerFlagLetters("A");
        ASSERT_TRUE(PutSecurity(s, Market14(kStock, "AAPL", 'A')));
        ASSERT_TRUE(PutSecurity(s, Market14(kOffLetter, "MSFT", 'B')));
        PutClient(s, MctClient());
        s.margins.Record(kClient).SetPosition(kStock, kMarginOpeningQuantity, 100, 0, 0);
        s.margins.Record(kClient).SetPosition(kOffLetter, kMarginOpeningQuantity, 10, 0, 0);
        templates.Put(0, Market14Template(0.5));
    }
    CacheStores s;
    CRiskTemplateStore templates;
};

TEST_F(ClientMargins, TheRecordIsValuedUnderTheTemplateWithItsRegT) {
    const std::optional<CMarginRecord> r = GetClientMargin(s, templates, kClient);
    ASSERT_TRUE(r);
    // Rates 1 and point cost 1: 100 x 15000 x 0.5 and 10 x 15000 x 0.5.
    EXPECT_DOUBLE_EQ(r->positions.at(kStock).requirement, 750000);
    EXPECT_DOUBLE_EQ(r->requirementTotal, 825000);
    // RegT in currency units, each leg times the board's lot of 10:
    // 110 x 10 x 150.00 x 0.5 = 82500, kept in hundredths.
    EXPECT_DOUBLE_EQ(r->regTRequirement, 8250000);
    EXPECT_FALSE(GetClientMargin(s, templates, kClient + 1));
    // Each reading gave back what it took: the client's removal erases the record.
    EXPECT_EQ(s.margins.Find(kClient)->readers.Get(), 0);
    EXPECT_TRUE(s.margins.RemoveClient(kClient));
    EXPECT_EQ(s.margins.Find(kClient), nullptr);
}

TEST_F(ClientMargins, TheSumTakesTheAllowedClassesOnlyAndAddsToTheGivenSum) {
    double sum = 10.0;
    ASSERT_TRUE(GetClientMarginSum(s, templates, kClient, sum));
    // AAPL only: opening variation 100 x (15000 - 14000); MSFT's letter is not allowed.
    EXPECT_DOUBLE_EQ(sum, 10.0 + 100000);
    double none = 0.0;
    EXPECT_FALSE(GetClientMarginSum(s, templates, kClient + 1, none));
    EXPECT_DOUBLE_EQ(none, 0.0);
}

}  // namespace
}  // namespace qxa::test

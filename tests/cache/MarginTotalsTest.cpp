// A client's margin totals on a copy of its record: the sums over valued
// positions, the class-letter variations, the position and opening values,
// the average-price result, the register-7 value, the category sold value and
// the RegT legs and requirement. Positions in securities the cache does not
// hold count nothing.
#include <gtest/gtest.h>

#include "Securities.h"
#include "MctClients.h"
#include "cache/margin/MarginTotals.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"
#include "common/DateTime.h"

namespace qxa::test {
namespace {

constexpr uint16_t kStock = 60;
constexpr uint16_t kPut = 61;
constexpr uint16_t kOther = 62;  // market 1
constexpr uint16_t kUnknown = 69;
constexpr uint32_t kClient = 1;
constexpr int32_t kExpiry = 30000;

CSecurityData Market14(uint16_t secid, const char* code, int32_t price, int32_t close, char letter) {
    CSecurityData s = Record(secid, 14, code, "Name", {1});
    s.m_rateValue = price;
    s.m_prevClose = close;
    s.m_currency = 0;
    s.m_classLetter = letter;
    return s;
}

CClient Client(uint8_t category = 0) { return MctClientRecord(kClient, category); }

// The server's opening balance and register-7 value of a security position,
// and an average price while nothing was traded.
void PutFigures(CacheStores& s, uint16_t sec, int64_t opening, int64_t register7, double average = 0.0) {
    CAsset values;
    CAssetFigures figures;
    figures[kFigOpening] = opening;
    values.SetFigures(kRegisterT0, figures);
    values.register7Value = register7;
    values.averagePrice = average;
    const uint32_t header = kChangeRegister7 | (average != 0.0 ? kChangePrice : 0);
    ASSERT_TRUE(PutClientAsset(s, kClient, CAssetId::Security(sec), values,
                               {{kRegisterT0, kChangeOpening}, {kHeaderRegister, header}}, true));
}

class MarginTotals : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        s.session.SetServerFlagLetters("A");
        ASSERT_TRUE(PutSecurity(s, Market14(kStock, "AAPL", 15000, 14000, 'A')));
        CSecurityData put = Market14(kPut, "AAPL  261218P00160000", 500, 450, 'B');
        put.m_strike = 16000;
        put.m_expiryDate = kExpiry;
        SetFixedChars(put.m_baseCode, "AAPL");
        ASSERT_TRUE(PutSecurity(s, put));
        ASSERT_TRUE(PutSecurity(s, Record(kOther, 1, "SBER")));
        // The put's underlying at 150.00 (column id 35, the ninth).
        s.securities.Get(kPut)->BoardData(1).m_values[8] = 15000;
        PutClient(s, Client());
        PutFigures(s, kStock, 100, 5, 140.0);
        PutFigures(s, kPut, -2, 7);
        PutFigures(s, kOther, 10, 9);
        // A position whose security the cache does not hold.
        s.margins.Record(kClient).SetPosition(kUnknown, kMarginOpeningQuantity, 3, 0, 0);
    }
    CMarginServices WithRegT(std::optional<double> answer) {
        CMarginServices services;
        services.regTRequirement = [this, answer](const std::vector<CRegTLeg>& given) {
            legs = given;
            return answer;
        };
        return services;
    }
    CacheStores s;
    std::vector<CRegTLeg> legs;
};

TEST_F(MarginTotals, TheTotalsOfACopy) {
    // Rates 1, every coefficient 1.0 (10000 x 100 x 1e-6).
    // Stock +100: opening variation -(100 x 14000) + 100 x 15000 = 100000; requirement and
    // reserve 100 x 15000 = 1500000. Put -2: r = max(0.2 x 16000, 0.4 x 15000 - 0) = 6000,
    // requirement (500 + 6000) x 2 = 13000; variation 900 - 1000 = -100; reserve 2 x 500.
    // The security off market 14 is valued as nothing; the unknown one is skipped.
    const std::optional<CMarginRecord> r = GetClientMargin(s, kClient, WithRegT(12.5));
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->requirementTotal, 1513000);
    EXPECT_DOUBLE_EQ(r->openingVariationTotal, 99900);
    EXPECT_DOUBLE_EQ(r->tradingVariationTotal, 0);
    EXPECT_DOUBLE_EQ(r->variationMargin, 99900);
    EXPECT_DOUBLE_EQ(r->reserveRequirementTotal, 1501000);
    // Class letter "A": the stock only.
    EXPECT_DOUBLE_EQ(r->classOpeningVariation, 100000);
    EXPECT_DOUBLE_EQ(r->classVariationMargin, 100000);
    // |q| x price x point cost x rate: 1500000 long, 2 x 500 short.
    EXPECT_EQ(r->grossPositionValue, 1501000);
    EXPECT_EQ(r->longPositionValue, 1500000);
    EXPECT_EQ(r->shortPositionValue, 1000);
    // |opening| x close x point cost x rate.
    EXPECT_EQ(r->longOpeningValue, 1400000);
    EXPECT_EQ(r->shortOpeningValue, 900);
    // (15000 - 140.00 x 100) x 1 x 1 x 100.
    EXPECT_EQ(r->averagePriceResult, 100000);
    EXPECT_DOUBLE_EQ(r->positions.at(kStock).averagePrice, 140.0);
    // Not a sum: the last security position's in security order (5, 7, then 9).
    EXPECT_EQ(r->register7Value, 9);
    EXPECT_EQ(r->categorySoldValue, 0);  // not a category client
    EXPECT_DOUBLE_EQ(r->regTRequirement, 1250);
    // The table's own record keeps no totals.
    EXPECT_DOUBLE_EQ(s.margins.Find(kClient)->requirementTotal, 0);
    EXPECT_DOUBLE_EQ(s.margins.Find(kClient)->positions.at(kStock).requirement, 0);
}

TEST_F(MarginTotals, TheRegTLegs) {
    ASSERT_TRUE(GetClientMargin(s, kClient, WithRegT(0.0)));
    ASSERT_EQ(legs.size(), 3u);  // none for the security the cache does not hold
    const int64_t today = CurrentTimeAdjusted() / 86400;
    const CRegTLeg& stock = legs[0];
    EXPECT_EQ(stock.code, "AAPL");
    EXPECT_EQ(stock.legType, 'S');
    EXPECT_EQ(stock.quantity, 100);
    EXPECT_EQ(stock.lotSize, 10);  // the board's lot, also on market 14
    EXPECT_DOUBLE_EQ(stock.optionValue, 0.0);
    EXPECT_DOUBLE_EQ(stock.price, 150.0);
    EXPECT_DOUBLE_EQ(stock.coefficientA, 1.0);
    const CRegTLeg& put = legs[1];
    EXPECT_EQ(put.code, "AAPL  261218P00160000");
    EXPECT_EQ(put.underlying, "AAPL");
    EXPECT_EQ(put.legType, 'P');
    EXPECT_EQ(put.quantity, -2);
    EXPECT_DOUBLE_EQ(put.optionValue, 5.0);  // not kind 17: its rate value
    EXPECT_DOUBLE_EQ(put.price, 150.0);      // the underlying's
    EXPECT_DOUBLE_EQ(put.strike, 160.0);
    EXPECT_NEAR(double(put.daysToExpiry), double(kExpiry - today), 1.0);  // the day may turn meanwhile
    EXPECT_EQ(legs[2].code, "SBER");
}

TEST_F(MarginTotals, ARefusedOrAbsentRegTCalculationGivesNoRequirement) {
    const std::optional<CMarginRecord> refused = GetClientMargin(s, kClient, WithRegT(std::nullopt));
    ASSERT_TRUE(refused);
    EXPECT_DOUBLE_EQ(refused->regTRequirement, 0.0);
    EXPECT_DOUBLE_EQ(refused->requirementTotal, 1513000);
    const std::optional<CMarginRecord> absent = GetClientMargin(s, kClient, {});
    ASSERT_TRUE(absent);
    EXPECT_DOUBLE_EQ(absent->regTRequirement, 0.0);
}

TEST_F(MarginTotals, TheCategorySoldValueOfACategoryClient) {
    s.margins.Record(kClient).positions.at(kStock).soldValue = 1234.9;
    s.margins.Record(kClient).positions.at(kPut).soldValue = -10.7;
    EXPECT_EQ(GetClientMargin(s, kClient, {})->categorySoldValue, 0);
    PutClient(s, Client(95));
    // Each truncated toward zero: 1234 - 10.
    EXPECT_EQ(GetClientMargin(s, kClient, {})->categorySoldValue, 1224);
}

TEST_F(MarginTotals, WithoutStoresOnlyTheSumsAreCleared) {
    CMarginRecord r = *s.margins.Find(kClient);
    r.requirementTotal = 5;
    r.variationMargin = 5;
    r.grossPositionValue = 5;
    r.CalcTotals(nullptr, kClient, {});
    EXPECT_DOUBLE_EQ(r.requirementTotal, 0);
    EXPECT_DOUBLE_EQ(r.variationMargin, 0);
    EXPECT_EQ(r.grossPositionValue, 5);  // starts from the copy's value
}

TEST_F(MarginTotals, AClientWithoutARecord) {
    PutClient(s, [] {
        CClient c = Client();
        c.m_id = 2;
        return c;
    }());
    EXPECT_FALSE(GetClientMargin(s, 2, WithRegT(1.0)));
    EXPECT_TRUE(legs.empty());
}

}  // namespace
}  // namespace qxa::test

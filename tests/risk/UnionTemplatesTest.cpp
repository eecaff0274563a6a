// The templates of clients and unions through the cache's categories: copies,
// the union's chain, and the template marks of a client's union.
#include "risk/UnionTemplates.h"

#include <gtest/gtest.h>

#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "model/FixedChars.h"
#include "risk/CachePositionValue.h"
#include "risk/RiskTemplateStore.h"

using namespace qxa;

namespace {

class UnionTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        templates.Put(5, CRiskTemplate{});
        PutUnionCategory(s, 3, 5);   // stored template
        PutUnionCategory(s, 4, 6);   // a template id the store does not hold
        PutClientCategory(s, 2, 5);  // the clients' own category
        for (const auto& [id, category, code] : {std::tuple{10u, uint8_t{3}, "U10"}, std::tuple{11u, uint8_t{4}, "U11"},
                                                 std::tuple{12u, uint8_t{9}, "U12"}}) {
            CUnionRecord u;
            u.category = category;
            SetFixedChars(u.code, code);
            PutUnion(s, id, u);
        }
        for (const auto& [id, unionId] : {std::pair{1u, 10u}, std::pair{2u, 11u}, std::pair{3u, 0u}}) {
            CClient c;
            c.m_id = id;
            c.m_unionId = unionId;
            c.m_category = 2;
            PutClient(s, c);
        }
    }
    CacheStores s;
    CRiskTemplateStore templates;
};

TEST_F(UnionTemplates, TheChainOfEachUnion) {
    struct Case {
        uint32_t unionId;
        bool found, hasId;
        uint8_t category, templateId;
        bool stored;
    };
    for (const Case c : {Case{10, true, true, 3, 5, true}, Case{11, true, true, 4, 6, false},
                         Case{12, true, false, 9, 0, false}, Case{99, false, false, 0, 0, false}}) {
        const CUnionTemplateInfo info = GetUnionTemplateInfo(s, templates, c.unionId);
        EXPECT_EQ(info.found, c.found) << c.unionId;
        EXPECT_EQ(info.category, c.category) << c.unionId;
        EXPECT_EQ(info.hasTemplateId, c.hasId) << c.unionId;
        EXPECT_EQ(info.templateId, c.templateId) << c.unionId;
        EXPECT_EQ(info.stored, c.stored) << c.unionId;
        EXPECT_EQ(GetUnionRiskTemplate(s, templates, c.unionId).has_value(), c.stored) << c.unionId;
    }
    CRiskTemplate copy;
    EXPECT_TRUE(GetUnionRiskTemplateCopy(s, templates, 10, copy));
    EXPECT_FALSE(GetUnionRiskTemplateCopy(s, templates, 11, copy));
    EXPECT_FALSE(GetUnionInstrumentFlags(s, templates, 0, 7));
    EXPECT_FALSE(GetUnionInstrumentFlags(s, templates, 10, 7));  // the security is not held
}

// The answer is true when the union's template does not let the security be
// traded (or the template is not stored), false when it does or when there is
// no template to ask.
TEST_F(UnionTemplates, TheUnionsTemplateTellsWhetherTheSecurityIsNotTradeable) {
    // 7 trades, 8 has no trading status, 9 trades but the template bars it.
    for (const auto& [secid, status, code] :
         {std::tuple{uint16_t{7}, uint8_t{kStatusTrading | kStatusTrading2}, "SBER"},
          std::tuple{uint16_t{8}, uint8_t{0}, "HALT"},
          std::tuple{uint16_t{9}, uint8_t{kStatusTrading | kStatusTrading2}, "BARD"}}) {
        CSecurityData security;
        security.m_wSymbol = secid;
        security.m_byMarket = 1;
        security.m_status = status;
        SetFixedChars(security.m_code, code);
        ASSERT_TRUE(PutSecurity(s, security));
    }
    CRiskTemplate barred;
    barred.m_instruments[9].m_flags.Give(kFlagTradeable, false);
    templates.Put(5, barred);
    struct Case {
        uint32_t unionId;
        uint16_t secid;
        bool notTradeable;
    };
    for (const Case c : {Case{10, 7, false}, Case{10, 8, true}, Case{10, 9, true}, Case{11, 7, true},
                         Case{12, 7, false}, Case{99, 7, false}, Case{0, 8, false}}) {
        EXPECT_EQ(GetUnionInstrumentFlags(s, templates, c.unionId, c.secid), c.notTradeable)
            << c.unionId << " " << c.secid;
    }
}

TEST_F(UnionTemplates, ClientsTemplatesAndUnionMarks) {
    CRiskTemplate copy;
    EXPECT_TRUE(GetClientRiskTemplateCopy(s, templates, 1, copy, kTemplateOwn));
    EXPECT_TRUE(GetClientRiskTemplateCopy(s, templates, 1, copy, kTemplateUnion));
    EXPECT_FALSE(GetClientRiskTemplateCopy(s, templates, 2, copy, kTemplateUnion));
    EXPECT_FALSE(GetClientRiskTemplateCopy(s, templates, 77, copy, kTemplateOwn));

    bool present = true;
    EXPECT_EQ(GetClientUnion(s, templates, 1, false, present), "U10");
    EXPECT_TRUE(present);
    EXPECT_EQ(GetClientUnion(s, templates, 2, false, present), "U11");
    EXPECT_FALSE(present);
    EXPECT_FALSE(GetClientUnion(s, templates, 3, false, present));
    EXPECT_EQ(GetClientWithUnion(s, templates, 1, true), 10u);
    EXPECT_EQ(GetClientWithUnion(s, templates, 2, true), 0u);
    EXPECT_EQ(GetClientWithUnion(s, templates, 2, false), 11u);

    CIdSet members;
    EXPECT_EQ(GetUnionMemberList(s, 10, members), 1u);
    EXPECT_EQ(members, CIdSet{1});
}

TEST_F(UnionTemplates, PositionValuesWithAndWithoutCoefficients) {
    CSecurityData share;
    share.m_wSymbol = 7;
    share.m_byMarket = 1;
    SetFixedChars(share.m_code, "SBER");
    CPit pit;
    pit.m_BoardID = 1;
    pit.lotSize = 10;
    pit.pointCost = 0.01;
    share.PlacePit(pit);
    ASSERT_TRUE(PutSecurity(s, share));
    EXPECT_EQ(CalcPositionValue(s, templates, 7, 1, 1, 3, 15050, true, true), 3 * 10 * 15050 / 100);  // 4515
    EXPECT_EQ(CalcPositionValue(s, templates, 7, 9, 1, 3, 15050, true, true), 0);  // no pit of board 9
    EXPECT_EQ(CalcPositionValue(s, templates, 99, 1, 1, 3, 15050, true, true), 0);
}

// With coefficients the value is weighed by the side's pair under the client's
// template (long + Rlong, short + Rshort), a coefficient below 0 counting as 0,
// and rounded half away from zero.
TEST_F(UnionTemplates, PositionValuesWeighedByTheSidesPairOfCoefficients) {
    CSecurityData share;
    share.m_wSymbol = 7;
    share.m_byMarket = 1;
    SetFixedChars(share.m_code, "SBER");
    CPit pit;
    pit.m_BoardID = 1;
    pit.lotSize = 10;
    pit.pointCost = 0.01;
    share.PlacePit(pit);
    ASSERT_TRUE(PutSecurity(s, share));
    CSecurityData future;
    future.m_wSymbol = 8;
    future.m_byMarket = 4;  // a derivative: a lot of 1
    SetFixedChars(future.m_code, "RIZ6");
    pit.accruedInt = 2;
    future.PlacePit(pit);
    ASSERT_TRUE(PutSecurity(s, future));

    CRiskTemplate risk;
    for (const uint16_t secid : {7, 8}) {
        CRiskCoefficients& k = risk.m_instruments[secid].m_coefficients;
        k.Set(kCoefLong, 0.125);
        k.Set(kCoefRLong, 0.125);
        k.Set(kCoefShort, -1.0);  // counts as 0
        k.Set(kCoefRShort, 0.375);
    }
    templates.Put(5, risk);  // client 1's union template

    struct Case {
        uint16_t secid;
        int64_t quantity, price;
        bool longSide;
        int64_t value;
    };
    for (const Case c : {
             Case{7, 5, 100, true, 13},      // 1.00 x 10 x 5 = 50; x 0.25 = 12.5
             Case{7, -5, 100, true, -13},    // -12.5, away from zero
             Case{7, 3, 15050, true, 1129},  // 4515 x 0.25 = 1128.75
             Case{7, 4, 100, false, 15},     // 40 x (0 + 0.375)
             Case{8, 100, 100, true, 75},    // (1.00 + 2) x 1 x 100 x 0.25
             Case{8, 100, 100, false, 113},  // 300 x 0.375 = 112.5
         }) {
        EXPECT_EQ(CalcPositionValue(s, templates, c.secid, 1, 1, c.quantity, c.price, c.longSide, false), c.value)
            << c.secid << " " << c.quantity << " " << c.price << " " << c.longSide;
    }
    EXPECT_EQ(CalcPositionValue(s, templates, 8, 1, 1, 100, 100, true, true), 300);  // without coefficients
}

}  // namespace

// The templates of clients and unions through the cache's categories: copies,
// the union's chain, and the template marks of a client's union.
#include "risk/UnionTemplates.h"

#include <gtest/gtest.h>

#include "cache/ClientOps.h"
#include "cache/SecurityOps.h"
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
    // With coefficients the value is weighed by the side's pair, never below 0.
    EXPECT_GE(CalcPositionValue(s, templates, 7, 1, 1, 3, 15050, true, false), 0);
}

}  // namespace

// The rights of a client id on a security id: which of the two the cache holds,
// the client's kind and trading flag, the template's flag byte, and the rights
// of several clients together.
#include "cache/queries/ClientRights.h"

#include <gtest/gtest.h>

#include "Securities.h"
#include "cache/ops/ClientOps.h"

using namespace qxa;

namespace {

constexpr uint16_t kSecurity = 20;
constexpr uint16_t kUnknownSecurity = 99;
constexpr int32_t kSpot = 1;  // kind 0
constexpr int32_t kRisk = 2;  // kind 1
constexpr int32_t kIdle = 3;  // trading flag 0
constexpr int32_t kUnknownClient = 4;
constexpr int32_t kNoClientGiven = -1;

// The four rights a client can have. kRightsUnknown is not among them: it is the answer for a
// security that is not held.
constexpr uint32_t kAll = kRightTradeable | kRightMarketOrders | kRightShortSales | kRightMarginBuys;

CClient Client(uint32_t id, const char* code, uint8_t kind, uint8_t tradingFlag = 1) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_kind = kind;
    c.m_tradingFlag = tradingFlag;
    c.m_market = 1;
    return c;
}

// GoogleTest builds a new fixture for each test, so a test may change the stored security or add
// clients without touching the others.
struct ClientRights : ::testing::Test {
    CacheStores s;
    ClientRights() {
        test::FillLists(s);
        CSecurityData security = test::Record(kSecurity, 1, "SBER");  // both trading bits, market orders, short sales
        // Without the margin flag no client would have kRightMarginBuys, as the "no credit" case
        // further down shows.
        security.m_status2 = kStatus2Margin;
        PutSecurity(s, security);
        PutClient(s, Client(kSpot, "SPOT", 0));
        PutClient(s, Client(kRisk, "RISK", 1));
        PutClient(s, Client(kIdle, "IDLE", 1, 0));
    }
};

// The security decides first: if it is not held, the answer is kRightsUnknown whoever asks. If it
// is held, a client that is not held, or not given, leaves the security's own rights, while a held
// client can narrow them: kind 0 loses short sales and trading flag 0 loses everything.
TEST_F(ClientRights, WhichOfTheClientAndTheSecurityTheCacheHolds) {
    const struct {
        const char* what;
        int32_t client;
        uint16_t secid;
        uint32_t rights;
        uint32_t permissions;
    } cases[] = {
        {"both, a risk client", kRisk, kSecurity, kAll, kAll},
        {"both, a spot client is never shortable", kSpot, kSecurity, kAll & ~kRightShortSales,
         kAll & ~kRightShortSales},
        {"both, trading flag 0", kIdle, kSecurity, 0, 0},
        {"the security alone: no client given", kNoClientGiven, kSecurity, kAll, kAll},
        {"the security alone: a client not held", kUnknownClient, kSecurity, kAll, kAll},
        // Nothing may be traded on a security of which nothing is known.
        {"the client alone", kRisk, kUnknownSecurity, kRightsUnknown, kRightsUnknown},
        {"the client alone, spot", kSpot, kUnknownSecurity, kRightsUnknown, kRightsUnknown},
        {"neither", kUnknownClient, kUnknownSecurity, kRightsUnknown, kRightsUnknown},
        {"neither, no client given", kNoClientGiven, kUnknownSecurity, kRightsUnknown, kRightsUnknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSecurityRights(s, c.client, c.secid), c.rights) << c.what;
        EXPECT_EQ(GetSecurityPermissions(s, c.client, c.secid), c.permissions) << c.what;
        // The yes/no functions take an unsigned id, so kNoClientGiven, -1, reaches them as
        // 4294967295 and must still count as no client.
        const uint32_t id = static_cast<uint32_t>(c.client);
        // Each of these four answers must agree with its bit in the mask, also in the rows where
        // the rights are unknown.
        EXPECT_EQ(IsSecurityTradeable(s, c.secid, id), (c.rights & kRightTradeable) != 0) << c.what;
        EXPECT_EQ(HasMarketPermit(s, c.secid, id), (c.rights & kRightMarketOrders) != 0) << c.what;
        EXPECT_EQ(IsShortable(s, c.secid, id), (c.rights & kRightShortSales) != 0) << c.what;
        EXPECT_EQ(IsLongable(s, c.secid, id), (c.rights & kRightMarginBuys) != 0) << c.what;
    }
}

// In the status byte the two lowest bits are the trading bits, 4 allows market orders and 8 allows
// short sales. So 0x0D has one trading bit, 0x0B (1011) lacks 4 and 0x07 (0111) lacks 8.
TEST_F(ClientRights, ASecurityThatDoesNotTradeOrLacksAFlag) {
    const struct {
        const char* what;
        uint8_t status;
        uint8_t status2;
        uint32_t rights;
        // Differs from the column above in the first two rows. For a held client a security that
        // is not tradeable gives no rights at all; without a client just the tradeable bit is
        // missing and the others stay.
        uint32_t alone;  // of the security without a client
    } cases[] = {
        {"one trading bit: trades loosely, not tradeable", 0x0D, 1, 0,
         kRightMarketOrders | kRightShortSales | kRightMarginBuys},
        {"no trading bit", 0x0C, 1, 0, kRightMarketOrders | kRightShortSales | kRightMarginBuys},
        {"no market orders", 0x0B, 1, kAll & ~kRightMarketOrders, kAll & ~kRightMarketOrders},
        {"no short sales", 0x07, 1, kAll & ~kRightShortSales, kAll & ~kRightShortSales},
        {"no credit", 0x0F, 0, kAll & ~kRightMarginBuys, kAll & ~kRightMarginBuys},
    };
    for (const auto& c : cases) {
        // Changes the stored security in place. Both fields are set in every row, so that no row
        // depends on the one before it.
        s.securities.Get(kSecurity)->m_status = c.status;
        s.securities.Get(kSecurity)->m_status2 = c.status2;
        EXPECT_EQ(GetSecurityRights(s, kRisk, kSecurity), c.rights) << c.what;
        EXPECT_EQ(GetSecurityPermissions(s, kRisk, kSecurity), c.rights) << c.what;
        EXPECT_EQ(GetSecurityRights(s, kNoClientGiven, kSecurity), c.alone) << c.what;
        EXPECT_EQ(GetSecurityPermissions(s, kNoClientGiven, kSecurity), c.alone) << c.what;
    }
}

// The client has category 1, mapped to template 11, and its union has category 2, mapped to
// template 22. Different numbers show which of the two was looked up.
TEST_F(ClientRights, TheTemplateOfTheClientsUnionOrOwnCategoryLimitsTheRights) {
    CClient inUnion = Client(5, "MEMBER", 1);
    inUnion.m_category = 1;
    inUnion.m_unionId = 7;
    PutClient(s, inUnion);
    CUnionRecord record;
    SetFixedChars(record.code, "U7");
    record.category = 2;
    PutUnion(s, 7, record);
    PutClientCategory(s, 1, 11);
    PutUnionCategory(s, 2, 22);
    uint8_t asked = 0;
    uint8_t flags = 0;
    // Captures by reference: each row sets the flags before the call and the lookup hands them
    // back, noting in turn which template was asked for.
    const TemplateFlagsFn lookup = [&](uint8_t templateId, const CSecurityData& security,
                                       uint32_t clientId) -> std::optional<uint8_t> {
        EXPECT_EQ(security.m_wSymbol, kSecurity);
        EXPECT_EQ(clientId, 5u);
        asked = templateId;
        return flags;
    };
    // The low four bits are the values and the high four say whether each value is present, so a
    // right needs both bit n and bit n + 4. 0x11 has bits 0 and 4 and gives tradeable; 0xDD lacks
    // 1 and 5 and loses market orders. 0xEE lacks 0 and 4, and without tradeable the other rights
    // fall away too.
    const struct {
        const char* what;
        uint8_t flags;
        uint32_t rights;
    } cases[] = {
        {"every value and presence bit", 0xFF, kAll},
        {"values without presence", 0x0F, 0},
        {"tradeable only", 0x11, kRightTradeable},
        {"all but tradeable: nothing", 0xEE, 0},
        {"all but marketable", 0xDD, kAll & ~kRightMarketOrders},
        {"all but shortable", 0xBB, kAll & ~kRightShortSales},
        {"all but longable", 0x77, kAll & ~kRightMarginBuys},
    };
    for (const auto& c : cases) {
        flags = c.flags;
        EXPECT_EQ(GetSecurityRights(s, 5, kSecurity, lookup), c.rights) << c.what;
        EXPECT_EQ(asked, 22) << c.what;  // the union's category first
        EXPECT_EQ(GetSecurityPermissions(s, 5, kSecurity, lookup), c.rights) << c.what;
    }
}

// All four bits make 15, and a spot client, without the 4 for short sales, has 11. A null template
// sets no limit. A null security or client gives 0, unlike GetSecurityPermissions, where a missing
// client leaves the security's own rights.
TEST(ClientRightsBits, TheMaskOfThePermissionBits) {
    CSecurityData security = test::Record(1, 1, "SBER");
    security.m_status2 = kStatus2Margin;
    CRightsClient risk;
    risk.tradingFlag = 1;
    risk.kind = 1;
    CRightsClient spot = risk;
    spot.kind = 0;
    // The value bit without its presence bit, so it grants nothing.
    const uint8_t tradeableValueOnly = 1;
    const uint8_t every = 255;
    EXPECT_EQ(CalcSecurityPermissionBits(&security, &risk, &tradeableValueOnly), 0u);
    EXPECT_EQ(CalcSecurityPermissionBits(&security, &risk, &every), 15u);
    EXPECT_EQ(CalcSecurityPermissionBits(&security, &spot, &every), 11u);
    EXPECT_EQ(CalcSecurityPermissionBits(&security, &risk, nullptr), 15u);
    EXPECT_EQ(CalcSecurityPermissionBits(nullptr, &risk, nullptr), 0u);
    EXPECT_EQ(CalcSecurityPermissionBits(&security, nullptr, nullptr), 0u);
}

// The return value joins the rights that at least one client has, and allOf keeps those that all
// of them share. Spot lacks short sales and risk has them, so together they may in the first sense
// and not in the second. An empty list gives 0 for both.
TEST_F(ClientRights, TheRightsOfSeveralClientsTogether) {
    const uint32_t spot = kSpot, risk = kRisk, idle = kIdle, unknown = kUnknownClient;
    const struct {
        const char* what;
        std::vector<uint32_t> clients;
        uint16_t secid;
        uint32_t anyOf;
        uint32_t allOf;
    } cases[] = {
        {"none", {}, kSecurity, 0, 0},
        {"one", {spot}, kSecurity, kAll & ~kRightShortSales, kAll & ~kRightShortSales},
        {"spot and risk", {spot, risk}, kSecurity, kAll, kAll & ~kRightShortSales},
        {"risk and idle", {risk, idle}, kSecurity, kAll, 0},
        {"idle, then risk: not stopped at the first", {idle, risk}, kSecurity, kAll, 0},
        {"a client not held has the security's own", {unknown, spot}, kSecurity, kAll, kAll & ~kRightShortSales},
        {"kNoClient names none", {kNoClient}, kSecurity, kAll, kAll},
        {"a security not held: no rights, not the unknown bit", {risk, spot}, kUnknownSecurity, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts from a number that no row expects, so a call that leaves allOf unwritten is
        // noticed, also for the empty list.
        uint32_t allOf = 12345;
        EXPECT_EQ(CombineSecurityRights(s, c.clients, c.secid, &allOf), c.anyOf) << c.what;
        EXPECT_EQ(allOf, c.allOf) << c.what;
        // The pointer may be left out; the return value must not depend on it.
        EXPECT_EQ(CombineSecurityRights(s, c.clients, c.secid), c.anyOf) << c.what;
    }
}

}  // namespace

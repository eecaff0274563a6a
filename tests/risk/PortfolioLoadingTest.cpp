// The loading of a client's or a union's cache positions into the portfolio
// calculation, on stores filled by hand.
#include <gtest/gtest.h>

#include <optional>

#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "common/CurrencyDict.h"
#include "risk/CrossRates.h"
#include "risk/PortfolioFixtures.h"
#include "risk/PortfolioLoading.h"

using namespace qxa;
using namespace portfoliotest;

namespace {

constexpr uint8_t k64 = kRiskKindHolding;
constexpr uint8_t k80 = kRiskKindHolding | kRiskKindMoneyPart4;
constexpr uint8_t k96 = kRiskKindHolding | kRiskKindMoneyPart5;

class PortfolioLoading : public ::testing::Test {
protected:
    void SetUp() override { CurrencyDictionary().LoadPredefined(); }

    CClient& AddClient(uint32_t id, uint8_t market, uint32_t unionId = 0, uint8_t category = 0) {
        CClient c = Client(id, market);
        SetFixedChars(c.m_code, "C" + std::to_string(id));
        c.m_tradingFlag = 1;
        c.m_moneyId = 1;
        c.m_unionId = unionId;
        c.m_category = category;
        PutClient(stores, c);
        return clients[id] = c;
    }
    void AddUnion(uint32_t id, uint8_t category = 0) {
        CUnionRecord u;
        SetFixedChars(u.code, "U" + std::to_string(id));
        u.category = category;
        PutUnion(stores, id, u);
    }
    void AddSecurity(const CSecurityData& s) {
        bool added = false;
        stores.securities.Put(CSecurityData(s), 0, &added);
    }
    void Hold(uint32_t client, uint16_t secid, const CAsset& a) {
        stores.assets.Store(client, CAssetId::Security(secid), a);
    }
    void HoldMoney(uint32_t client, uint8_t currency, const CAsset& a) {
        stores.assets.Store(client, CAssetId::Money(CurrencyIndex(currency)), a);
    }
    const CPortfolioPosition* Entry(uint8_t kind, uint8_t currency, uint8_t market, uint16_t secid = kRiskNoSecurity,
                                    uint32_t asset = 0) const {
        const auto it = calc.Positions.find(CRiskKey(kind, currency, market, secid, asset));
        return it == calc.Positions.end() ? nullptr : &it->second;
    }

    CacheStores stores;
    std::map<uint32_t, CClient> clients;
    CRiskTemplate risk;
    CPortfolioCalc calc;
};

CAsset Pieces(int64_t balance, uint32_t reg = 1) { return AssetWith(reg, Figures(balance, 0, 0, balance)); }

}  // namespace

// One client without a union: its template is its own category's; its
// security and its money each make one holding.
TEST_F(PortfolioLoading, SingleClientWithoutUnionIsLoadedAlone) {
    AddClient(1, 1, 0, 3);
    PutClientCategory(stores, 3, 7);
    AddSecurity(Security(10, 1, 25000, 24000));
    Hold(1, 10, Pieces(120));
    HoldMoney(1, kRur, Pieces(1000000, 0));

    uint8_t templateId = 0;
    ASSERT_TRUE(PortfolioTemplateId(stores, {1, false, true}, templateId));
    EXPECT_EQ(templateId, 7);
    ASSERT_TRUE(CalcClientMoney(stores, risk, {1, false, true}, calc));

    const CPortfolioPosition* security = Entry(k64, kRur, 1, 10);
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(security->GetBalance(), 120);
    EXPECT_EQ(security->ClientId, 1u);
    EXPECT_EQ(security->Price, 25000);
    // The security's own state gives the flags: tradeable, marketable, shortable, longable.
    EXPECT_EQ(security->Flags & 0x0F, 0x0F);
    const CPortfolioPosition* money = Entry(k64, kRur, 1);
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->GetBalance(), 1000000);
    // RUR money carries no currency risk.
    EXPECT_EQ(money->Coefs[kCoefLong], 0.0);
    EXPECT_EQ(calc.Positions.size(), 2u);
}

// A union of three: positions of one security and of one currency go into the
// same holdings; a member the cache does not hold is skipped, never valued with
// another member's record.
TEST_F(PortfolioLoading, UnionMembersShareHoldingsAndUnknownMembersAreSkipped) {
    AddUnion(50, 2);
    PutUnionCategory(stores, 2, 9);
    AddClient(1, 1, 50);
    AddClient(2, 1, 50);
    AddClient(3, 1, 50);
    AddSecurity(Security(10, 1, 25000, 24000));
    Hold(1, 10, Pieces(100));
    Hold(2, 10, Pieces(20));
    Hold(3, 10, Pieces(-30));
    HoldMoney(1, kRur, Pieces(5000, 0));
    HoldMoney(3, kRur, Pieces(7000, 0));
    // A member known to the union table only.
    CClient ghost = Client(4, 1);
    SetFixedChars(ghost.m_code, "C4");
    ghost.m_unionId = 50;
    stores.unions.table.AddClient(ghost);
    Hold(4, 10, Pieces(1000));

    uint8_t templateId = 0;
    ASSERT_TRUE(PortfolioTemplateId(stores, {50, true, false}, templateId));
    EXPECT_EQ(templateId, 9);
    ASSERT_TRUE(CalcClientMoney(stores, risk, {50, true, false}, calc));
    const CPortfolioPosition* security = Entry(k64, kRur, 1, 10);
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(security->GetBalance(), 90);  // 100 + 20 - 30, not the unknown member's 1000
    const CPortfolioPosition* money = Entry(k64, kRur, 1);
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->GetBalance(), 12000);

    // The union of a client is the same portfolio.
    CPortfolioCalc viaClient;
    ASSERT_TRUE(CalcClientMoney(stores, risk, {2, false, false}, viaClient));
    EXPECT_EQ(viaClient.Positions.size(), calc.Positions.size());
}

TEST_F(PortfolioLoading, ClientWithoutUnionGivesNothingUnlessSingle) {
    AddClient(1, 1);
    HoldMoney(1, kRur, Pieces(5000, 0));
    EXPECT_FALSE(CalcClientMoney(stores, risk, {1, false, false}, calc));
    EXPECT_FALSE(CalcClientMoney(stores, risk, {99, false, false}, calc));
    EXPECT_TRUE(calc.Positions.empty());
    // Nothing held: no member loaded.
    EXPECT_FALSE(CalcClientMoney(stores, risk, {99, false, true}, calc));
}

// Money of a market-4 client: VM and FR go with the money into kind 80, its
// total 4 into kind 96; without VM and FR the money stays under kind 64.
TEST_F(PortfolioLoading, DerivativesMoneyIsFiledApart) {
    struct Case {
        const char* name;
        int64_t vm, fr, extra;
        uint8_t moneyKind;
    };
    const Case cases[] = {{"VM and FR", 100, 50, 30, k80}, {"neither", 0, 0, 30, k64}, {"FR only", 0, 50, 0, k80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stores.Clear();
        calc = CPortfolioCalc();
        AddClient(1, 4);
        CAsset money = Pieces(100000, 0);
        money.variationMargin = c.vm;
        money.financialResult = c.fr;
        money.operationsValue = c.extra;
        HoldMoney(1, kRur, money);
        ASSERT_TRUE(CalcClientMoney(stores, risk, {1, false, true}, calc));

        const CPortfolioPosition* plain = Entry(c.moneyKind, kRur, 4);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->GetBalance(), 100000);
        EXPECT_EQ(plain->Vm, c.vm);
        EXPECT_EQ(plain->Finres, c.fr);
        EXPECT_EQ(plain->Operations, 0);
        const CPortfolioPosition* extra = Entry(k96, kRur, 4);
        if (c.extra == 0) {
            EXPECT_EQ(extra, nullptr);
            continue;
        }
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(extra->Operations, c.extra);
        EXPECT_EQ(extra->Vm, 0);
        EXPECT_EQ(extra->Finres, 0);
    }
}

// The total 4 of a derivatives security position is RUR money of the client's
// market (5 counts as 4), also for a market-5 security whose holding itself
// is not valued here.
TEST_F(PortfolioLoading, DerivativesSecurityMoneyIsBookedInRur) {
    AddClient(1, 5);
    AddSecurity(Security(20, 4, 1000, 1000));
    AddSecurity(Security(21, 5, 1000, 1000));
    CAsset future = Pieces(3);
    future.operationsValue = 40;
    Hold(1, 20, future);
    CAsset other = Pieces(2);
    other.operationsValue = 70;
    Hold(1, 21, other);
    ASSERT_TRUE(CalcClientMoney(stores, risk, {1, false, true}, calc));
    const CPortfolioPosition* extra = Entry(k96, kRur, 4);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->Operations, 110);
    EXPECT_NE(Entry(k64, kRur, 4, 20), nullptr);
    EXPECT_EQ(Entry(k64, kRur, 5, 21), nullptr);
}

// The margin sum of an mct client of market 14, rounded half away from zero,
// is USD derivatives money.
TEST_F(PortfolioLoading, MctMarginSumIsUsdMoneyOfMarket14) {
    for (const auto& [sum, expected] : {std::pair{12.5, int64_t{13}}, std::pair{-12.5, int64_t{-13}}}) {
        stores.Clear();
        calc = CPortfolioCalc();
        AddClient(1, 14);
        stores.clients.Update(1, [](CClient& c) { c.m_kind = 4; });
        HoldMoney(1, kRur, Pieces(100, 0));
        const double given = sum;
        ASSERT_TRUE(CalcClientMoney(stores, risk, {1, false, true}, calc,
                                    [given](const CacheStores&, uint32_t) { return given; }));
        const CPortfolioPosition* usd = Entry(k96, kUsd, 14);
        ASSERT_NE(usd, nullptr);
        EXPECT_EQ(usd->Operations, expected);
    }
    // The cache's own hook gives no sum yet: no USD entry.
    CPortfolioCalc plain;
    ASSERT_TRUE(CalcClientMoney(stores, risk, {1, false, true}, plain));
    EXPECT_EQ(plain.Positions.count(CRiskKey(k96, kUsd, 14, kRiskNoSecurity, 0)), 0u);
}

// A listed security is entered once, for the first member that may trade it,
// with an empty total register; a member whose market does not allow it does
// not enter it.
TEST_F(PortfolioLoading, ListedSecuritiesAreEnteredOnce) {
    AddUnion(50);
    AddClient(1, 7, 50);  // market 7 may not trade a market-1 security
    AddClient(2, 1, 50);
    AddClient(3, 1, 50);
    AddSecurity(Security(10, 1, 25000, 24000));
    AddSecurity(Security(11, 1, 5000, 5000));
    Hold(3, 11, Pieces(5));
    calc.SecurityFilter = {10, 11, 999};
    ASSERT_TRUE(CalcClientMoney(stores, risk, {50, true, false}, calc));
    const CPortfolioPosition* listed = Entry(k64, kRur, 1, 10);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->ClientId, 2u);
    EXPECT_EQ(listed->Registers.size(), 1u);
    EXPECT_EQ(listed->GetBalance(), 0);
    // Held by member 3 but listed first for member 2: the holding is made then,
    // and member 3's position is added into it.
    const CPortfolioPosition* held = Entry(k64, kRur, 1, 11);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetBalance(), 5);
    // The request's own list is left as it was.
    EXPECT_EQ(calc.SecurityFilter, (std::vector<uint16_t>{10, 11, 999}));
}

// Through the cache: its lock, then the template store's; the template used is given back.
TEST_F(PortfolioLoading, ThroughTheCacheTheCategoryTemplateIsUsed) {
    CTSCache cache(nullptr);
    CRiskTemplateStore templates;
    CRiskTemplate t;
    t.m_name = "seven";
    templates.Put(7, t);
    cache.Write([](CacheStores& s) {
        CClient c = Client(1, 1);
        SetFixedChars(c.m_code, "C1");
        c.m_category = 3;
        PutClient(s, c);
        PutClientCategory(s, 3, 7);
        s.assets.Store(1, CAssetId::Money(CurrencyIndex(kRur)), Pieces(500, 0));
        return 0;
    });
    CRiskTemplate used;
    ASSERT_TRUE(CalcClientMoney(cache, templates, {1, false, true}, calc, &used));
    EXPECT_EQ(used.m_name, "seven");
    EXPECT_EQ(calc.Positions.size(), 1u);
}

// Rates from a security's currency to a client's money: missing is missing.
TEST_F(PortfolioLoading, CrossRatesReportWhatIsMissing) {
    AddClient(1, 1);                                       // money id 1: RUR
    AddSecurity(Security(10, 1, 100, 100, 1, 1.0, kUsd));  // in USD
    AddSecurity(Security(11, 1, 100, 100, 1, 1.0, kRur));
    EXPECT_EQ(GetSecToClientRate(stores, 10, 99), std::nullopt);
    EXPECT_EQ(GetSecToClientRate(stores, 99, 1), std::nullopt);
    EXPECT_EQ(GetSecToClientRate(stores, 10, 1), std::nullopt);  // no USD/RUR rate
    EXPECT_EQ(GetSecToClientRate(stores, 11, 1), 1.0);
    stores.rates1.Put(CurrencyIndex(kUsd), CurrencyIndex(kRur), 90.5);
    stores.rates2.Put(CurrencyIndex(kUsd), CurrencyIndex(kRur), 89.0);
    EXPECT_EQ(GetSecToClientRate(stores, 10, 1), 90.5);
    EXPECT_EQ(GetSecToClientRate2(stores, 10, 1), 89.0);
    EXPECT_EQ(GetCrossRate(stores, CurrencyIndex(kUsd), MoneyId(1)), 90.5);
    EXPECT_EQ(GetCrossRate2(stores, CurrencyIndex(kUsd), MoneyId(1)), 89.0);
    EXPECT_EQ(GetSecToCurrencyRate(stores, 10, MoneyId(1)), 90.5);
    EXPECT_EQ(GetCrossRate(stores, CurrencyIndex(kUsd), MoneyId(0)), std::nullopt);
}

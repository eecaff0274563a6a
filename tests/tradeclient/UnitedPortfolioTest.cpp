// The united portfolio of a client or a union from a cache filled by hand:
// the resolution of its owner, the figures of the record worked out by hand,
// and what the calculation does with the trade client's lock.
#include "tradeclient/portfolio/UnitedPortfolio.h"

#include <gtest/gtest.h>

#include "support/MarginStock.h"

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "cache/ops/ClientOps.h"
#include "common/CurrencyDict.h"
#include "common/ProcessSwitches.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"
#include "model/Pit.h"
#include "platform/Event.h"
#include "tradeclient/session/TSClient.h"

using namespace qxa;
using qxa::test::Holding;
using qxa::test::MarginStock;

namespace {

constexpr uint8_t kRur = 0;
constexpr uint8_t kTemplate = 7;

class UnitedPortfolio : public ::testing::Test {
protected:
    void SetUp() override {
        CurrencyDictionary().LoadPredefined();
        LanguageSwitch = 1;  // the texts in English
        // Market 1 at long 0.25, short 0.5, long_x 0.125, short_x 0.25, no
        // reserve rates, weight 0.8.
        CRiskTemplate risk;
        CRiskCoefficients& c = risk.m_markets[1].m_coefficients;
        const double values[kCoefCount] = {0.25, 0.5, 0.125, 0.25, 0, 0, 0, 0, 0.8};
        for (std::size_t i = 0; i < kCoefCount; ++i) c.Set(i, values[i]);
        session.Templates().Put(kTemplate, risk);
        session.GetCache().Write([](CacheStores& s) {
            for (const uint8_t id : {1, 5}) {
                CMarket market;
                market.id = id;
                SetFixedChars(market.name, "Market " + std::to_string(id));
                s.lists.PutMarket(market);
            }
            PutClientCategory(s, 3, kTemplate);
            PutUnionCategory(s, 3, kTemplate);
            CUnionRecord u;
            SetFixedChars(u.code, "UNION1");
            SetFixedChars(u.name, "Union one");
            u.category = 3;
            PutUnion(s, 50, u);
            bool added = false;
            s.securities.Put(MarginStock(10, 1, "S10", 25000, 24000), 0, &added);
            s.securities.Put(MarginStock(11, 1, "S11", 5000, 5000), 0, &added);
            s.securities.Put(MarginStock(12, 5, "F12", 5000, 5000), 0, &added);
            return 0;
        });
    }
    void TearDown() override { LanguageSwitch = 0; }
    void AddClient(uint32_t id, const char* code, uint32_t unionId) {
        session.GetCache().Write([&](CacheStores& s) {
            CClient c;
            c.m_id = id;
            SetFixedChars(c.m_code, code);
            c.m_market = 1;
            c.m_moneyId = 1;
            c.m_tradingFlag = 1;
            c.m_category = 3;
            c.m_unionId = unionId;
            PutClient(s, c);
            return 0;
        });
    }
    void Hold(uint32_t client, uint16_t secid, const CAsset& a) {
        session.GetCache().Write([&](CacheStores& s) {
            s.assets.Store(client, CAssetId::Security(secid), a);
            return 0;
        });
    }
    void HoldMoney(uint32_t client, const CAsset& a) {
        session.GetCache().Write([&](CacheStores& s) {
            s.assets.Store(client, CAssetId::Money(CurrencyIndex(kRur)), a);
            return 0;
        });
    }
    // Client A1 alone: 10,000.00 RUR and 10 pieces of S10 at 250.00 (240.00 before).
    void SingleClient() {
        AddClient(1, "A1", 0);
        HoldMoney(1, Holding(0, 1000000, 1000000));
        Hold(1, 10, Holding(1, 10, 10));
    }
    int32_t Calc(const UnitedPortfolioRequest& request) {
        error.clear();
        return CalcUnitedPortfolio(session, request, error, record);
    }

    CTSClient session{nullptr};
    std::string error;
    std::unique_ptr<CUnitedPortfolio> record;
};

}  // namespace

// S10: unit 25000 hundredths, W 0.8, k 0.5 (no asset: the default setoff).
//   value 10 x 25000 = 250,000, before 10 x 24,000 = 240,000; P&L 10 x 1000 = 10,000
//   collateral = planned = 250,000 x 0.8 = 200,000
//   maintenance: long_x 250,000 x 0.8 x 0.125 = 25,000 (short_x 50,000 offsets nothing) -> 25,000
//   initial: long 200,000 x 0.25 = 50,000
// Money: 1,000,000, its cover 1,000,000.
// Portfolio: open equity 1,240,000, equity 1,250,000, cover 1,200,000,
//   init_req 50,000, maint_req 25,000.
TEST_F(UnitedPortfolio, SingleClientFiguresAsWorkedOutByHand) {
    SingleClient();
    ASSERT_EQ(Calc({"A1", "", kSectionsAll, ""}), 0) << error;
    const CUnitedPortfolio& r = *record;
    EXPECT_EQ(r.clientCode, "A1");
    EXPECT_EQ(r.unionCode, "");
    EXPECT_DOUBLE_EQ(r.openEquity, 12400.0);
    EXPECT_DOUBLE_EQ(r.equity, 12500.0);
    EXPECT_DOUBLE_EQ(r.pl, 100.0);
    EXPECT_DOUBLE_EQ(r.go, 0.0);
    EXPECT_DOUBLE_EQ(r.cover, 12000.0);
    EXPECT_DOUBLE_EQ(r.initReq, 500.0);
    EXPECT_DOUBLE_EQ(r.maintReq, 250.0);

    ASSERT_EQ(r.currencies.size(), 1u);
    const CUnitedCurrencyRow& rub = r.currencies[0];
    EXPECT_EQ(rub.currency, "RUB");
    EXPECT_DOUBLE_EQ(rub.crossRate, 1.0);
    EXPECT_DOUBLE_EQ(rub.openBalance, 10000.0);
    EXPECT_DOUBLE_EQ(rub.balance, 10000.0);
    EXPECT_DOUBLE_EQ(rub.equity, 12500.0);
    EXPECT_DOUBLE_EQ(rub.cover, 12000.0);
    EXPECT_DOUBLE_EQ(rub.initReq, 500.0);
    EXPECT_DOUBLE_EQ(rub.maintReq, 250.0);
    EXPECT_TRUE(r.assets.empty());

    ASSERT_EQ(r.securities.size(), 1u);
    const CUnitedSecRow& s = r.securities[0];
    EXPECT_EQ(s.secCode, "S10");
    EXPECT_EQ(s.currency, "RUB");
    EXPECT_EQ(s.marketBit, 2u);
    EXPECT_DOUBLE_EQ(s.priceIn, 240.0);
    EXPECT_DOUBLE_EQ(s.price, 250.0);
    EXPECT_DOUBLE_EQ(s.equity, 2500.0);
    EXPECT_DOUBLE_EQ(s.cover, 2000.0);
    EXPECT_DOUBLE_EQ(s.riskrateLong, 25.0);
    EXPECT_DOUBLE_EQ(s.riskrateShort, 50.0);
    EXPECT_DOUBLE_EQ(s.pl, 100.0);
    EXPECT_DOUBLE_EQ(s.pnlIncome, 100.0);
    EXPECT_EQ(s.boardCurrency, "RUB");
    // The totals part and register 1 ("T0").
    ASSERT_EQ(s.parts.size(), 2u);
    EXPECT_EQ(s.parts[0].name, "");
    EXPECT_EQ(s.parts[0].quantities[0], 10);
    EXPECT_EQ(s.parts[0].quantities[3], 10);
    EXPECT_EQ(s.parts[1].name, "T0");

    ASSERT_EQ(r.money.size(), 1u);
    const CUnitedMoneyRow& m = r.money[0];
    EXPECT_EQ(m.currency, "RUB");
    EXPECT_EQ(m.marketBit, 2u);
    EXPECT_DOUBLE_EQ(m.cover, 10000.0);
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_DOUBLE_EQ(m.parts[0].amounts[3], 10000.0);
    EXPECT_EQ(m.parts[1].name, "C");
}

// The sections asked for decide the rows; without the registers section each
// row keeps its totals only; a mask above 63 counts as 0.
TEST_F(UnitedPortfolio, SectionsChooseTheRows) {
    SingleClient();
    struct Case {
        uint32_t sections;
        std::size_t currencies, money, securities, parts;
    };
    const Case cases[] = {{0, 0, 0, 0, 0},
                          {64, 0, 0, 0, 0},
                          {kSectionCurrency, 1, 0, 0, 0},
                          {kSectionDepo, 0, 0, 1, 1},
                          {kSectionMoney | kSectionRegisters, 0, 1, 0, 2},
                          {kSectionRegisters, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sections);
        ASSERT_EQ(Calc({"A1", "", c.sections, ""}), 0) << error;
        EXPECT_EQ(record->currencies.size(), c.currencies);
        EXPECT_EQ(record->money.size(), c.money);
        EXPECT_EQ(record->securities.size(), c.securities);
        if (!record->securities.empty()) {
            EXPECT_EQ(record->securities[0].parts.size(), c.parts);
        }
        if (!record->money.empty()) {
            EXPECT_EQ(record->money[0].parts.size(), c.parts);
        }
        EXPECT_DOUBLE_EQ(record->equity, 12500.0);
    }
}

// A client of a union is valued as its whole union, the record naming both.
TEST_F(UnitedPortfolio, AUnionMemberIsValuedAsItsUnion) {
    AddClient(1, "A1", 50);
    AddClient(2, "A2", 50);
    HoldMoney(1, Holding(0, 600000, 600000));
    HoldMoney(2, Holding(0, 400000, 400000));
    Hold(2, 10, Holding(1, 10, 10));
    ASSERT_EQ(Calc({"A1", "", 0, ""}), 0) << error;
    EXPECT_EQ(record->clientCode, "A1");
    EXPECT_EQ(record->unionCode, "UNION1");
    EXPECT_EQ(record->unionName, "Union one");
    EXPECT_DOUBLE_EQ(record->equity, 12500.0);
    ASSERT_EQ(Calc({"", "UNION1", 0, ""}), 0) << error;
    EXPECT_EQ(record->clientCode, "");
    EXPECT_DOUBLE_EQ(record->equity, 12500.0);

    std::unique_ptr<CUnitedEquity> equity;
    ASSERT_EQ(GetUnitedEquity(session, "UNION1", error, equity), 0) << error;
    ASSERT_TRUE(equity);
    EXPECT_DOUBLE_EQ(equity->equity, 12500.0);
    EXPECT_DOUBLE_EQ(equity->go, 0.0);
}

TEST_F(UnitedPortfolio, RefusalsNameWhatIsWrong) {
    AddClient(1, "A1", 0);
    AddClient(2, "A2", 50);
    HoldMoney(1, Holding(0, 100, 100));
    struct Case {
        UnitedPortfolioRequest request;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {{"ZZ", "", 0, ""}, kUnitedWrongParameter, "szClient"},
        {{"", "NOPE", 0, ""}, kUnitedWrongParameter, "szUnion"},
        {{"A1", "UNION1", 0, ""}, kUnitedWrongParameter, "does not belong"},
        {{"A1", "", 0, "MAIN:S10,,MAIN:S11"}, kUnitedWrongParameter, "szSecList"},
        {{"A1", "", 0, "MAIN:F12"}, kUnitedWrongParameter, "F12"},
        {{"A1", "", 0, "MAIN:NONE"}, kUnitedWrongParameter, "NONE"},
        {{"A1", "", 0, "MAIN"}, kUnitedWrongParameter, "szSecList"},
        {{"A1", "", 0, " MAIN : S10 , MAIN:S11"}, 0, ""},
        // A union without holdings loads nothing.
        {{"", "UNION1", 0, ""}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request.clientCode) + "/" + std::string(c.request.unionCode) + "/" +
                     std::string(c.request.securityList));
        EXPECT_EQ(Calc(c.request), c.code);
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
        EXPECT_EQ(error.empty(), c.code == 0);
        EXPECT_EQ(record == nullptr, c.code != 0);
    }
    // Client 2's union has a member, but no holding: still loaded.
    session.GetCache().Write([](CacheStores& s) {
        s.clients.Remove(2);
        return 0;
    });
    EXPECT_EQ(Calc({"", "UNION1", 0, ""}), kUnitedNoData);
}

TEST_F(UnitedPortfolio, ALostConnectionIsAnsweredFirst) {
    session.Owner().abortEvent.Set();
    EXPECT_EQ(Calc({"nobody", "", 0, ""}), kUnitedConnectionLost);
    EXPECT_FALSE(error.empty());
}

// A security the cache no longer holds is written under "???", never read.
TEST_F(UnitedPortfolio, ASecurityGoneFromTheCacheIsWrittenAsUnknown) {
    SingleClient();
    UnitedPortfolioSnapshot snapshot;
    ASSERT_EQ(LoadUnitedPortfolio(session, {"A1", "", kSectionDepo, ""}, error, snapshot), 0) << error;
    session.GetCache().Write([](CacheStores& s) {
        s.securities.Clear();
        return 0;
    });
    const std::unique_ptr<CUnitedPortfolio> r = CalcUnitedPortfolioSnapshot(session.GetCache(), snapshot);
    ASSERT_EQ(r->securities.size(), 1u);
    EXPECT_EQ(r->securities[0].secCode, "???");
    EXPECT_EQ(r->securities[0].boardCurrency, "");
    EXPECT_DOUBLE_EQ(r->securities[0].price, 25000.0);  // its decimals unknown: 0
}

// The largest quantities, worked out by hand (lot 1):
//   buy q: cover 1,200,000 - 5,000q must stay above 50,000 + 5,000q: q < 115 -> 114
//   sell q: the short of q - 10 needs 12,500 a piece at short rates: q - 10 < 96 -> 105
TEST_F(UnitedPortfolio, MaximumQuantitiesAsWorkedOutByHand) {
    SingleClient();
    ASSERT_EQ(Calc({"A1", "", kSectionDepo | kSectionQuantities, "MAIN:S10,MAIN:S11"}), 0) << error;
    ASSERT_EQ(record->securities.size(), 2u);
    EXPECT_EQ(record->securities[0].secCode, "S10");
    EXPECT_EQ(record->securities[0].maxBuy, 114);
    EXPECT_EQ(record->securities[0].maxSell, 105);
    // S11 is listed but not held: valued all the same.
    EXPECT_EQ(record->securities[1].secCode, "S11");
    EXPECT_GT(record->securities[1].maxBuy, 0);
}

// The calculation after the loading needs no trade client's lock: it finishes
// while another thread holds that lock exclusively (the data refresh).
TEST_F(UnitedPortfolio, TheCalculationRunsWhileTheRefreshHoldsTheLock) {
    SingleClient();
    UnitedPortfolioSnapshot snapshot;
    ASSERT_EQ(LoadUnitedPortfolio(session, {"A1", "", kSectionDepo | kSectionQuantities, ""}, error, snapshot), 0);
    EXPECT_EQ(session.GetLock().HeldCount(), 0u);
    platform::Event held(platform::EventMode::ManualReset, false);
    platform::Event release(platform::EventMode::ManualReset, false);
    std::thread refresh([&] {
        CWriteGuard guard(session.GetLock());
        held.Set();
        release.Wait(60000);
    });
    ASSERT_TRUE(held.Wait(60000));
    auto done = std::async(std::launch::async,
                           [&] { return CalcUnitedPortfolioSnapshot(session.GetCache(), snapshot)->securities; });
    const bool finished = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    release.Set();
    refresh.join();
    ASSERT_TRUE(finished);
    const auto rows = done.get();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].maxBuy, 114);
}

// An exception in the calculation ends the session: the lock is released
// first, so the logout's exclusive hold is granted (it resets the recovery
// event), and nothing is left held.
TEST_F(UnitedPortfolio, AnExceptionEndsTheSessionWithoutAnUpgrade) {
    AddClient(1, "A1", 0);
    session.GetCache().Write([](CacheStores& s) {
        s.clients.Update(1, [](CClient& c) {
            c.m_kind = 4;
            c.m_market = 14;
        });
        return 0;
    });
    HoldMoney(1, Holding(0, 100, 100));
    session.Owner().recoveryEvent.Set();
    const auto failing = [](const CacheStores&, uint32_t) -> double {
        throw std::runtime_error("margin table broken");
    };
    EXPECT_EQ(CalcUnitedPortfolio(session, {"A1", "", 0, ""}, error, record, failing), kUnitedFailed);
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(session.Owner().abortEvent.IsSet());
    EXPECT_FALSE(session.Owner().recoveryEvent.IsSet());
    EXPECT_EQ(session.GetLock().HeldCount(), 0u);
    EXPECT_FALSE(session.IsSessionEstablished());
}

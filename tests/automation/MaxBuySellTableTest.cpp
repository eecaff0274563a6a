// The maximum quantities of listed securities for an automation host, on a
// cache filled by hand: the same figures as the portfolio calculation gives
// the max buy/sell command, the rows of listed securities without a position,
// the refusals, and the multi-currency client's way.
#include <gtest/gtest.h>

#include "support/MarginStock.h"

#include "automation/MaxBuySellTable.h"
#include "cache/ops/ClientOps.h"
#include "common/CurrencyDict.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"
#include "model/Pit.h"
#include "tradeclient/portfolio/PortfolioMct.h"
#include "tradeclient/portfolio/UnitedPortfolio.h"
#include "tradeclient/session/TSClient.h"

using namespace qxa;
using qxa::test::Holding;
using qxa::test::MarginStock;
using namespace qxa::automation;

namespace {

constexpr uint8_t kRur = 0;
constexpr uint8_t kTemplate = 7;

CClient Client(uint32_t id, const char* code, uint32_t unionId, uint8_t kind = 0) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_market = 1;
    c.m_moneyId = 1;
    c.m_tradingFlag = 1;
    c.m_category = 3;
    c.m_unionId = unionId;
    c.m_kind = kind;
    return c;
}

// Market 1 at long 0.25, short 0.5, long_x 0.125, short_x 0.25, weight 0.8;
// A1 holds 10,000.00 RUR and 10 pieces of S10 at 250.00; M1 is a
// multi-currency client; B14 is a security of market 14.
class MaxBuySellTable : public ::testing::Test {
protected:
    void SetUp() override {
        CurrencyDictionary().LoadPredefined();
        LanguageSwitch = 1;
        CRiskTemplate risk;
        CRiskCoefficients& c = risk.m_markets[1].m_coefficients;
        const double values[kCoefCount] = {0.25, 0.5, 0.125, 0.25, 0, 0, 0, 0, 0.8};
        for (std::size_t i = 0; i < kCoefCount; ++i) c.Set(i, values[i]);
        session.Templates().Put(kTemplate, risk);
        session.GetCache().Write([](CacheStores& s) {
            for (const uint8_t id : {1, 5, 14}) {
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
            s.securities.Put(MarginStock(10, 1, "S10", 25000, 25000), 0, &added);
            s.securities.Put(MarginStock(11, 1, "S11", 5000, 5000), 0, &added);
            s.securities.Put(MarginStock(12, 5, "F12", 5000, 5000), 0, &added);
            s.securities.Put(MarginStock(13, 14, "B14", 10000, 10000), 0, &added);
            PutClient(s, Client(1, "A1", 0));
            PutClient(s, Client(2, "A2", 50));
            PutClient(s, Client(3, "M1", 0, kClientKindMct));
            s.assets.Store(1, CAssetId::Money(CurrencyIndex(kRur)), Holding(0, 1000000, 1000000));
            s.assets.Store(1, CAssetId::Security(10), Holding(1, 10, 10));
            return 0;
        });
    }
    void TearDown() override { LanguageSwitch = 0; }

    CTSClient session{nullptr};
    std::string error;
    MaxBuySellRecord record;
};

}  // namespace

// The command's calculation: the united portfolio's security rows.
TEST_F(MaxBuySellTable, TheFiguresAreThoseThePortfolioCalculationGivesTheCommand) {
    const std::string list = "MAIN:S11,MAIN:S10";
    std::unique_ptr<CUnitedPortfolio> portfolio;
    ASSERT_EQ(CalcUnitedPortfolio(session, {"A1", "", kSectionDepo | kSectionQuantities, list}, error, portfolio), 0)
        << error;
    ASSERT_EQ(CalcMaxBuySell(session, list, "A1", "", error, record), 0) << error;
    EXPECT_EQ(record.clientCode, "A1");
    ASSERT_EQ(record.rows.size(), portfolio->securities.size());
    for (const CUnitedSecRow& expected : portfolio->securities) {
        bool found = false;
        for (const MaxBuySellRow& row : record.rows) {
            if (row.secCode != expected.secCode || row.marketBit != expected.marketBit) continue;
            found = true;
            EXPECT_EQ(row.maxBuy, expected.maxBuy) << row.secCode;
            EXPECT_EQ(row.maxSell, expected.maxSell) << row.secCode;
            EXPECT_EQ(row.board, "MAIN");
        }
        EXPECT_TRUE(found) << expected.secCode;
    }
    // Worked out by hand for S10 (lot 1): 114 to buy, 105 to sell.
    const auto s10 = std::find_if(record.rows.begin(), record.rows.end(), [](auto& r) { return r.secCode == "S10"; });
    ASSERT_NE(s10, record.rows.end());
    EXPECT_EQ(s10->maxBuy, 114);
    EXPECT_EQ(s10->maxSell, 105);
}

TEST_F(MaxBuySellTable, AUnionIsNamedAndRefusalsNameWhatIsWrong) {
    ASSERT_EQ(CalcMaxBuySell(session, "MAIN:S10", "A1", "", error, record), 0) << error;
    EXPECT_EQ(record.unionCode, "");
    struct Case {
        const char* client;
        const char* unionCode;
        const char* list;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"ZZ", "", "MAIN:S10", -2005, "szClient"},
        {"", "NOPE", "MAIN:S10", -2005, "szUnion"},
        {"A1", "UNION1", "MAIN:S10", -2005, "does not belong"},
        {"A1", "", "MAIN:F12", -2005, "F12"},
        {"A1", "", "S10", -2005, "szSecList"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_EQ(CalcMaxBuySell(session, c.list, c.client, c.unionCode, error, record), c.code) << c.list;
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
        EXPECT_TRUE(record.rows.empty());
    }
    session.Owner().abortEvent.Set();
    EXPECT_EQ(CalcMaxBuySell(session, "MAIN:S10", "A1", "", error, record), -2009);
    session.Owner().abortEvent.Reset();
}

// The multi-currency client goes its own way: a listed security of market 14
// it does not hold is valued as an empty position, with the quantities of
// the client's portfolio.
TEST_F(MaxBuySellTable, AMultiCurrencyClientTakesItsPortfolioValuation) {
    std::unique_ptr<CPortfolioMct> portfolio;
    ASSERT_EQ(CalcPortfolioMCT(session, "MAIN:B14", "M1", &error, portfolio), 0) << error;
    ASSERT_EQ(portfolio->rows.size(), 1u);
    ASSERT_EQ(CalcMaxBuySell(session, "MAIN:B14", "M1", "", error, record), 0) << error;
    ASSERT_EQ(record.rows.size(), 1u);
    EXPECT_EQ(record.rows[0].secCode, "B14");
    EXPECT_EQ(record.rows[0].marketBit, MarketToBit(14, 0));
    EXPECT_EQ(record.rows[0].board, "MAIN");
    EXPECT_EQ(record.rows[0].maxBuy, portfolio->rows[0].maxBuy);
    EXPECT_EQ(record.rows[0].maxSell, portfolio->rows[0].maxSell);
    // Nothing held and nothing listed: no data.
    EXPECT_EQ(CalcMaxBuySellMCT(session, "", 3, error, record), -2014);
    EXPECT_EQ(error, "{56} No data.");
    EXPECT_EQ(CalcMaxBuySellMCT(session, "MAIN:S10", 3, error, record), -2005);
    EXPECT_EQ(CalcMaxBuySellMCT(session, "", 99, error, record), -2005);
}

// get_mc_portfolio: the section mask of its switches, the refusals before and
// after the calculation, and the message written from a record, with hostile
// texts that must come back escaped.
#include "commands/McPortfolioCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"

using namespace qxa;

namespace {

CSecurityData Security(uint16_t secid, uint8_t market, const char* code, uint8_t decimals) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    s.m_defaultDecimals = 0;
    SetFixedChars(s.m_code, code);
    CPit p;
    p.m_BoardID = static_cast<uint16_t>(secid + 100);
    SetFixedChars(p.boardCode, "TQBR");
    p.primary = 1;
    p.boardKinds = 1;
    p.decimals = decimals;
    s.PlacePit(p);
    return s;
}

struct Fixture {
    CConnectionData connection;
    CTSCache cache{&connection};
    UnitedPortfolioAsk asked;
    int calls = 0;
    int32_t code = 0;
    std::string calcError;
    CUnitedPortfolio record;

    Fixture() {
        cache.Write([](CacheStores& s) {
            CMarket market;
            market.id = 1;
            SetFixedChars(market.name, "MICEX <stock>");
            s.lists.PutMarket(market);
            PutSecurity(s, Security(12, 1, "SBER", 2));
            PutSecurity(s, Security(13, 1, "A&B", 3));
            CClient c;
            c.m_id = 1;
            SetFixedChars(c.m_code, "C1");
            PutClient(s, c);
            return true;
        });
    }
    UnitedPortfolioCalc Calc() {
        return [this](const UnitedPortfolioAsk& ask, std::string& error, std::unique_ptr<CUnitedPortfolio>& out) {
            ++calls;
            asked = ask;
            error = calcError;
            if (code == 0) out = std::make_unique<CUnitedPortfolio>(record);
            return code;
        };
    }
    bool Run(const char* xml, std::string& message, std::string& output) {
        TiXmlDocument doc;
        doc.Parse(xml);
        return BuildMcPortfolio(*doc.RootElement(), cache, Calc(), message, output);
    }
};

const char* const kTops =
    "<open_equity>0.00</open_equity><equity>0.00</equity><pl>0.00</pl><go>0.00</go><cover>0.00</cover>"
    "<init_req>0.00</init_req><maint_req>0.00</maint_req><unrealized_pnl>0.00</unrealized_pnl>";

}  // namespace

TEST(McPortfolio, TheSwitchesClearTheirBitsOnlyWhenExactlyFalse) {
    const struct {
        const char* command;
        uint32_t sections;
    } cases[] = {
        {"<command/>", 63},
        {"<command currency=\"false\"/>", 62},
        {"<command currency=\"FALSE\" asset=\"\" money=\"no\"/>", 63},
        {"<command asset=\"false\" money=\"false\" depo=\"false\" registers=\"false\"/>", 33},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        doc.Parse(c.command);
        EXPECT_EQ(McPortfolioSections(*doc.RootElement()), c.sections) << c.command;
    }
}

TEST(McPortfolio, RefusalsBeforeAndAfterTheCalculation) {
    const struct {
        const char* command;
        int32_t code;
        const char* calcError;
        const char* refusal;
        bool calculated;
    } cases[] = {
        {"<command/>", 0, "", "Attributes 'union' and 'client' are empty", false},
        {"<command union=\"\" client=\"C1\"/>", 0, "", "Attribute 'union' has no value", false},
        {"<command client=\"\"/>", 0, "", "Attribute 'client' has no value", false},
        {"<command client=\"NOBODY\"/>", 0, "", "Client code not found", false},
        {"<command client=\"C1\"/>", -2005, "", "Wrong request parameters", true},
        {"<command client=\"C1\"/>", -2005, "Client is not of the union", "Client is not of the union", true},
        {"<command union=\"U1\"/>", -2014, "", "Failed to get portfolio mct", true},
        {"<command union=\"U1\"/>", -2009, "Connection lost", "Connection lost", true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.code = c.code;
        f.calcError = c.calcError;
        std::string message, output;
        EXPECT_FALSE(f.Run(c.command, message, output)) << c.command;
        EXPECT_EQ(output, c.refusal) << c.command;
        EXPECT_TRUE(message.empty()) << c.command;
        EXPECT_EQ(f.calls, c.calculated ? 1 : 0) << c.command;
    }
}

TEST(McPortfolio, AUnionIsAskedForAloneAndAClientWithItsSections) {
    Fixture f;
    std::string message, output;
    ASSERT_TRUE(f.Run("<command union=\"U1\" client=\"C1\" depo=\"false\"/>", message, output)) << output;
    EXPECT_EQ(f.asked.unionCode, "U1");
    EXPECT_EQ(f.asked.clientCode, "");
    EXPECT_EQ(f.asked.sections, 55u);
    ASSERT_TRUE(f.Run("<command client=\"C1\"/>", message, output)) << output;
    EXPECT_EQ(f.asked.clientCode, "C1");
    EXPECT_EQ(f.asked.unionCode, "");
    EXPECT_EQ(f.asked.sections, 63u);
    EXPECT_EQ(message, std::string("<mc_portfolio>") + kTops + "</mc_portfolio>");
}

TEST(McPortfolio, TheRecordIsWrittenLineByLineWithItsTextsEscaped) {
    Fixture f;
    CUnitedPortfolio& r = f.record;
    r.unionCode = "U<1>";
    r.clientCode = "C\"1";
    r.equity = 1234567.891;
    r.pl = -0.004;
    r.currencies.push_back({"RUB", 1.0, 10, 20, 30, 40, 50, 60, 70});
    r.currencies.push_back({"USD", 92.123456, 0, 0, 0, 0, 0, 0, 0});
    CUnitedAssetRow asset;
    asset.code = "A&1";
    asset.name = "<Name>";
    asset.currency = "RUB";
    asset.balance = 1.5;
    asset.setoffRate = 0.25;
    r.assets.push_back(asset);
    CUnitedMoneyRow money;
    money.currency = "RUB";
    money.marketBit = MarketToBit(1, kSecTypeNone);
    money.fee = 1.25;
    money.parts.push_back({"", {1, 2, 3, 4, 5, 6}, {}});
    money.parts.push_back({"T0", {0.5, 0, 0, 0.5, 0, 0}, {}});
    r.money.push_back(money);
    CUnitedSecRow sec;
    sec.currency = "RUB";
    sec.assetCode = "<A>";
    sec.marketBit = MarketToBit(1, kSecTypeNone);
    sec.secCode = "A&B";
    sec.priceIn = 1234567.891;
    sec.price = 0.00001;
    sec.balancePrc = 101.2346;
    sec.unrealizedPnl = -3;
    sec.maxBuy = 7;
    sec.maxSell = -1;
    sec.parts.push_back({"", {}, {1, 2, 3, 4, 5, 6}});
    r.securities.push_back(sec);
    CUnitedSecRow usd;
    usd.currency = "USD";
    usd.marketBit = MarketToBit(1, kSecTypeNone);
    usd.secCode = "USDMMA";
    r.securities.push_back(usd);

    std::string message, output;
    ASSERT_TRUE(f.Run("<command union=\"U1\"/>", message, output)) << output;
    const std::string zeros6 =
        "<equity>0.00</equity><cover>0.00</cover><riskrate_long>0.00</riskrate_long>"
        "<riskrate_short>0.00</riskrate_short><reserate_long>0.00</reserate_long>"
        "<reserate_short>0.00</reserate_short><pl>0.00</pl><pnl_income>0.00</pnl_income>"
        "<pnl_intraday>0.00</pnl_intraday>";
    const std::string expected =
        "<mc_portfolio union=\"U&lt;1&gt;\" client=\"C&quot;1\">"
        "<open_equity>0.00</open_equity><equity>1234567.89</equity><pl>-0.00</pl><go>0.00</go><cover>0.00</cover>"
        "<init_req>0.00</init_req><maint_req>0.00</maint_req><unrealized_pnl>0.00</unrealized_pnl>"
        "<portfolio_currency currency=\"RUB\"><cross_rate>1</cross_rate><open_balance>10.00</open_balance>"
        "<balance>20.00</balance><equity>30.00</equity><cover>40.00</cover><init_req>50.00</init_req>"
        "<maint_req>60.00</maint_req><unrealized_pnl>70.00</unrealized_pnl></portfolio_currency>"
        "<portfolio_currency currency=\"USD\"><cross_rate>92.1235</cross_rate><open_balance>0.00</open_balance>"
        "<balance>0.00</balance><equity>0.00</equity><cover>0.00</cover><init_req>0.00</init_req>"
        "<maint_req>0.00</maint_req><unrealized_pnl>0.00</unrealized_pnl></portfolio_currency>"
        "<asset code=\"A&amp;1\" name=\"&lt;Name&gt;\"><currency>RUB</currency><open_balance>0.0000</open_balance>"
        "<bought>0.0000</bought><sold>0.0000</sold><balance>1.5000</balance><blocked>0.0000</blocked>"
        "<estimated>0.0000</estimated><setoff_rate>0.2500</setoff_rate><init_req>0.00</init_req>"
        "<maint_req>0.00</maint_req></asset>"
        "<money name=\"MICEX &lt;stock&gt;\" currency=\"RUB\"><open_balance>1.00</open_balance><bought>2.00</bought>"
        "<sold>3.00</sold><balance>4.00</balance><blocked>5.00</blocked><estimated>6.00</estimated>"
        "<fee>1.25</fee><vm>0.00</vm><finres>0.00</finres><cover>0.00</cover>"
        "<value_part register=\"T0\"><open_balance>0.50</open_balance><bought>0.00</bought><sold>0.00</sold>"
        "<balance>0.50</balance><blocked>0.00</blocked><estimated>0.00</estimated></value_part></money>"
        "<security secid=\"13\"><market>1</market><seccode>A&amp;B</seccode><asset>&lt;A&gt;</asset>"
        "<currency>RUB</currency><price_in>1.23457e+06</price_in><price>1e-05</price>"
        "<open_balance>1</open_balance><bought>2</bought><sold>3</sold><balance>4</balance><buying>5</buying>"
        "<selling>6</selling><balance_prc>101.235</balance_prc><unrealized_pnl>-3.00</unrealized_pnl>" +
        zeros6 + "<maxbuy>7</maxbuy><maxsell>-1</maxsell><borrowed>0</borrowed></security>" +
        "<security><market>1</market><seccode>USDMMA</seccode><currency>USD</currency><price_in>0</price_in>"
        "<price>0</price>" +
        zeros6 + "<maxbuy>0</maxbuy><maxsell>0</maxsell><borrowed>0</borrowed></security></mc_portfolio>";
    EXPECT_EQ(message, expected);
}

TEST(McPortfolio, AMoneyRowOfAnUnknownMarketSendsNothing) {
    Fixture f;
    CUnitedMoneyRow money;
    money.currency = "RUB";
    money.marketBit = MarketToBit(4, kSecTypeNone);  // the cache holds market 1 only
    f.record.money.push_back(money);
    std::string message, output;
    EXPECT_FALSE(f.Run("<command client=\"C1\"/>", message, output));
    EXPECT_EQ(output, "Failed to get mc portfolio united (getmarket error)");
    EXPECT_TRUE(message.empty());
}

TEST(McPortfolio, ABalancePriceOfNaNIsWrittenAndOneOfZeroIsNot) {
    for (const double price : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
        Fixture f;
        CUnitedSecRow sec;
        sec.marketBit = MarketToBit(1, kSecTypeNone);
        sec.secCode = "SBER";
        sec.balancePrc = price;
        f.record.securities.push_back(sec);
        std::string message, output;
        ASSERT_TRUE(f.Run("<command client=\"C1\"/>", message, output)) << output;
        EXPECT_EQ(message.find("<balance_prc>") != std::string::npos, std::isnan(price)) << message;
        EXPECT_NE(message.find("<security secid=\"12\">"), std::string::npos) << message;
    }
}

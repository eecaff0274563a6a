// get_portfolio_mct: the refusals and the message written from the
// calculation's record, its optional figures and its rows' securities.
#include "commands/PortfolioMctCommand.h"

#include <gtest/gtest.h>

#include <string>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"

using namespace qxa;

namespace {

// Stands in for the calculation: a test sets code, calcError and record beforehand, and asked
// keeps the client the command passed on.
struct Fixture {
    CConnectionData connection;
    CTSCache cache{&connection};
    std::string asked;
    int32_t code = 0;
    std::string calcError;
    CPortfolioMct record;

    Fixture() {
        cache.Write([](CacheStores& s) {
            CSecurityData sec;
            sec.m_wSymbol = 7;
            sec.m_byMarket = 14;
            // With the board's 2 decimals 120 is written as 1.2, without a trailing zero. The
            // security's own default of 0 decimals would give 120, so the differing values show
            // which one is used.
            sec.m_priceValue = 120;
            sec.m_defaultDecimals = 0;
            SetFixedChars(sec.m_code, "AAPL&");
            CPit p;
            p.m_BoardID = 70;
            SetFixedChars(p.boardCode, "SPB");
            p.primary = 1;
            p.boardKinds = 1;
            p.decimals = 2;
            sec.PlacePit(p);
            PutSecurity(s, sec);
            return true;
        });
    }
    bool Run(const char* xml, std::string& message, std::string& output) {
        TiXmlDocument doc;
        doc.Parse(xml);
        return BuildPortfolioMct(
            *doc.RootElement(), cache,
            [this](const std::string& client, std::string& error, std::unique_ptr<CPortfolioMct>& out) {
                asked = client;
                error = calcError;
                // The record is handed over only with code 0; any other code leaves the pointer as
                // it came. The copy keeps the fixture's record its own.
                if (code == 0) out = std::make_unique<CPortfolioMct>(record);
                return code;
            },
            message, output);
    }
};

}  // namespace

// The first case would succeed in the calculation, so its refusal must come from the missing
// attribute; an empty client is not taken for a missing one. For -2005 the calculation's own text
// is passed on and a fixed one serves when it is empty.
TEST(PortfolioMct, Refusals) {
    const struct {
        const char* command;
        int32_t code;
        const char* calcError;
        const char* refusal;
    } cases[] = {
        {"<command/>", 0, "", "Attribute client not found"},
        {"<command client=\"\"/>", -2005, "", "Wrong request parameters"},
        {"<command client=\"SPOT\"/>", -2005, "Wrong client SPOT", "Wrong client SPOT"},
        {"<command client=\"M1\"/>", -2000, "", "Failed to get portfolio mct"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.code = c.code;
        f.calcError = c.calcError;
        std::string message, output;
        EXPECT_FALSE(f.Run(c.command, message, output)) << c.command;
        EXPECT_EQ(output, c.refusal) << c.command;
        EXPECT_TRUE(message.empty()) << c.command;
    }
}

TEST(PortfolioMct, TheRecordIsWrittenWithItsRowsSecurities) {
    Fixture f;
    // A reference, so the fixture's record itself is filled; this has to happen before Run, which
    // copies it.
    CPortfolioMct& r = f.record;
    r.currency = "USD";
    r.capital = 1000.5;
    // The utilization and coverage figures are written with one decimal, 12.34 as 12.3 and 810.36
    // as 810.4, while money such as the capital has two.
    r.utilizationFact = 12.34;
    r.coverageFact = 810.36;
    r.sellTradesValue = 3;
    CPortfolioMctRow held;
    held.secCode = "AAPL&";
    held.currency = "USD";
    // The go rates are fractions here and percentages in the message: 0.125 becomes 12.50 and 0.25
    // becomes 25.00.
    held.goRate = 0.125;
    held.goRateLong = 0.125;
    held.goRateShort = 0.25;
    held.initRate = 1.15;
    held.crossRate = 1;
    // Cross rates keep six decimals, so 0.9876543 is written as 0.987654.
    held.initCrossRate = 0.9876543;
    held.balance = 10;
    // Optional figures: set here, they appear as 1.16 and 0.50, and the second row, which leaves
    // them unset, has no elements for them.
    held.balancePrc = 1.156;
    held.unrealizedPnl = 0.5;
    // The averages follow the board's decimals: 1.1 becomes 1.10 and the unset sold average 0.00,
    // while the row without a security shows a plain 0 for both.
    held.boughtAverage = 1.1;
    CPortfolioMctRow gone;
    gone.secCode = "<GONE>";
    gone.currency = "USD";
    // The rows are copied in, so later changes to held or gone would not reach the record. The
    // message lists them in this order.
    r.rows = {held, gone};

    std::string message, output;
    ASSERT_TRUE(f.Run("<command client=\"M&lt;1&gt;\"/>", message, output)) << output;
    // The calculation gets the decoded client code; only the message escapes it again.
    EXPECT_EQ(f.asked, "M<1>");
    // Both rows leave these figures unset, so the part is shared. The money keeps two decimals
    // even for the row without a security.
    const std::string tail =
        "<pos_cost>0.00</pos_cost><go_pos_fact>0.00</go_pos_fact><go_pos_plan>0.00</go_pos_plan><tax>0.00</tax>"
        "<pnl_income>0.00</pnl_income><pnl_intraday>0.00</pnl_intraday><maxbuy>0</maxbuy><maxsell>0</maxsell>";
    // The whole message is compared, so the order of the elements and the absence of optional ones
    // are checked along with the figures.
    EXPECT_EQ(
        message,
        "<portfolio_mct client=\"M&lt;1&gt;\"><portfolio_currency>USD</portfolio_currency><capital>1000.50</capital>"
        "<utilization_fact>12.3</utilization_fact><utilization_plan>0.0</utilization_plan>"
        "<coverage_fact>810.4</coverage_fact><coverage_plan>0.0</coverage_plan><open_balance>0.00</open_balance>"
        "<tax>0.00</tax><pnl_income>0.00</pnl_income><pnl_intraday>0.00</pnl_intraday>"
        "<sell_trades_value>3.00</sell_trades_value>"
        "<security secid=\"7\"><market>14</market><seccode>AAPL&amp;</seccode>"
        "<security_currency>USD</security_currency><go_rate>12.50</go_rate><go_rate_long>12.50</go_rate_long>"
        "<go_rate_short>25.00</go_rate_short><price>1.2</price><init_rate>1.15</init_rate>"
        "<cross_rate>1.000000</cross_rate><init_cross_rate>0.987654</init_cross_rate><open_balance>0</open_balance>"
        "<bought>0</bought><sold>0</sold><balance>10</balance><balance_prc>1.16</balance_prc>"
        "<unrealized_pnl>0.50</unrealized_pnl><buying>0</buying><selling>0</selling>" +
            tail +
            "<bought_average>1.10</bought_average><sold_average>0.00</sold_average></security>"
            // The cache no longer holds this one: no secid, its own code, no decimals.
            "<security><market>14</market><seccode>&lt;GONE&gt;</seccode><security_currency>USD</security_currency>"
            "<go_rate>0.00</go_rate><go_rate_long>0.00</go_rate_long><go_rate_short>0.00</go_rate_short>"
            "<price>0</price><init_rate>0</init_rate><cross_rate>0.000000</cross_rate>"
            "<init_cross_rate>0.000000</init_cross_rate><open_balance>0</open_balance><bought>0</bought>"
            "<sold>0</sold><balance>0</balance><buying>0</buying><selling>0</selling>" +
            tail + "<bought_average>0</bought_average><sold_average>0</sold_average></security></portfolio_mct>");
}

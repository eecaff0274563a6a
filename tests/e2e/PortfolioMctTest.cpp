// get_portfolio_mct through a whole connection: C010 of the market file, the
// one client of the mct kind, is valued from its margin table; the others are
// refused as the calculation refuses them, and a command without a client is
// refused before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Session.h"
#include "support/WaitFor.h"

namespace e2e {

using PortfolioMctTest = SessionTest;

TEST_F(PortfolioMctTest, ClientsNotOfTheMctKindAndAMissingClientAreRefused) {
    ConnectReady();
    for (const char* client : {"C001", "C003", "NONE"}) {
        const std::string answer = Send(std::string("<command id=\"get_portfolio_mct\" client=\"") + client + "\"/>");
        EXPECT_NE(answer.find("<result success=\"false\"><message>"), std::string::npos) << answer;
        EXPECT_NE(answer.find("szClient"), std::string::npos) << answer;
    }
    EXPECT_EQ(Send("<command id=\"get_portfolio_mct\"/>"),
              "<result success=\"false\"><message>Attribute client not found</message></result>");
    // A refused command sends nothing: the answers above came after the handler returned.
    for (const std::string& m : messages.All()) EXPECT_EQ(m.find("<portfolio_mct"), std::string::npos) << m;
}

// C010: 500,000.00 RUR and 200 DELT (market 14, lot 1, two decimals), bought
// at 98.50 on average. Template 3 of its category: DELT at long 0.20, short
// 0.25, no short sales. Subscribed, DELT has its rate 100.00, its previous
// close 99.00 and a point cost of 1 (a point is one hundredth); its currency
// is the client's, so both cross rates are 1. In hundredths:
//   value       200 x 10000 x 1 x 1 = 2,000,000 (20,000.00)
//   requirement 200 x 0.20 x 10000 = 400,000 (4,000.00), with orders the same
//   capital     50,000,000 + 2,000,000 = 52,000,000 (520,000.00)
//   utilization 400,000 / 52,000,000 x 100 = 0.77 -> 0.8, actual and planned
//   coverage    52,000,000 / 400,000 x 100 = 13,000.0
//   income P&L  (-(200 x 9900) + 200 x 10000) x 1 = 20,000 (200.00)
//   maxbuy      free capital 52,000,000 - 400,000 over 0.20 x 10000: 25,800
//   maxsell     no short sales and no extra sell limit: the balance, 200
//   unrealized  (100.00 - 98.50) / 0.01 x 1 x 1 x 200 = 30,000 (300.00)
// The security record's own price mantissa is 0 (the server sends none):
// the row's price is that record's, "0.0".
class PricedMctTest : public PortfolioMctTest {
protected:
    // DELT's rate, close and point cost come with its first quotations.
    void SubscribeDelt() {
        ASSERT_EQ(Send("<command id=\"subscribe\"><quotations><security><board>MCTS</board><seccode>DELT</seccode>"
                       "</security></quotations></command>"),
                  kSuccess);
        ASSERT_GE(messages.WaitFor({"<quotations>", "<seccode>DELT</seccode>"}), 0) << Dump();
        // They come in the poll of the first quotations; two more make sure it was read.
        const uint32_t polls = server.MainPolls();
        ASSERT_TRUE(::WaitFor([&] { return server.MainPolls() > polls + 2; }));
    }
    // The message of the command that holds every part; its text, or empty.
    std::string Expect(const std::string& command, const std::vector<std::string>& parts) {
        const size_t from = messages.Count();
        EXPECT_EQ(Send(command), kSuccess) << command;
        const int at = messages.WaitFor(parts, from);
        EXPECT_GE(at, 0) << command << "\n" << Dump();
        return at < 0 ? std::string() : messages.All()[static_cast<size_t>(at)];
    }
};

TEST_F(PricedMctTest, AnMctClientIsValuedAsWorkedOutByHand) {
    ConnectReady();
    SubscribeDelt();
    Expect("<command id=\"get_portfolio_mct\" client=\"C010\"/>",
           {"<portfolio_mct client=\"C010\"><portfolio_currency>RUB</portfolio_currency>"
            "<capital>520000.00</capital><utilization_fact>0.8</utilization_fact>"
            "<utilization_plan>0.8</utilization_plan><coverage_fact>13000.0</coverage_fact>"
            "<coverage_plan>13000.0</coverage_plan><open_balance>500000.00</open_balance>"
            "<tax>0.00</tax><pnl_income>200.00</pnl_income><pnl_intraday>0.00</pnl_intraday>"
            "<security secid=\"7\"><market>14</market><seccode>DELT</seccode>"
            "<security_currency>RUB</security_currency><go_rate>20.00</go_rate>"
            "<go_rate_long>20.00</go_rate_long><go_rate_short>25.00</go_rate_short>"
            "<price>0.0</price><init_rate>99.00</init_rate><cross_rate>1.000000</cross_rate>"
            "<init_cross_rate>1.000000</init_cross_rate><open_balance>200</open_balance>"
            "<bought>0</bought><sold>0</sold><balance>200</balance>"
            "<balance_prc>98.50</balance_prc><unrealized_pnl>300.00</unrealized_pnl>"
            "<buying>0</buying><selling>0</selling><pos_cost>20000.00</pos_cost>"
            "<go_pos_fact>4000.00</go_pos_fact><go_pos_plan>4000.00</go_pos_plan>"
            "<tax>0.00</tax><pnl_income>200.00</pnl_income><pnl_intraday>0.00</pnl_intraday>"
            "<maxbuy>25800</maxbuy><maxsell>200</maxsell><bought_average>0.00</bought_average>"
            "<sold_average>0.00</sold_average></security></portfolio_mct>"});
    // The server's letter set is empty: no class of the client's is summed into its united portfolio.
    const std::string united =
        Expect("<command id=\"get_mc_portfolio\" client=\"C010\"/>", {"<mc_portfolio client=\"C010\">"});
    EXPECT_EQ(united.find("currency=\"USD\""), std::string::npos) << united;
}

// A buy of 50 DELT at 99.00 that rests (nobody sells DELT) reserves 50
// pieces: the planned requirement counts them, the actual one does not.
//   planned 250 x 0.20 x 10000 = 500,000 (5,000.00); actual still 400,000
//   utilization planned 500,000 / 52,000,000 x 100 = 0.96 -> 1.0
//   coverage planned 52,000,000 / 500,000 x 100 = 10,400.0
//   maxbuy (52,000,000 - 500,000 + 500,000 - 400,000) / 2000 = 25,800
TEST_F(PricedMctTest, ARestingBuyIsPlannedButNotActual) {
    ConnectReady();
    SubscribeDelt();
    const std::string placed = Send(
        "<command id=\"neworder\"><security><board>MCTS</board><seccode>DELT</seccode></security>"
        "<client>C010</client><price>99.00</price><quantity>50</quantity><buysell>B</buysell></command>");
    ASSERT_NE(placed.find("success=\"true\""), std::string::npos) << placed;
    ASSERT_GE(messages.WaitFor({"<order transactionid=", "<seccode>DELT</seccode>", "<status>active</status>"}), 0)
        << Dump();
    Expect("<command id=\"get_portfolio_mct\" client=\"C010\"/>",
           {"<capital>520000.00</capital><utilization_fact>0.8</utilization_fact>"
            "<utilization_plan>1.0</utilization_plan><coverage_fact>13000.0</coverage_fact>"
            "<coverage_plan>10400.0</coverage_plan>",
            "<balance>200</balance><balance_prc>98.50</balance_prc><unrealized_pnl>300.00</unrealized_pnl>"
            "<buying>50</buying><selling>0</selling><pos_cost>20000.00</pos_cost><go_pos_fact>4000.00</go_pos_fact>"
            "<go_pos_plan>5000.00</go_pos_plan>",
            "<maxbuy>25800</maxbuy><maxsell>200</maxsell>"});
}

// With DELT's class (S) in the server's letter set, C010's margin sum, the
// opening and trading variation of its market-14 positions (20,000 + 0
// hundredths, as above), is booked in its united portfolio as USD money of
// market 14: rounded to whole hundredths, 200.00. DELT itself is then valued
// by its variation, as a future is (value 20,000.00 at W 1):
//   open equity the money, 500,000.00; equity 500,000.00 + 200.00 of USD at
//         the cross rate 1 (no USD rate is known); pl 200.00
//   cover 500,000.00 + DELT's variation 200.00 = 500,200.00
//   initial 20,000.00 x (0.20 + Rlong 0.30) = 10,000.00
//   maintenance 20,000.00 x (0.20 + 0.30) x the minimum ratio 0.5 = 5,000.00
//   unrealized (100.00 - 98.50) x 200 = 300.00
TEST_F(PricedMctTest, TheMarginSumOfAnMctClientIsItsUnitedPortfoliosUsdMoney) {
    testserver::SessionOptions options = server.GetSessionOptions();
    options.flagLetters = "S";
    server.SetSessionOptions(options);
    ConnectReady();
    SubscribeDelt();
    Expect("<command id=\"get_mc_portfolio\" client=\"C010\"/>",
           {"<mc_portfolio client=\"C010\"><open_equity>500000.00</open_equity><equity>500200.00</equity>"
            "<pl>200.00</pl><go>0.00</go><cover>500200.00</cover><init_req>10000.00</init_req>"
            "<maint_req>5000.00</maint_req><unrealized_pnl>300.00</unrealized_pnl>",
            "<money name=\"Multi-currency\" currency=\"USD\"><fee>0.00</fee><vm>200.00</vm><finres>0.00</finres>"
            "<cover>0.00</cover></money>",
            "<security secid=\"7\"><market>14</market><seccode>DELT</seccode><currency>RUB</currency>"
            "<price_in>99</price_in><price>100</price><open_balance>200</open_balance>",
            "<equity>0.00</equity><cover>200.00</cover><riskrate_long>20.00</riskrate_long>"});
}

}  // namespace e2e

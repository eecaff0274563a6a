// The portfolio commands through a whole connection.
#include <gtest/gtest.h>

#include <vector>
#include <string>

#include "Session.h"
#include "support/WaitFor.h"

namespace e2e {

using PortfolioTest = SessionTest;

TEST_F(PortfolioTest, TheFixedPortfolioElementsAreSent) {
    ConnectReady();
    for (const auto& [command, element] :
         {std::pair<const char*, const char*>{"<command id=\"get_portfolio\"/>", "<portfolio_tplus/>"},
          std::pair<const char*, const char*>{"<command id=\"get_united_portfolio\"><client>C001</client></command>",
                                              "<united_portfolio/>"}}) {
        const size_t from = messages.Count();
        EXPECT_EQ(Send(command), kSuccess) << command;
        EXPECT_GE(messages.WaitFor({element}, from), 0) << command;
    }
}

// The union U001 of the market file: C001 with 1,000,000.00 RUR, 500 ALFA
// (lot 10, bought at 150.25) and 40 BETA; C002 with 250,000.50 RUR, its
// derivatives money (VM 1,250.50, FR -120.00) and 3 RTSF. Template 2 of the
// union category: ALFA at long 0.25, short 0.30, W 0.75, its extended rates
// the minimum ratio 0.6 of them (long_x 0.15); no asset, so k = 0.5.
// Subscribed, ALFA has its rate 150.25 and its previous close 149.00; BETA
// and RTSF have no price and are valued at 0.
//   money: 1,250,000.50; its cover with the derivatives money 1,251,131.00
//   ALFA: value 500 x 150.25 = 75,125.00, before 500 x 149.00 = 74,500.00
//         collateral 75,125.00 x 0.75 = 56,343.75
//         initial 56,343.75 x 0.25 = 14,085.94 (the short side nets to nothing)
//         maintenance 56,343.75 x 0.15 = 8,451.56
//   open equity 1,250,000.50 + 74,500.00 = 1,324,500.50
//   equity 1,250,000.50 + 75,125.00 = 1,325,125.50, pl 625.00
//   cover 1,251,131.00 + 56,343.75 = 1,307,474.75
const char* const kU001Figures =
    "<open_equity>1324500.50</open_equity><equity>1325125.50</equity><pl>625.00</pl><go>0.00</go>"
    "<cover>1307474.75</cover><init_req>14085.94</init_req><maint_req>8451.56</maint_req>"
    "<unrealized_pnl>0.00</unrealized_pnl>";

class PricedPortfolioTest : public PortfolioTest {
protected:
    // ALFA's rate and previous close come with its first quotations.
    void SubscribeAlfa() {
        ASSERT_EQ(Send("<command id=\"subscribe\"><quotations><security><board>TQBR</board><seccode>ALFA</seccode>"
                       "</security></quotations></command>"),
                  kSuccess);
        ASSERT_GE(messages.WaitFor({"<quotations>", "<seccode>ALFA</seccode>"}), 0) << Dump();
        const uint32_t polls = server.MainPolls();
        ASSERT_TRUE(::WaitFor([&] { return server.MainPolls() > polls + 2; }));
    }
    // The answer and the message of the command that holds every part.
    void Expect(const std::string& command, const std::vector<std::string>& parts) {
        const size_t from = messages.Count();
        ASSERT_EQ(Send(command), kSuccess) << command;
        EXPECT_GE(messages.WaitFor(parts, from), 0) << command << "\n" << Dump();
    }
};

TEST_F(PricedPortfolioTest, AClientAndAUnionAreValuedAsWorkedOutByHand) {
    ConnectReady();
    SubscribeAlfa();
    // A client of a union is valued as its union.
    Expect("<command id=\"get_mc_portfolio\" client=\"C001\"/>",
           {std::string("<mc_portfolio union=\"U001\" client=\"C001\">") + kU001Figures,
            "<portfolio_currency currency=\"RUB\"><cross_rate>1</cross_rate><open_balance>1250000.50</open_balance>"
            "<balance>1251131.00</balance><equity>1325125.50</equity><cover>1307474.75</cover>",
            "<money name=\"Equities\" currency=\"RUB\"><open_balance>1250000.50</open_balance>",
            "<security secid=\"1\"><market>1</market><seccode>ALFA</seccode><currency>RUB</currency>"
            "<price_in>149</price_in><price>150.25</price><open_balance>500</open_balance>",
            "<equity>75125.00</equity><cover>56343.75</cover><riskrate_long>25.00</riskrate_long>"
            "<riskrate_short>30.00</riskrate_short>",
            "<seccode>BETA</seccode>", "<seccode>RTSF</seccode>"});
    Expect("<command id=\"get_mc_portfolio\" union=\"U001\" currency=\"false\" depo=\"false\"/>",
           {std::string("<mc_portfolio union=\"U001\">") + kU001Figures + "<money "});
    // U002's member holds nothing.
    Expect("<command id=\"get_mc_portfolio\" union=\"U002\"/>",
           {"<mc_portfolio union=\"U002\"><open_equity>0.00</open_equity><equity>0.00</equity><pl>0.00</pl>"
            "<go>0.00</go><cover>0.00</cover><init_req>0.00</init_req><maint_req>0.00</maint_req>"
            "<unrealized_pnl>0.00</unrealized_pnl></mc_portfolio>"});
    Expect("<command id=\"get_united_equity\" union=\"U001\"/>",
           {"<united_equity union=\"U001\"><equity>1325125.50</equity></united_equity>"});
}

// C001 buys one lot of ALFA at the best offer, 10 pieces at 150.30: 1,503.00
// paid. Its union then holds 1,248,497.50 of money and 510 ALFA:
//   ALFA: value 510 x 150.25 = 76,627.50
//         collateral 76,627.50 x 0.75 = 57,470.625
//         initial 57,470.625 x 0.25 = 14,367.65625 -> 14,367.66
//         maintenance 57,470.625 x 0.15 = 8,620.59375 -> 8,620.59
//   open equity as before, from the opening balances: 1,324,500.50
//   equity 1,248,497.50 + 76,627.50 = 1,325,125.00, pl 624.50 (the 0.05 a
//         piece paid above the rate, 10 pieces: 0.50 less than before)
//   money cover 1,251,131.00 - 1,503.00 = 1,249,628.00
//   cover 1,249,628.00 + 57,470.625 = 1,307,098.625 -> 1,307,098.63
//   ALFA's P&L: since the close 500 x (150.25 - 149.00) = 625.00, today
//         10 x (150.25 - 150.30) = -0.50; against its cost, 76,627.50 -
//         (500 x 150.25 + 1,503.00) = -0.50 unrealized
TEST_F(PricedPortfolioTest, AFillMovesTheFiguresAsWorkedOutByHand) {
    ConnectReady();
    SubscribeAlfa();
    const size_t placedAt = messages.Count();
    const std::string placed = Send(
        "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
        "<client>C001</client><price>150.30</price><quantity>1</quantity><buysell>B</buysell></command>");
    ASSERT_NE(placed.find("success=\"true\""), std::string::npos) << placed;
    // The money the fill paid has reached the cache.
    ASSERT_GE(messages.WaitFor({"<money_position>", "<client>C001</client>", "<saldo>998497.0</saldo>"}, placedAt), 0)
        << Dump();
    ASSERT_GE(messages.WaitFor({"<sec_position>", "<client>C001</client>", "<saldo>510</saldo>"}, placedAt), 0)
        << Dump();
    Expect("<command id=\"get_mc_portfolio\" client=\"C001\"/>",
           {"<mc_portfolio union=\"U001\" client=\"C001\"><open_equity>1324500.50</open_equity>"
            "<equity>1325125.00</equity><pl>624.50</pl><go>0.00</go><cover>1307098.63</cover>"
            "<init_req>14367.66</init_req><maint_req>8620.59</maint_req><unrealized_pnl>-0.50</unrealized_pnl>",
            "<portfolio_currency currency=\"RUB\"><cross_rate>1</cross_rate><open_balance>1250000.50</open_balance>"
            "<balance>1249628.00</balance><equity>1325125.00</equity><cover>1307098.63</cover>",
            "<money name=\"Equities\" currency=\"RUB\"><open_balance>1250000.50</open_balance><bought>1503.00</bought>"
            "<sold>0.00</sold><balance>1248497.50</balance>",
            "<security secid=\"1\"><market>1</market><seccode>ALFA</seccode><currency>RUB</currency>"
            "<price_in>149</price_in><price>150.25</price><open_balance>500</open_balance><bought>10</bought>"
            "<sold>0</sold><balance>510</balance>",
            "<unrealized_pnl>-0.50</unrealized_pnl><equity>76627.50</equity><cover>57470.63</cover>",
            "<pl>624.50</pl><pnl_income>625.00</pnl_income><pnl_intraday>-0.50</pnl_intraday>"});
    Expect("<command id=\"get_united_equity\" union=\"U001\"/>",
           {"<united_equity union=\"U001\"><equity>1325125.00</equity></united_equity>"});
}

// Without prices the union's equity is its money, 1,000,000.00 + 250,000.50;
// nothing of the derivatives market is held as margin (GO 0).
TEST_F(PortfolioTest, AUnionsEquityAndGo) {
    ConnectReady();
    for (const auto& [command, answer] :
         {std::pair<const char*, const char*>{
              "<command id=\"get_united_equity\" union=\"U001\"/>",
              "<united_equity union=\"U001\"><equity>1250000.50</equity></united_equity>"},
          std::pair<const char*, const char*>{"<command id=\"get_united_go\" union=\"U001\"/>",
                                              "<united_go union=\"U001\"><go>0.00</go></united_go>"}}) {
        const size_t from = messages.Count();
        EXPECT_EQ(Send(command), kSuccess) << command;
        EXPECT_GE(messages.WaitFor({answer}, from), 0) << command << "\n" << Dump();
    }
    EXPECT_NE(Send("<command id=\"get_united_go\" union=\"NOPE\"/>").find("szUnion"), std::string::npos);
}

// C001 under its union's template, which forbids short sales on the stock
// market: it may sell what it holds, 500 ALFA in lots of 10 and 40 BETA, and
// none of the bond it does not hold. None of the three is marked by the server
// for buying on credit, so nothing may be bought beyond covering a short.
TEST_F(PortfolioTest, MaxBuySellOfThreeSecurities) {
    ConnectReady();
    const size_t from = messages.Count();
    ASSERT_EQ(Send("<command id=\"get_max_buy_sell_tplus\" client=\"C001\">"
                   "<security><market>1</market><seccode>ALFA</seccode></security>"
                   "<security><market>1</market><seccode>BETA</seccode></security>"
                   "<security><market>1</market><seccode>OFZ1</seccode></security></command>"),
              kSuccess);
    EXPECT_GE(messages.WaitFor({"<max_buy_sell_tplus client=\"C001\">"
                                "<security secid=\"1\"><market>1</market><seccode>ALFA</seccode><maxbuy>0</maxbuy>"
                                "<maxsell>50</maxsell></security>"
                                "<security secid=\"2\"><market>1</market><seccode>BETA</seccode><maxbuy>0</maxbuy>"
                                "<maxsell>40</maxsell></security>"
                                "<security secid=\"3\"><market>1</market><seccode>OFZ1</seccode><maxbuy>0</maxbuy>"
                                "<maxsell>0</maxsell></security></max_buy_sell_tplus>"},
                               from),
              0)
        << Dump();
}

}  // namespace e2e

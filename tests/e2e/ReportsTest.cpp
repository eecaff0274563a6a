// Trade reports end to end against the sample market: newreport4 over two of
// the session's own trades answers with the report's id and a `report` element
// with their summed quantity and volume follows; cancelreport4 withdraws it. A
// leg that is not a trade number of digits with a side B or S is refused with a
// text and nothing reaches the server; the server's refusals answer in its words.
#include "OrderTexts.h"
#include "Session.h"
#include "support/WaitFor.h"

using namespace e2e;

namespace {

std::string ReportTag(int64_t id) { return "<report transactionid=\"" + std::to_string(id) + "\">"; }

std::string Leg(const std::string& number, const std::string& side) {
    return "<ustrade_leg><ustradeno>" + number + "</ustradeno><buysell>" + side + "</buysell></ustrade_leg>";
}

std::string Refused(const std::string& reason) {
    return "<result success=\"false\"><message>" + reason + "</message></result>";
}

class ReportsTest : public SessionTest {
protected:
    void ConnectWithAccounts() {
        ConnectReady();
        ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    }

    // Buys `lots` of ALFA at the best offer of 150.30; the fill's trade number once
    // the client has seen its trade.
    int64_t Fill(const char* lots) {
        const size_t before = server.Trading().Fills().size();
        const int64_t id = TransactionId(
            Send("<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
                 "<client>C001</client><price>150.30</price><quantity>" +
                 std::string(lots) + "</quantity><buysell>B</buysell></command>"));
        EXPECT_GE(id, 0) << Dump();
        const std::vector<testserver::TradeFill> fills = server.Trading().Fills();
        if (fills.size() != before + 1) {
            ADD_FAILURE() << "no fill";
            return -1;
        }
        const int64_t tradeNo = fills.back().tradeNo;
        EXPECT_GE(messages.WaitFor({"<trades>", "<tradeno>" + std::to_string(tradeNo) + "</tradeno>"}), 0) << Dump();
        return tradeNo;
    }
};

TEST_F(ReportsTest, AReportOverTwoTradesIsShownAndItsCancelWithdrawsIt) {
    ConnectWithAccounts();
    const int64_t first = Fill("1");
    const int64_t second = Fill("2");
    ASSERT_GT(second, first);
    ASSERT_GE(first, 1);

    const int64_t id = TransactionId(Send("<command id=\"newreport4\">" + Leg(std::to_string(first), "B") +
                                          Leg(std::to_string(second), "B") + "</command>"));
    ASSERT_GE(id, 0) << Dump();
    const std::vector<testserver::TraderReport> reports = server.Trading().Reports();
    ASSERT_EQ(reports.size(), 1u);
    const int64_t reportNo = reports[0].report.reportNo;
    // 1 and 2 lots of 10 at 150.30: 1503 and 3006.
    const int shown =
        messages.WaitFor({ReportTag(id) + "<secid>1</secid><board>TQBR</board><seccode>ALFA</seccode><reportno>" +
                              std::to_string(reportNo) + "</reportno>",
                          "<author>alice</author>", "<quantity>3</quantity><volume>4509.0</volume>",
                          "<status>O</status><withdrawtime>0</withdrawtime>"});
    ASSERT_GE(shown, 0) << Dump();

    const std::string cancel =
        "<command id=\"cancelreport4\"><reportid>" + std::to_string(id) + "</reportid></command>";
    EXPECT_EQ(Send(cancel), kSuccess);
    const int withdrawn = messages.WaitFor({ReportTag(id), "<status>W</status>"}, static_cast<size_t>(shown) + 1);
    ASSERT_GE(withdrawn, 0) << Dump();
    const std::string report = messages.All()[static_cast<size_t>(withdrawn)];
    EXPECT_EQ(report.find("<withdrawtime>0</withdrawtime>"), std::string::npos) << report;
    EXPECT_NE(report.find("<quantity>3</quantity><volume>4509.0</volume>"), std::string::npos) << report;
    EXPECT_EQ(server.Trading().Reports()[0].report.status, 'W');

    // Withdrawn, it is no longer the server's to cancel.
    EXPECT_EQ(Send(cancel), Refused("Попытка снять несуществующую заявку.")) << Dump();
}

TEST_F(ReportsTest, ALegThatNamesNoTradeIsRefusedBeforeAnythingIsSent) {
    ConnectWithAccounts();
    const int64_t trade = Fill("1");
    ASSERT_GE(trade, 1);
    const std::string number = std::to_string(trade);
    struct Case {
        std::string legs;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"", "No &quot;ustrade_leg&quot; element found"},
        {Leg(number, "B") + Leg(number, "B") + Leg(number, "B") + Leg(number, "B") + Leg(number, "B"),
         "More than 4 &quot;ustrade_leg&quot; elements found"},
        {"<ustrade_leg><buysell>B</buysell></ustrade_leg>", "&quot;ustradeno&quot; element not found"},
        // Only digits name a trade: neither a sign, a fraction nor a suffix.
        {Leg(number + "x", "B"), "Ustradeno have to be a number."},
        {Leg("-" + number, "B"), "Ustradeno have to be a number."},
        {Leg(number + ".0", "B"), "Ustradeno have to be a number."},
        {Leg("0", "B"), "Ustradeno value is out of range."},
        {Leg("9223372036854775808", "B"), "Ustradeno value is out of range."},
        {"<ustrade_leg><ustradeno>" + number + "</ustradeno></ustrade_leg>", "&quot;buysell&quot; element not found"},
        {Leg(number, "X"), "Buysell can be only &apos;B&apos; or &apos;S&apos;."},
        {Leg(number, "b"), "Buysell can be only &apos;B&apos; or &apos;S&apos;."},
        // Every leg is checked: a bad second leg refuses the whole report.
        {Leg(number, "B") + Leg("12a", "S"), "Ustradeno have to be a number."},
    };
    const size_t transactions = server.Trading().Transactions().size();
    for (const Case& c : cases)
        EXPECT_EQ(Send("<command id=\"newreport4\">" + c.legs + "</command>"), Refused(c.reason)) << c.legs;
    EXPECT_EQ(server.Trading().Transactions().size(), transactions);
    EXPECT_TRUE(server.Trading().Reports().empty());
}

TEST_F(ReportsTest, TheServersRefusalsAnswerInItsWords) {
    ConnectWithAccounts();
    const int64_t trade = Fill("1");
    ASSERT_GE(trade, 1);
    const std::string noSuchOrder = Refused("Попытка снять несуществующую заявку.");
    struct Case {
        std::string command;
        std::string answer;
    };
    const std::vector<Case> cases = {
        // A trade the session does not have, and one of its trades on the other side.
        {"<command id=\"newreport4\">" + Leg("99999", "B") + "</command>", noSuchOrder},
        {"<command id=\"newreport4\">" + Leg(std::to_string(trade), "S") + "</command>", noSuchOrder},
        {"<command id=\"cancelreport4\"><reportid>999</reportid></command>", noSuchOrder},
        {"<command id=\"cancelreport4\"></command>", Refused("You have to specify reportid.")},
        {"<command id=\"cancelreport4\"><reportid>abc</reportid></command>",
         Refused("Reportid identifier have to be a number.")},
        {"<command id=\"cancelreport4\"><reportid>4294967296</reportid></command>", Refused("Wrong reportid value.")},
    };
    for (const Case& c : cases) EXPECT_EQ(Send(c.command), c.answer) << c.command;
    EXPECT_TRUE(server.Trading().Reports().empty());
}

}  // namespace

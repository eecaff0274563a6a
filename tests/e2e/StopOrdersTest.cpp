// Stop orders end to end against the sample market: a stop order with both
// parts is answered with its id and shown watching; when the last price
// crosses one of its parts (set by the server, or moved by a fill) its order
// is placed, fills and the stop shows executed, once; a cancelled stop never
// fires; a broken connection or a new session shows every stop once, as it
// is; refusals reach the caller with their reasons.
#include <optional>
#include <string>
#include <vector>

#include "OrderTexts.h"
#include "Session.h"
#include "model/RequestCodes.h"
#include "model/TradeCodes.h"

using namespace e2e;
using qxa::testserver::Misbehaviour;

namespace {

// A sell of one lot of ALFA for C001: the stop-loss at 149.00 sells at 148.90 (or
// at the market), the take-profit from 151.00 sells 1.00 under the price that
// fires it, after a turn back by the correction when it has one.
struct StopParts {
    std::string quantity = "1";
    std::string stopLossOrder = "<orderprice>148.90</orderprice>";
    std::string correction;
};

std::string NewStopOrder(const StopParts& p = StopParts()) {
    return std::string("<command id=\"newstoporder\">") + kAlfaOnTqbr +
           "<client>C001</client><buysell>S</buysell><validfor>till_canceled</validfor>"
           "<stoploss><activationprice>149.00</activationprice>" +
           p.stopLossOrder + "<quantity>" + p.quantity +
           "</quantity></stoploss>"
           "<takeprofit><activationprice>151.00</activationprice><quantity>1</quantity>" +
           (p.correction.empty() ? "" : "<correction>" + p.correction + "</correction>") +
           "<spread>1.00</spread></takeprofit></command>";
}

std::string CancelStop(const std::string& id) {
    return "<command id=\"cancelstoporder\"><transactionid>" + id + "</transactionid></command>";
}

std::string StopTag(int64_t id) { return "<stoporder transactionid=\"" + std::to_string(id) + "\">"; }

class StopOrdersTest : public SessionTest {
protected:
    std::optional<testserver::PlacedStop> ServerStop(int64_t id) {
        for (const testserver::PlacedStop& s : server.Trading().Stops())
            if (s.transactionId == static_cast<uint32_t>(id)) return s;
        return std::nullopt;
    }
};

// Each case crosses one part of a fresh stop order; the other part never fires.
// Every order a stop places takes the best bid, 150.20.
struct Crossing {
    const char* part;
    std::string stopLossOrder;  // the command's
    std::string stopLossShown;  // the element's
    int32_t last;               // the server's last price that crosses the part
    int32_t orderPrice;         // the price of the order the stop places
    const char* shownPrice;
    const char* status;
};

TEST_F(StopOrdersTest, AStopOrderIsWatchedThenFiresOnceWhenThePriceCrossesAPart) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();

    const std::string limit = "<orderprice>148.90</orderprice>";
    const std::string limitShown = "<orderprice>148.9</orderprice>";
    const Crossing crossings[] = {
        {"stop-loss", limit, limitShown, 14900, 14890, "148.9", "sl_executed"},
        {"stop-loss at the market", "<bymarket/>", "<bymarket/>", 14850, 0, "0.0", "sl_executed"},
        {"take-profit", limit, limitShown, 15100, 15000, "150.0", "tp_executed"},
    };
    size_t placed = 0;
    for (const Crossing& c : crossings) {
        SCOPED_TRACE(c.part);
        // Between both parts, as the sample's last trade is.
        server.Trading().SetLastPrice(kAlfa, kTqbr, 15025);
        const size_t before = messages.Count();
        StopParts parts;
        parts.stopLossOrder = c.stopLossOrder;
        const std::string answer = Send(NewStopOrder(parts));
        const int64_t id = TransactionId(answer);
        ASSERT_GE(id, 0) << answer;
        EXPECT_EQ(answer, "<result success=\"true\" transactionid=\"" + std::to_string(id) + "\"/>");

        // Held by the server and shown whole, watching.
        EXPECT_GE(messages.WaitFor({"<orders>",
                                    StopTag(id) + "<secid>1</secid><union>U001</union><board>TQBR</board>"
                                                  "<seccode>ALFA</seccode><client>C001</client>"
                                                  "<buysell>S</buysell>",
                                    "<validbefore></validbefore><author>alice</author>",
                                    "<status>watching</status><stoploss usecredit=\"no\">"
                                    "<activationprice>149.0</activationprice><quantity>1</quantity>" +
                                        c.stopLossShown +
                                        "</stoploss><takeprofit usecredit=\"no\">"
                                        "<activationprice>151.0</activationprice><quantity>1</quantity>",
                                    "<guardspread>1.0</guardspread></takeprofit><withdrawtime>0</withdrawtime>"},
                                   before),
                  0)
            << Dump();

        // The price crosses the part: the stop places its order.
        server.Trading().SetLastPrice(kAlfa, kTqbr, c.last);
        const std::optional<testserver::PlacedStop> fired = ServerStop(id);
        ASSERT_TRUE(fired.has_value());
        ASSERT_NE(fired->orderTransaction, 0u);
        const std::optional<testserver::PlacedOrder> order = server.Trading().Order(fired->orderTransaction);
        ASSERT_TRUE(order.has_value());
        EXPECT_EQ(order->body.price, c.orderPrice);
        EXPECT_EQ(order->body.side, 'S');
        EXPECT_EQ(order->body.status, qxa::OS_MATCHED);
        ++placed;

        // The client sees the order, filled, and the stop executed with that order's number.
        const std::string orderNo = std::to_string(fired->orderNo);
        EXPECT_GE(messages.WaitFor({OrderTag(fired->orderTransaction) + "<orderno>" + orderNo + "</orderno>",
                                    "<status>matched</status>", "<client>C001</client>", "<buysell>S</buysell>",
                                    std::string("<price>") + c.shownPrice + "</price>"},
                                   before),
                  0)
            << Dump();
        EXPECT_GE(messages.WaitFor({StopTag(id) + "<activeorderno>" + orderNo + "</activeorderno>",
                                    std::string("<status>") + c.status + "</status>"},
                                   before),
                  0)
            << Dump();

        // Both parts crossed again, either way: nothing more is placed.
        server.Trading().SetLastPrice(kAlfa, kTqbr, 14800);
        server.Trading().SetLastPrice(kAlfa, kTqbr, 15200);
        EXPECT_EQ(server.Trading().Orders().size(), placed);
        EXPECT_EQ(ServerStop(id)->orderTransaction, fired->orderTransaction);
    }
    // The stop orders alone were transactions: the orders they placed were the server's.
    EXPECT_EQ(server.Trading().Transactions().size(), std::size(crossings));
}

// Every field the command takes comes back from the server in the element.
TEST_F(StopOrdersTest, EveryFieldOfAStopOrderComesBackInItsElement) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    const std::string command =
        std::string("<command id=\"newstoporder\">") + kAlfaOnTqbr +
        "<client>C001</client><buysell>S</buysell><linkedorderno>123</linkedorderno>"
        "<validfor>20.03.2024 18:45:00</validfor>"
        "<stoploss><activationprice>149.00</activationprice><orderprice>148.90</orderprice><quantity>3</quantity>"
        "<usecredit/><guardtime>30</guardtime><brokerref>SLREF</brokerref></stoploss>"
        "<takeprofit><activationprice>151.00</activationprice><quantity>2</quantity><usecredit/>"
        "<guardtime>60</guardtime><brokerref>TPREF</brokerref><correction>0.5%</correction><spread>1.25%</spread>"
        "</takeprofit></command>";
    const std::string answer = Send(command);
    const int64_t id = TransactionId(answer);
    ASSERT_GE(id, 0) << answer;
    EXPECT_GE(messages.WaitFor({StopTag(id) + "<secid>1</secid><union>U001</union><board>TQBR</board><seccode>ALFA"
                                              "</seccode><client>C001</client><buysell>S</buysell>"
                                              "<validbefore>20.03.2024 18:45:00</validbefore><author>alice</author>",
                                "<linkedorderno>123</linkedorderno><status>watching</status>"
                                "<stoploss usecredit=\"yes\"><activationprice>149.0</activationprice>"
                                "<guardtime>00:00:30</guardtime><brokerref>SLREF</brokerref><quantity>3</quantity>"
                                "<orderprice>148.9</orderprice></stoploss><takeprofit usecredit=\"yes\">"
                                "<activationprice>151.0</activationprice><guardtime>00:01:00</guardtime>"
                                "<brokerref>TPREF</brokerref><quantity>2</quantity><correction>0.5%</correction>"
                                "<guardspread>1.25%</guardspread></takeprofit><withdrawtime>0</withdrawtime>"
                                "</stoporder>"}),
              0)
        << Dump();
}

// A buy stop-loss fired by a fill: the trader's own order takes the best offer
// at 150.30, which reaches the stop's activation price; the stop's order buys
// from the rest of that offer, and the stop names the trade that fired it.
TEST_F(StopOrdersTest, AFillThatReachesABuyStopFiresItWithItsTradeNumber) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    const std::string buyStop = std::string("<command id=\"newstoporder\">") + kAlfaOnTqbr +
                                "<client>C001</client><buysell>B</buysell><stoploss>"
                                "<activationprice>150.30</activationprice><orderprice>150.40</orderprice>"
                                "<quantity>2</quantity></stoploss></command>";
    const int64_t id = TransactionId(Send(buyStop));
    ASSERT_GE(id, 0) << Dump();
    ASSERT_GE(messages.WaitFor({StopTag(id), "<buysell>B</buysell>", "<status>watching</status>"}), 0) << Dump();

    const int64_t crossing =
        TransactionId(Send(std::string("<command id=\"neworder\">") + kAlfaOnTqbr +
                           "<client>C001</client><price>150.30</price><quantity>1</quantity><buysell>B</buysell>"
                           "</command>"));
    ASSERT_GE(crossing, 0) << Dump();
    const std::vector<testserver::TradeFill> fills = server.Trading().Fills();
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].aggressorTransaction, static_cast<uint32_t>(crossing));
    const std::optional<testserver::PlacedStop> fired = ServerStop(id);
    ASSERT_TRUE(fired.has_value());
    EXPECT_EQ(fired->status, testserver::kStopLossExecuted);
    EXPECT_EQ(fills[1].aggressorTransaction, fired->orderTransaction);
    EXPECT_EQ(fills[1].quantity, 2);

    EXPECT_GE(messages.WaitFor({StopTag(id) + "<activeorderno>" + std::to_string(fired->orderNo) + "</activeorderno>",
                                "<alltradeno>" + std::to_string(fills[0].tradeNo) + "</alltradeno>",
                                "<status>sl_executed</status>"}),
              0)
        << Dump();
    EXPECT_GE(messages.WaitFor({OrderTag(fired->orderTransaction), "<status>matched</status>", "<price>150.4</price>"}),
              0)
        << Dump();
    EXPECT_EQ(server.Trading().Orders().size(), 2u);
    EXPECT_EQ(server.Trading().Transactions().size(), 2u);
}

// A take-profit with a correction arms at its activation price, follows the
// best price since and fires once the price turns back from it by the correction.
TEST_F(StopOrdersTest, ATakeProfitWithACorrectionFiresOnTheTurnBack) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    server.Trading().SetLastPrice(kAlfa, kTqbr, 15025);
    StopParts parts;
    parts.correction = "0.50";
    const int64_t id = TransactionId(Send(NewStopOrder(parts)));
    ASSERT_GE(id, 0) << Dump();
    ASSERT_GE(messages.WaitFor({StopTag(id), "<status>watching</status>", "<correction>0.5</correction>"}), 0)
        << Dump();

    size_t before = messages.Count();
    server.Trading().SetLastPrice(kAlfa, kTqbr, 15100);
    server.Trading().SetLastPrice(kAlfa, kTqbr, 15150);
    // Still within the correction of the best, 151.50: nothing is placed.
    server.Trading().SetLastPrice(kAlfa, kTqbr, 15110);
    EXPECT_TRUE(server.Trading().Orders().empty());
    EXPECT_GE(messages.WaitFor({StopTag(id), "<status>tp_correction</status>", "<extremum>151.0</extremum>"}, before),
              0)
        << Dump();

    before = messages.Count();
    server.Trading().SetLastPrice(kAlfa, kTqbr, 15100);
    ASSERT_EQ(server.Trading().Orders().size(), 1u);
    const testserver::PlacedOrder order = server.Trading().Orders()[0];
    EXPECT_EQ(order.body.price, 15000);
    EXPECT_EQ(order.body.status, qxa::OS_MATCHED);
    EXPECT_GE(
        messages.WaitFor({StopTag(id) + "<activeorderno>" + std::to_string(order.body.orderNo) + "</activeorderno>",
                          "<status>tp_executed</status>"},
                         before),
        0)
        << Dump();
    EXPECT_GE(messages.WaitFor({OrderTag(order.transactionId), "<status>matched</status>"}, before), 0) << Dump();

    server.Trading().SetLastPrice(kAlfa, kTqbr, 15300);
    server.Trading().SetLastPrice(kAlfa, kTqbr, 15000);
    EXPECT_EQ(server.Trading().Orders().size(), 1u);
}

TEST_F(StopOrdersTest, ACancelledStopOrderNeverFires) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();

    const int64_t id = TransactionId(Send(NewStopOrder()));
    ASSERT_GE(id, 0) << Dump();
    ASSERT_GE(messages.WaitFor({StopTag(id), "<status>watching</status>"}), 0) << Dump();

    const size_t before = messages.Count();
    EXPECT_EQ(Send(CancelStop(std::to_string(id))), kSuccess);
    EXPECT_GE(messages.WaitFor({StopTag(id), "<canceller>alice</canceller>", "<status>cancelled</status>"}, before), 0)
        << Dump();
    ASSERT_TRUE(ServerStop(id).has_value());
    EXPECT_EQ(ServerStop(id)->status, testserver::kStopCancelled);

    server.Trading().SetLastPrice(kAlfa, kTqbr, 14800);
    server.Trading().SetLastPrice(kAlfa, kTqbr, 15200);
    EXPECT_TRUE(server.Trading().Orders().empty());
    EXPECT_EQ(ServerStop(id)->orderTransaction, 0u);
    EXPECT_EQ(server.Trading().Transactions().size(), 2u);
}

// The connection breaks at a step of the stop order's transaction: the server
// holds it once and the command answers with its id.
TEST_F(StopOrdersTest, AStopOrderWhoseConnectionBreaksIsHeldOnce) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    const Misbehaviour drops[] = {Misbehaviour::DropBeforeProcessing, Misbehaviour::DropAfterProcessing,
                                  Misbehaviour::CutReply};
    size_t held = 0;
    for (const Misbehaviour drop : drops) {
        SCOPED_TRACE(static_cast<int>(drop));
        server.Script(testserver::Fault{drop, qxa::RQ_TRANSACT});
        const std::string answer = Send(NewStopOrder());
        const int64_t id = TransactionId(answer);
        ASSERT_GE(id, 0) << answer;
        ++held;
        EXPECT_EQ(server.Trading().Transactions().size(), held);
        ASSERT_EQ(server.Trading().Stops().size(), held);
        EXPECT_EQ(server.Trading().Stops().back().transactionId, static_cast<uint32_t>(id));
        EXPECT_GE(messages.WaitFor({StopTag(id), "<status>watching</status>"}), 0) << Dump();
    }
}

// A new session of the trader learns his stop orders from the server as they
// are: each whole, in its state.
TEST_F(StopOrdersTest, ANewSessionLearnsTheStopOrdersAsTheyAre) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    server.Trading().SetLastPrice(kAlfa, kTqbr, 15025);
    const int64_t fired = TransactionId(Send(NewStopOrder()));
    const int64_t cancelled = TransactionId(Send(NewStopOrder()));
    ASSERT_GE(fired, 0) << Dump();
    ASSERT_GE(cancelled, 0) << Dump();
    ASSERT_EQ(Send(CancelStop(std::to_string(cancelled))), kSuccess);
    server.Trading().SetLastPrice(kAlfa, kTqbr, 14900);
    const int64_t watching = TransactionId(Send(NewStopOrder()));
    ASSERT_GE(watching, 0) << Dump();
    const std::optional<testserver::PlacedStop> executed = ServerStop(fired);
    ASSERT_TRUE(executed.has_value());
    ASSERT_EQ(executed->status, testserver::kStopLossExecuted);
    ASSERT_GE(messages.WaitFor({StopTag(watching), "<status>watching</status>"}), 0) << Dump();

    // Everything of the first session has come once its end has.
    ASSERT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    const int down = messages.WaitFor({"<server_status", kConnectedFalse});
    ASSERT_GE(down, 0) << Dump();
    const size_t before = static_cast<size_t>(down) + 1;
    ConnectReady();
    const std::string whole = "<secid>1</secid><union>U001</union><board>TQBR</board><seccode>ALFA</seccode>";
    EXPECT_GE(messages.WaitFor(
                  {StopTag(fired) + "<activeorderno>" + std::to_string(executed->orderNo) + "</activeorderno>" + whole,
                   "<status>sl_executed</status>"},
                  before),
              0)
        << Dump();
    EXPECT_GE(messages.WaitFor(
                  {StopTag(cancelled) + whole, "<canceller>alice</canceller>", "<status>cancelled</status>"}, before),
              0)
        << Dump();
    EXPECT_GE(messages.WaitFor({StopTag(watching) + whole, "<status>watching</status>"}, before), 0) << Dump();
    // What the server kept it kept once.
    EXPECT_EQ(server.Trading().Stops().size(), 3u);
    EXPECT_EQ(server.Trading().Orders().size(), 1u);
}

std::string PercentStop() {
    StopParts parts;
    parts.quantity = "50%";
    return NewStopOrder(parts);
}

// What the library refuses is never sent; what the server refuses comes back
// with the server's reason.
struct Refused {
    const char* name;
    std::string command;
    const char* reason;
    size_t sent;  // transactions the server saw for it
};

TEST_F(StopOrdersTest, RefusalsReachTheCallerWithTheirReasons) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();

    const Refused cases[] = {
        {"no part",
         std::string("<command id=\"newstoporder\">") + kAlfaOnTqbr +
             "<client>C001</client><buysell>S</buysell></command>",
         "Stop loss and/or take profit should be specified.", 0},
        {"unknown stop", CancelStop("999"),
         "<message>{8} Неверное значение параметра &apos;TransactionID&apos;.</message>", 0},
        {"quantity in percent", PercentStop(), kNotAllowed, 1},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t seen = server.Trading().Transactions().size();
        const std::string answer = Send(c.command);
        EXPECT_NE(answer.find("success=\"false\""), std::string::npos) << answer;
        EXPECT_NE(answer.find(c.reason), std::string::npos) << answer;
        EXPECT_EQ(server.Trading().Transactions().size(), seen + c.sent);
    }
}

}  // namespace

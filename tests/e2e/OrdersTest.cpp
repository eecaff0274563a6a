// Orders end to end against the sample market: an order placed with neworder is
// answered with its transaction id and followed in the orders messages; a
// crossing order fills; cancelorder withdraws a resting one; every transaction
// runs once on the server.
#include "Session.h"
#include "support/WaitFor.h"

using namespace e2e;

namespace {

std::string NewOrder(const std::string& price, const std::string& quantity, const char* side) {
    return "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
           "<client>C001</client><price>" +
           price + "</price><quantity>" + quantity + "</quantity><buysell>" + side + "</buysell></command>";
}

// The id of a success answer's transactionid attribute; -1 for any other answer.
int64_t TransactionId(const std::string& answer) {
    const std::string key = "transactionid=\"";
    const size_t at = answer.find(key);
    if (answer.find("success=\"true\"") == std::string::npos || at == std::string::npos) return -1;
    return std::stoll(answer.substr(at + key.size()));
}

class OrdersTest : public SessionTest {};

TEST_F(OrdersTest, AnOrderRestsFillsOrIsCancelledAndRunsOnce) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();

    // Below the best offer: it rests.
    const std::string resting = Send(NewOrder("150.00", "2", "B"));
    const int64_t id = TransactionId(resting);
    ASSERT_GE(id, 0) << resting;
    const std::string tag = "<order transactionid=\"" + std::to_string(id) + "\">";
    EXPECT_GE(messages.WaitFor({"<orders>", tag, "<status>active</status>", "<client>C001</client>"}), 0) << Dump();

    // At the best offer: it takes it and is matched.
    const std::string crossing = Send(NewOrder("150.30", "1", "B"));
    const int64_t filled = TransactionId(crossing);
    ASSERT_GE(filled, 0) << crossing;
    EXPECT_GE(
        messages.WaitFor({"<order transactionid=\"" + std::to_string(filled) + "\">", "<status>matched</status>"}), 0)
        << Dump();

    // The resting one is withdrawn.
    EXPECT_EQ(Send("<command id=\"cancelorder\"><transactionid>" + std::to_string(id) + "</transactionid></command>"),
              kSuccess);
    EXPECT_GE(messages.WaitFor({tag, "<status>cancelled</status>"}), 0) << Dump();

    // Each transaction ran once on the server.
    EXPECT_EQ(server.Trading().Transactions().size(), 3u);
}

TEST_F(OrdersTest, ARefusedOrderAnswersWithTheServersReason) {
    ConnectReady();
    qxa::testserver::Refusal refusal;
    refusal.code = 6;
    server.Trading().RefuseNext(refusal);
    const std::string answer = Send(NewOrder("150.00", "1", "B"));
    EXPECT_NE(answer.find("success=\"false\""), std::string::npos) << answer;
    EXPECT_EQ(server.Trading().Transactions().size(), 1u);
}

}  // namespace

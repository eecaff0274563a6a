// Orders end to end against the sample market: an order placed with neworder is
// answered with its transaction id and followed in the orders messages; a
// crossing order fills; cancelorder withdraws a resting one; moveorder brings an
// order of the futures market back under a new id at its new price; makeordown
// makes the trader's watched conditional order his; every transaction runs once
// on the server.
#include "Session.h"
#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "support/WaitFor.h"
#include "testserver/EventWriting.h"
#include "testserver/RawClient.h"
#include "transport/SocketStream.h"

using namespace e2e;

namespace {

std::string NewOrderOn(const std::string& board, const std::string& code, const std::string& client,
                       const std::string& price, const std::string& quantity, const char* side) {
    return "<command id=\"neworder\"><security><board>" + board + "</board><seccode>" + code +
           "</seccode></security><client>" + client + "</client><price>" + price + "</price><quantity>" + quantity +
           "</quantity><buysell>" + side + "</buysell></command>";
}

std::string NewOrder(const std::string& price, const std::string& quantity, const char* side) {
    return NewOrderOn("TQBR", "ALFA", "C001", price, quantity, side);
}

// The sample's future whose orders can be moved, for its client with a derivatives account.
std::string NewFutureOrder(const std::string& price, const std::string& quantity, const char* side) {
    return NewOrderOn("SPBFUT", "RTSF", "C002", price, quantity, side);
}

std::string MoveOrder(int64_t id, const std::string& price) {
    return "<command id=\"moveorder\"><transactionid>" + std::to_string(id) + "</transactionid><price>" + price +
           "</price><moveflag>0</moveflag></command>";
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

TEST_F(OrdersTest, AMovedOrderComesBackUnderItsNewIdAtItsNewPrice) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();

    // Below the best offer of 112510: it rests.
    const int64_t id = TransactionId(Send(NewFutureOrder("112400", "2", "B")));
    ASSERT_GE(id, 0) << Dump();
    const std::string tag = "<order transactionid=\"" + std::to_string(id) + "\">";
    ASSERT_GE(messages.WaitFor({tag, "<status>active</status>", "<seccode>RTSF</seccode>"}), 0) << Dump();

    const size_t before = messages.Count();
    const std::string answer = Send(MoveOrder(id, "112450"));
    const int64_t moved = TransactionId(answer);
    ASSERT_GE(moved, 0) << answer;
    EXPECT_EQ(answer, "<result success=\"true\" transactionid=\"" + std::to_string(moved) + "\"/>");
    EXPECT_NE(moved, id);
    // The new order rests at the new price with the old balance; the old one is withdrawn.
    EXPECT_GE(messages.WaitFor({"<order transactionid=\"" + std::to_string(moved) + "\">", "<status>active</status>",
                                "<price>112450</price>", "<balance>2</balance>"},
                               before),
              0)
        << Dump();
    EXPECT_GE(messages.WaitFor({tag, "<status>cancelled</status>"}, before), 0) << Dump();

    // An order of another market is not moved: nothing reaches the server.
    const int64_t share = TransactionId(Send(NewOrder("150.00", "1", "B")));
    ASSERT_GE(share, 0) << Dump();
    const std::string refused = Send(MoveOrder(share, "150.05"));
    EXPECT_NE(refused.find("success=\"false\""), std::string::npos) << refused;
    EXPECT_NE(refused.find("{32}"), std::string::npos) << refused;

    const std::vector<testserver::TransactionSeen> seen = server.Trading().Transactions();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].request.kind, qxa::TRN_MOVE_ORDER);
    EXPECT_EQ(seen[1].resume, 0);
    EXPECT_EQ(seen[1].transactionId, static_cast<uint64_t>(moved));
    const std::optional<testserver::PlacedOrder> placed = server.Trading().Order(static_cast<uint32_t>(moved));
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->body.price, 112450);
    EXPECT_EQ(placed->body.status, qxa::OS_ACTIVE);
}

// A conditional order another session of the trader placed: the server answers
// for it, and the command passes the answer on.
TEST_F(OrdersTest, MakeordownPassesOnTheServersAnswerForAWatchedConditionalOrder) {
    {
        rawclient::Client raw(server.Port());
        ASSERT_EQ(rawclient::LogIn(raw, "alice", "secret").result, 0);
        ASSERT_GE(raw.Empty(qxa::RQ_MAIN), 0);
        // A buy of RTSF for C002 once the bid reaches 112000.
        const std::vector<uint8_t> body = testserver::Written([](qxa::CSocketStream& s) {
            return s.WriteByte(qxa::TRN_NEWORDER) && s.WritePacked32(1) && s.WriteWord(5) && s.WriteWord(5) &&
                   s.WritePacked32(2) && s.WriteChar('B') && s.WriteByte(0) && s.WritePacked32(112000) &&
                   s.WritePacked32(1) && s.WriteString(21, "") && s.WriteByte(qxa::COND_BID) &&
                   s.WritePacked32(112000) && s.WritePacked32(0) && s.WritePacked32(0) && s.WriteByte(0) &&
                   s.WritePacked32(0) && s.WritePacked32(0) && s.WritePacked32(0) && s.WriteByte(0) && s.WriteChar(0) &&
                   s.WritePacked32(0) && s.WritePacked64(0);
        });
        ASSERT_GE(raw.Raw(qxa::RQ_TRANSACT, body), 0);
    }
    const std::vector<testserver::TransactionSeen> seen = server.Trading().Transactions();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].resume, 0);
    const std::string id = std::to_string(seen[0].transactionId);

    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<order transactionid=\"" + id + "\">", "<status>watching</status>"}), 0) << Dump();
    EXPECT_EQ(Send("<command id=\"makeordown\" transactionid=\"" + id + "\"/>"),
              "<result success=\"true\" message=\"OK\"/>");
    EXPECT_EQ(server.ProcessedCount(qxa::RQ_MAKE_COND_OWN), 1u);

    // An order without a condition is refused before anything is sent.
    const int64_t plain = TransactionId(Send(NewOrder("150.00", "1", "B")));
    ASSERT_GE(plain, 0) << Dump();
    const std::string refused = Send("<command id=\"makeordown\" transactionid=\"" + std::to_string(plain) + "\"/>");
    EXPECT_NE(refused.find("Cannot make specified transaction_id an own conditional order"), std::string::npos)
        << refused;
    EXPECT_EQ(server.ProcessedCount(qxa::RQ_MAKE_COND_OWN), 1u);
    EXPECT_EQ(server.Trading().Transactions().size(), 2u);
}

}  // namespace

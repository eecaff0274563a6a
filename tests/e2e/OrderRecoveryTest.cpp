// A dropped connection at every step of a transaction placed with neworder: the
// server processes it once and the command gets one answer, whether the
// connection broke before it was sent, before the server processed it, after,
// or while its reply was on its way; a session that cannot be resumed leaves
// the command's answer saying so.
#include <future>

#include "Session.h"
#include "model/RequestCodes.h"
#include "support/WaitFor.h"

using namespace e2e;
using qxa::testserver::Fault;
using qxa::testserver::Misbehaviour;

namespace {

const std::string kNewOrder =
    "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
    "<client>C001</client><price>150.00</price><quantity>2</quantity><buysell>B</buysell></command>";

// The id of a success answer's transactionid attribute; -1 for any other answer.
int64_t TransactionId(const std::string& answer) {
    const std::string key = "transactionid=\"";
    const size_t at = answer.find(key);
    if (answer.find("success=\"true\"") == std::string::npos || at == std::string::npos) return -1;
    return std::stoll(answer.substr(at + key.size()));
}

class OrderRecoveryTest : public SessionTest {
protected:
    // The order placed once, answered with its id and shown active.
    void ExpectPlacedOnce(const std::string& answer) {
        const int64_t id = TransactionId(answer);
        ASSERT_GE(id, 0) << answer;
        EXPECT_EQ(server.Trading().Transactions().size(), 1u);
        EXPECT_EQ(server.Trading().Orders().size(), 1u);
        EXPECT_GE(messages.WaitFor({"<order transactionid=\"" + std::to_string(id) + "\">", "<status>active</status>"}),
                  0)
            << Dump();
    }
};

struct DropCase {
    const char* name;
    Misbehaviour drop;
};

class TransactionDrops : public OrderRecoveryTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(TransactionDrops, TheServerProcessesTheOrderOnce) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    server.Script(Fault{GetParam().drop, qxa::RQ_TRANSACT});
    const uint32_t connections = server.ConnectionsAccepted();
    ExpectPlacedOnce(Send(kNewOrder));
    EXPECT_GT(server.ConnectionsAccepted(), connections);
}

INSTANTIATE_TEST_SUITE_P(OrderRecovery, TransactionDrops,
                         ::testing::Values(
                             // The server never processed it: it is sent again, once.
                             DropCase{"BeforeProcessing", Misbehaviour::DropBeforeProcessing},
                             // Processed, its reply lost: the recovery replays the reply.
                             DropCase{"AfterProcessing", Misbehaviour::DropAfterProcessing},
                             // Processed, half of its reply came: replayed as well.
                             DropCase{"DuringItsReply", Misbehaviour::CutReply}),
                         [](const auto& row) { return std::string(row.param.name); });

// The connection breaks under a poll and its recovery is held; the order given
// meanwhile goes out once the connection is back.
TEST_F(OrderRecoveryTest, AnOrderGivenWhileTheConnectionIsDownGoesOutOnceItIsBack) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    server.Script(Fault{Misbehaviour::Stall, qxa::RQ_RELOGIN, 1, 1, 0});
    server.Script(Fault{Misbehaviour::DropBeforeProcessing, qxa::RQ_MAIN});
    ASSERT_TRUE(::WaitFor([&] { return server.StallsWaiting() > 0; }, std::chrono::seconds(20)));
    std::future<std::string> answer = std::async(std::launch::async, [] { return Send(kNewOrder); });
    ASSERT_TRUE(::WaitFor(
        [&] {
            server.ReleaseStalled();
            return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        },
        std::chrono::seconds(30)));
    ExpectPlacedOnce(answer.get());
}

// The reply is lost and the server will not resume the session: the order was
// processed, and the answer says its fate is not known rather than a plain error.
TEST_F(OrderRecoveryTest, ASessionThatCannotBeResumedLeavesTheOrdersFateToBeChecked) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    server.Script(Fault{Misbehaviour::Bye, qxa::RQ_RECOVER});
    server.Script(Fault{Misbehaviour::DropAfterProcessing, qxa::RQ_TRANSACT});
    const std::string answer = Send(kNewOrder);
    EXPECT_NE(answer.find("success=\"false\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("may have taken it"), std::string::npos) << answer;
    EXPECT_EQ(server.Trading().Transactions().size(), 1u);
}

}  // namespace

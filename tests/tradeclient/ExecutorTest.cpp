// The request executor against the test server: the session gate, the logout,
// the reply checks (code, BYE), the direct-error codes and the time-out report.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tradeclient/Harness.h"
#include "tradeclient/session/ConnectionErrors.h"

using namespace qxa;
using namespace tstest;
using testserver::Fault;
using testserver::Misbehaviour;

namespace {

bool HasSocket(CTSClient& c) {
    CWriteGuard g(c.GetLock());
    return c.Stream().GetSocket() != transport::kInvalidSocket;
}

TEST(Executor, WithoutASessionOnlyTheLoginCodesAreSent) {
    Server s;
    Harness h;
    ASSERT_EQ(h.client->Connect("127.0.0.1", s.Port(), 0, h.LogPath().c_str()), 0);
    EXPECT_EQ(Exchange(*h.client, RQ_MAIN, "RQ_MAIN", kSessionTimeout), TS_ERR_GENERAL);
    EXPECT_EQ(Exchange(*h.client, kTransact, "RQ_TRANSACT", 1000), TS_ERR_GENERAL);
    EXPECT_EQ(s.server.RequestsServed(), 0u);
    EXPECT_TRUE(HasSocket(*h.client));
    // The logout needs no session; it reads no reply and pauses 200 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Exchange(*h.client, RQ_LOGOUT, "RQ_LOGOUT", kLogoutTimeoutMs), 0);
    EXPECT_GE(MsSince(start), 200);
}

TEST(Executor, AFailedReceiveOfTheLoginReturnsItsCodeAndNeverReconnects) {
    Server s;
    Harness h;
    ASSERT_EQ(h.client->Connect("127.0.0.1", s.Port(), 0, h.LogPath().c_str()), 0);
    s.server.Script(Fault{Misbehaviour::DropBeforeProcessing, RQ_LOGIN});
    // A peer that closed is a socket error, not a checksum failure.
    EXPECT_EQ(Exchange(*h.client, RQ_LOGIN, "RQ_LOGIN", kLoginTimeoutMs), TS_ERR_SOCKET);
    EXPECT_FALSE(HasSocket(*h.client));  // nothing later uses the closed handle
    EXPECT_EQ(s.server.ConnectionsAccepted(), 1u);
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("RQ_LOGIN recv #1:0 (-8recv) failed with error 1007"), std::string::npos);
}

// A reply of another code is no answer to the request: it is dropped like any
// reply nobody asked for, and the wait for the answer goes on to its end.
TEST(Executor, AReplyWithAnotherCodeIsDroppedAndTheWaitGoesOn) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    s.server.Misbehave(Misbehaviour::WrongCode, 1, 0, kTransact);
    EXPECT_EQ(ThrownBy([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", 500, 1); }), "Request timeout.");
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("RQ_TRANSACT unsolicited reply dropped: code " + std::to_string(kTransact + 1)),
              std::string::npos)
        << h.LogText();
}

TEST(Executor, ByeEndsAnOrdinaryRequest) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    s.server.Misbehave(Misbehaviour::Bye, 1, 0, kTransact);
    EXPECT_EQ(ThrownBy([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 1); }), "BYE");
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("RQ_TRANSACT Connection closed by server - BYE"), std::string::npos);
}

// BYE to the relogin, the recovery and the second login step is a result;
// to the password request it is the refusal the caller reads.
class ByeResult : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ByeResult, IsReturned) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    s.server.Misbehave(Misbehaviour::Bye, 1, 0, static_cast<int>(GetParam()));
    const int32_t r = Exchange(*h.client, GetParam(), "RQ_X", 5000);
    if (GetParam() == RQ_PWD)
        EXPECT_EQ(r, 0);
    else
        EXPECT_EQ(r, TS_ERR_BYE);
}

INSTANTIATE_TEST_SUITE_P(Executor, ByeResult, ::testing::Values(RQ_RELOGIN, RQ_RECOVER, RQ_LOGIN_EXT, RQ_PWD));

TEST(Executor, SessionTimeOutIsWrittenAsMinusOne) {
    Server s;
    Harness h;
    h.record.sessionTimeout = 1000;
    ASSERT_EQ(h.Login(s.Port()), 0);
    ASSERT_EQ(h.record.requestTimeout, 500);
    // Every request from here on stalls, the recovery's too.
    s.server.Script(Fault{Misbehaviour::Stall, testserver::kAnyCode, 1, 1000, 4000});
    EXPECT_EQ(ThrownBy([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 1); }), "Request timeout.");
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("RQ_TRANSACT [-1] Request timeout"), std::string::npos);
    EXPECT_FALSE(h.record.recoveryEvent.IsSet());
    s.server.ReleaseStalled();
}

TEST(ConnectionErrors, NamesOfTheTimeOutFamily) {
    struct Row {
        int32_t code;
        bool family;
        const char* name;
    };
    for (const Row& r : {Row{-14, false, ""}, Row{-15, true, "Wait"}, Row{-16, true, "Recv"}, Row{-17, true, "Send"},
                         Row{-18, true, "Reconnect"}, Row{-19, false, ""}, Row{0, false, ""}}) {
        EXPECT_EQ(IsConnectionError(r.code), r.family) << r.code;
        EXPECT_STREQ(ConnectionErrorName(r.code), r.name) << r.code;
    }
}

TEST(Deadline, CountsAcrossTheTickWrap) {
    CDeadline d;
    d.StartAt(0xFFFFFF00u, 0x200);
    EXPECT_FALSE(d.IsExpiredAt(0xFFFFFFFFu));
    EXPECT_EQ(d.RemainingAt(0x00000010u), 0x200 - 0x110);
    EXPECT_TRUE(d.IsExpiredAt(0x00000100u));
    EXPECT_EQ(d.RemainingAt(0x00000200u), -0x100);
    CDeadline zero(0);
    EXPECT_TRUE(zero.IsExpired());
    EXPECT_EQ(BudgetOf(-5), 0u);
    EXPECT_EQ(BudgetOf(7), 7u);
}

}  // namespace

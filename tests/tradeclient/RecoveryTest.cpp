// A connection dropped in the middle of a request: the client reconnects,
// relogs in and recovers, and the request is answered exactly once, whether
// the server had processed it (the reply is replayed) or not (it is resent).
// Then the ways a recovery gives up, and the close that ends a stalled request.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/WaitFor.h"
#include "tradeclient/Harness.h"

using namespace qxa;
using namespace tstest;
using testserver::Fault;
using testserver::Misbehaviour;

namespace {

// GetAll fills eight counters by reference. Only the fifth, the reconnections, and the eighth, the
// recoveries, are used here; the fifth is handed out only if the caller passes a pointer for it.
uint64_t Recoveries(CConnectionData& r, uint64_t* reconnections = nullptr) {
    uint64_t a, b, c, d, e, f, g, recoveries;
    r.netStat.GetAll(a, b, c, d, e, f, g, recoveries);
    if (reconnections) *reconnections = e;
    return recoveries;
}

// Counts the requests with this code in the server's own record, so a request that was run twice
// shows up even when the client saw one reply.
uint32_t ProcessedOf(testserver::TestServer& s, uint8_t code) {
    uint32_t n = 0;
    for (const testserver::ProcessedRequest& p : s.Processed()) n += p.code == code;
    return n;
}

// The fault decides which way the recovery goes; the path is only the text that PrintTo shows for
// the case.
struct DropCase {
    Misbehaviour drop;
    const char* path;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.path; }

class DroppedRequest : public ::testing::TestWithParam<DropCase> {};

TEST_P(DroppedRequest, IsAnsweredOnceAndProcessedOnce) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 1), 0);
    // Scripted after the first transaction has passed, so the fault hits the second one, whose
    // payload is 2.
    s.server.Script(Fault{GetParam().drop, kTransact});
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2), 0);
    const TransactReply reply = ReadTransactReply(*h.client);
    EXPECT_EQ(reply.payload, 2);
    EXPECT_EQ(reply.processed, 2);
    EXPECT_EQ(s.transactions.load(), 2);
    // Both paths must end at two. After a replay the second transaction was run before the drop
    // and is not run again; after a resend it is run only on the new connection.
    EXPECT_EQ(ProcessedOf(s.server, kTransact), 2u);
    EXPECT_EQ(s.server.ConnectionsAccepted(), 2u);
    uint64_t reconnections = 0;
    EXPECT_EQ(Recoveries(h.record, &reconnections), 1u);
    EXPECT_EQ(reconnections, 1u);
    // A finished recovery must leave the event cleared, or whoever looks at it would take the
    // session for one still recovering.
    EXPECT_FALSE(h.record.recoveryEvent.IsSet());
    // The session goes on over the new connection.
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 3), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).processed, 3);
    h.client->Close(0, nullptr);
    const std::string log = h.LogText();
    EXPECT_NE(log.find("ReConnecting to 127.0.0.1:" + std::to_string(s.Port()) + "..."), std::string::npos);
    EXPECT_NE(log.find("ReConnected."), std::string::npos);
    EXPECT_NE(log.find(" Recover succeeded."), std::string::npos);
    EXPECT_NE(log.find("E:1, Rl:1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Recovery, DroppedRequest,
                         ::testing::Values(DropCase{Misbehaviour::DropAfterProcessing, "replay"},
                                           DropCase{Misbehaviour::DropBeforeProcessing, "resend"}));

// The recovery request carries the number of the interrupted request.
TEST(Recovery, RecoverNamesTheInterruptedRequest) {
    Server s;
    // Starts at -1, which no request number matches, so the test fails if the server never saw a
    // RQ_RECOVER.
    std::atomic<int32_t> named{-1};
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 1), 0);
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2), 0);
    for (const testserver::ProcessedRequest& p : s.server.Processed())
        if (p.code == RQ_RECOVER) named = static_cast<int32_t>(p.sequence);
    // The request counter belongs to the client's shared state, so it is read under the client's
    // lock.
    CWriteGuard g(h.client->GetLock());
    EXPECT_EQ(h.client->RequestCounter(), 4u);  // login, password, two transactions
    // The second transaction is request 4. The relogin and the recovery did not advance the
    // counter, which still stands at 4 afterwards.
    EXPECT_EQ(named.load(), 4);
}

TEST(Recovery, ReloginWithoutAServerIdResumesASessionThatHasNone) {
    Server s;
    // The short password reply leaves the record's server id at 0, the precondition checked below.
    // Only then may a relogin that brings no id count as the same session.
    s.Options([](testserver::SessionOptions& o) { o.shortPwdReply = true; });
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    ASSERT_EQ(h.record.serverId, 0);
    s.server.Script(Fault{Misbehaviour::ReloginNoServerId, RQ_RELOGIN});
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).payload, 2);
    // One transaction in all: the reply was replayed and the handler did not run again.
    EXPECT_EQ(s.transactions.load(), 1);
}

// Ten reconnections in a row that reach another server, or a server that does
// not confirm the session's server id, end the recovery.
class OtherServer : public ::testing::TestWithParam<Misbehaviour> {};

// Gives each case a readable suffix in the test name. It tells just two values apart, so another
// misbehaviour added to the suite would need its own branch.
std::string OtherServerName(const ::testing::TestParamInfo<Misbehaviour>& info) {
    return info.param == Misbehaviour::ReloginOtherServer ? "AnotherId" : "NoId";
}

TEST_P(OtherServer, TenInARowExceedTheLimit) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    ASSERT_EQ(h.record.serverId, 1);
    // Applies from the first relogin on and for 100 of them, far more than the ten allowed, so it
    // is the client's limit that ends the run and not the end of the script.
    s.server.Script(Fault{GetParam(), RQ_RELOGIN, 1, 100});
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    EXPECT_EQ(ThrownBy([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2); }),
              "Recover limit exceeded.");
    EXPECT_FALSE(h.record.recoveryEvent.IsSet());
    // The login's connection and ten reconnections.
    EXPECT_EQ(s.server.ConnectionsAccepted(), 11u);
    // The transaction was run before the drop, so it counts although the caller gets an exception
    // instead of its reply.
    EXPECT_EQ(s.transactions.load(), 1);
    h.client->Close(0, nullptr);
    const std::string log = h.LogText();
    size_t notSame = 0;
    for (size_t at = log.find("RQ_TRANSACT Not same server."); at != std::string::npos;
         at = log.find("RQ_TRANSACT Not same server.", at + 1))
        ++notSame;
    // Nine and not ten: the tenth mismatch is reported as the exceeded limit.
    EXPECT_EQ(notSame, 9u);
    EXPECT_NE(log.find("Recover limit exceeded."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Recovery, OtherServer,
                         ::testing::Values(Misbehaviour::ReloginOtherServer, Misbehaviour::ReloginNoServerId),
                         OtherServerName);

TEST(Recovery, AnotherKindOfFailureStartsTheCountAgain) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    // Five other servers, a refused relogin, five other servers, then the session's own.
    s.server.Script(Fault{Misbehaviour::ReloginOtherServer, RQ_RELOGIN, 1, 5});
    // The refusal falls on the sixth relogin, between the two runs of five. The session has a
    // server id, so this BYE does not end the recovery; it only breaks the run of mismatches.
    s.server.Script(Fault{Misbehaviour::Bye, RQ_RELOGIN, 6});
    s.server.Script(Fault{Misbehaviour::ReloginOtherServer, RQ_RELOGIN, 7, 5});
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).payload, 2);
    // The login's connection, then 5 + 1 + 5 refused attempts and the one that succeeds: 13. If
    // the count were not started again, the eleventh relogin would be the tenth mismatch and the
    // recovery would end at connection 12.
    EXPECT_EQ(s.server.ConnectionsAccepted(), 13u);
    EXPECT_EQ(s.transactions.load(), 1);
}

// The server that holds the session refuses to resume it: nothing is left to try.
struct UnavailableCase {
    // Decides whether the session gets a server id at login; the test turns it into the opposite
    // setting of shortPwdReply.
    bool sessionHasServerId;
    Fault refusal;
    const char* what;
};

void PrintTo(const UnavailableCase& c, std::ostream* os) { *os << c.what; }

class Unavailable : public ::testing::TestWithParam<UnavailableCase> {};

TEST_P(Unavailable, EndsTheRequest) {
    Server s;
    s.Options([](testserver::SessionOptions& o) { o.shortPwdReply = !GetParam().sessionHasServerId; });
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    s.server.Script(GetParam().refusal);
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    EXPECT_EQ(ThrownBy([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2); }),
              "Recover unavailable.");
    EXPECT_FALSE(h.record.recoveryEvent.IsSet());
    // One reconnection and no more: these refusals are final at the first attempt, unlike a
    // mismatched server, which is tried up to ten times.
    EXPECT_EQ(s.server.ConnectionsAccepted(), 2u);
}

// A BYE to the relogin is final only for a session without a server id. With an id the relogin has
// to succeed first, and it is the refused or damaged recovery request that ends it.
INSTANTIATE_TEST_SUITE_P(
    Recovery, Unavailable,
    ::testing::Values(UnavailableCase{false, Fault{Misbehaviour::Bye, RQ_RELOGIN}, "BYE to the relogin, no server id"},
                      UnavailableCase{true, Fault{Misbehaviour::Bye, RQ_RECOVER}, "BYE to the recovery"},
                      UnavailableCase{true, Fault{Misbehaviour::DamageBody, RQ_RECOVER},
                                      "cipher failure of the recovery"}));

TEST(Recovery, AReloginReplyWithoutTheSessionDataFailsTheRecovery) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    // This handler writes nothing, so the relogin is answered with an empty body. That gives
    // "Recover failed.", a different end from the refusals above.
    s.server.SetHandler(RQ_RELOGIN,
                        [](testserver::Connection&, CSocketStream&, CSocketStream&, testserver::ReplyOptions&) {});
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    EXPECT_EQ(ThrownBy([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2); }), "Recover failed.");
    EXPECT_FALSE(h.record.recoveryEvent.IsSet());
}

TEST(Recovery, NoBudgetLeftGivesMinus18AtOnce) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    {
        // Reconnect is called directly here, outside any request, so the test takes the lock
        // itself and gives it back before it reads the counters and closes.
        CWriteGuard g(h.client->GetLock());
        // With a budget of 0 the call returns before it counts an attempt, opens a connection or
        // logs one, as the checks below show.
        EXPECT_EQ(h.client->Reconnect(0), TS_ERR_RECONNECT_TIMEOUT);
    }
    uint64_t reconnections = 0;
    Recoveries(h.record, &reconnections);
    EXPECT_EQ(reconnections, 0u);
    EXPECT_FALSE(h.record.recoveryEvent.IsSet());
    EXPECT_EQ(s.server.ConnectionsAccepted(), 1u);
    h.client->Close(0, nullptr);
    EXPECT_EQ(h.LogText().find("ReConnecting"), std::string::npos);
}

TEST(Recovery, RecoveryEventIsSetWhileTheRecoveryRuns) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    // Holding back the relogin's reply stops the recovery halfway, long enough to look at the
    // event from this thread.
    s.server.Script(Fault{Misbehaviour::Stall, RQ_RELOGIN, 1, 1, 5000});
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    int32_t result = -100;
    // Exchange blocks until the recovery is over, so it runs on its own thread. The result is read
    // only after the join and needs no other synchronisation.
    std::thread request([&] { result = Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2); });
    EXPECT_TRUE(WaitFor([&] { return h.record.recoveryEvent.IsSet(); }));
    EXPECT_TRUE(WaitFor([&] { return ProcessedOf(s.server, RQ_RELOGIN) == 1; }));
    // Checked again once the relogin has reached the server: the event must stay set while its
    // reply is outstanding, not just flash at the start.
    EXPECT_TRUE(h.record.recoveryEvent.IsSet());
    s.server.ReleaseStalled();
    request.join();
    EXPECT_GE(result, 0);
    EXPECT_FALSE(h.record.recoveryEvent.IsSet());
}

TEST(Recovery, CloseFromAnotherThreadEndsAStalledRequest) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    s.server.Script(Fault{Misbehaviour::Stall, kTransact, 1, 1, 20000});
    std::string failure;
    std::chrono::steady_clock::time_point ended;
    std::thread request([&] {
        failure = ThrownBy([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 2); });
        ended = std::chrono::steady_clock::now();
    });
    // Once the handler has run, the request has been sent and its reply is held back, so the close
    // meets a client that is waiting for a reply.
    ASSERT_TRUE(WaitFor([&] { return s.transactions.load() == 1; }));
    // Taken before Close, while the end is taken on the request's thread, so the time Close itself
    // needs to return does not blur the measurement.
    const auto closing = std::chrono::steady_clock::now();
    h.client->Close(0, nullptr);
    request.join();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - closing).count();
    EXPECT_EQ(failure, "Shutdown requested.");
    // The wait sees the close and pauses 3 s for the logout: well before the stall ends.
    EXPECT_GE(took, 2900);
    // The lower bound leaves 100 ms of slack under the 3 s pause. The upper one lies far below the
    // 20 s stall, so a request that had simply waited for the stall to end would fail here.
    EXPECT_LT(took, 12000);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    EXPECT_EQ(s.server.ConnectionsAccepted(), 1u);  // no reconnection after a close
    s.server.ReleaseStalled();
}

}  // namespace

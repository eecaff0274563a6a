// The test server's first frame: its reply layout as golden bytes, a client
// stream talking to it over loopback, and each misbehaviour seen by the client
// as the right error.
#include <gtest/gtest.h>

#include <vector>

#include "crypto/ProtocolConstants.h"
#include "testserver/ServerFrame.h"
#include "testserver/TestServer.h"
#include "transport/NetConnect.h"
#include "testserver/RawClient.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

using Bytes = std::vector<uint8_t>;
using testserver::Misbehaviour;

TEST(ServerFrame, ReplyLayoutGolden) {
    const uint8_t body[] = {0x50};
    // The two arguments take a byte each, then the body length 1 follows as a big-endian word (00
    // 01); the body byte 0x50 comes last, after eight header bytes.
    EXPECT_EQ(testserver::BuildServerFrame(2, 5, body, 1, {}),
              (Bytes{0x02, 0x05, 0x00, 0x01, 0xBB, 0x05, 0x03, 0x65, 0x50}));
    // An empty body leaves just the eight header bytes: 46 shows as 0x2E, the size is zero and the
    // next word is FF FF.
    EXPECT_EQ(testserver::BuildServerFrame(3, 46, nullptr, 0, {}),
              (Bytes{0x03, 0x2E, 0x00, 0x00, 0xFF, 0xFF, 0x1A, 0xE3}));
}

using rawclient::Client;

class TestServerFixture : public ::testing::Test {
protected:
    // A failed start is a fatal failure here, so gtest skips the test body rather than running it
    // without a server.
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        m_server.SetHandler(
            14, [](testserver::Connection&, CSocketStream& in, CSocketStream& out, testserver::ReplyOptions&) {
                // Echo: the request's fields back in the reply.
                int32_t v;
                char z[33];
                if (in.ReadPacked32(v) && in.ReadString(32, z)) {
                    // Adding one shows that the handler made the answer: a request of 41 must come
                    // back as 42, which leftover request bytes could not give.
                    out.WritePacked32(v + 1);
                    out.WriteString(32, z);
                }
            });
    }
    // gtest builds a new fixture for every test, so the served and accepted counts can be compared
    // with absolute numbers.
    testserver::TestServer m_server;
};

TEST_F(TestServerFixture, AnswersWithTheSameCode) {
    Client c(m_server.Port());
    // 7 is no request code: it has no handler (RQ_MAIN has one now).
    ASSERT_GE(c.Empty(7), 0);
    EXPECT_EQ(c.Stream().m_packetFlags & 3, 2);
    EXPECT_EQ(c.Stream().m_requestCode, 7);
    EXPECT_EQ(c.Stream().BodySize(), 0u);

    // The same stream object carries requests and replies, so the previous reply is cleared before
    // new fields are written.
    c.Stream().Reset(true);
    c.Stream().WritePacked32(41);
    c.Stream().WriteString(32, "hello");
    ASSERT_GE(c.Exchange(14), 0);
    EXPECT_EQ(c.Stream().m_requestCode, 14);
    int32_t v;
    char z[33];
    ASSERT_TRUE(c.Stream().ReadPacked32(v));
    ASSERT_TRUE(c.Stream().ReadString(32, z));
    EXPECT_EQ(v, 42);
    EXPECT_STREQ(z, "hello");
    EXPECT_EQ(m_server.RequestsServed(), 2u);
}

TEST_F(TestServerFixture, PlainBodyAndKeySwitch) {
    const uint8_t newKey[32] = {0xC0, 0xFF, 0xEE};
    const uint8_t newSync[8] = {0xAB};
    // The lambda refers to the key arrays on the test's stack while m_server outlives them, so
    // code 46 may be requested only while this body runs.
    m_server.SetHandler(
        46, [&](testserver::Connection& conn, CSocketStream&, CSocketStream& out, testserver::ReplyOptions& o) {
            out.WriteString(8, "plain");
            o.plainBody = true;
            conn.SetStreamKeysAfterReply(newSync, newKey);
        });
    Client c(m_server.Port());
    ASSERT_GE(c.Empty(46), 0);
    // The ordinary reply's 2 in the low two bits, plus 0x80 for the plain body.
    EXPECT_EQ(c.Stream().m_packetFlags, 0x82);
    char z[9];
    ASSERT_TRUE(c.Stream().ReadString(8, z));
    EXPECT_STREQ(z, "plain");
    // From the next request on both sides use the new keys.
    c.Stream().SetKeySync(newSync, newKey, false);
    ASSERT_GE(c.Empty(5), 0);
    EXPECT_EQ(c.Stream().m_requestCode, 5);
}

struct MisbehaviourCase {
    Misbehaviour how;
    int error;  // the client's last error, or 0 for a reply the executor must judge
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// MisbehaviourCase.
void PrintTo(const MisbehaviourCase& c, std::ostream* os) { *os << "error " << c.error; }

class ServerMisbehaves : public TestServerFixture, public ::testing::WithParamInterface<MisbehaviourCase> {};

TEST_P(ServerMisbehaves, ClientSeesTheRightError) {
    Client c(m_server.Port());
    m_server.Misbehave(GetParam().how);
    EXPECT_EQ(c.Empty(5), -1);
    EXPECT_EQ(transport::GetSocketError(), GetParam().error);
}

// Cases are numbered from 0 in this order, so DamageBody runs with the suffix /2; inserting one
// earlier renumbers the rest.
INSTANTIATE_TEST_SUITE_P(TestServer, ServerMisbehaves,
                         ::testing::Values(MisbehaviourCase{Misbehaviour::Close, transport::kStreamPeerClosed},
                                           MisbehaviourCase{Misbehaviour::DamageHeader, transport::kStreamHeaderCrc},
                                           MisbehaviourCase{Misbehaviour::DamageBody, transport::kStreamBodyCrc},
                                           MisbehaviourCase{Misbehaviour::OverLong, transport::kStreamBadLength},
                                           MisbehaviourCase{Misbehaviour::ExtraBytes, transport::kStreamTooLong}));

TEST_F(TestServerFixture, ByeAndWrongCodeArriveIntact) {
    Client c(m_server.Port());
    m_server.Misbehave(Misbehaviour::Bye);
    ASSERT_GE(c.Empty(5), 0);
    EXPECT_EQ(c.Stream().m_packetFlags & 3, 3);
    m_server.Misbehave(Misbehaviour::WrongCode);
    ASSERT_GE(c.Empty(5), 0);
    // The exchange succeeds although 6 answers 5: comparing the codes is left to the caller.
    EXPECT_EQ(c.Stream().m_requestCode, 6);
    ASSERT_GE(c.Empty(5), 0);  // behaves again afterwards
    EXPECT_EQ(c.Stream().m_requestCode, 5);
    // Only the replies to one request code misbehave when asked so.
    m_server.Misbehave(Misbehaviour::Bye, 1, 0, 50);
    // This request does not use up the single Bye, which stays armed for code 50.
    ASSERT_GE(c.Empty(5), 0);
    EXPECT_EQ(c.Stream().m_packetFlags & 3, 2);
    ASSERT_GE(c.Empty(50), 0);
    EXPECT_EQ(c.Stream().m_packetFlags & 3, 3);
}

TEST_F(TestServerFixture, DelayedReplyMissesAShortDeadline) {
    Client c(m_server.Port());
    m_server.Misbehave(Misbehaviour::Delay, 1, 600);
    // A missed deadline gives -2, distinct from the -1 of a broken exchange, and leaves the
    // connection open for reading.
    EXPECT_EQ(c.Empty(5, 100), -2);
    // The late reply still arrives whole on the same connection.
    int r = 0;
    while (!c.Stream().IsTransferComplete()) {
        // A packet may arrive in pieces, so each pass waits for data first; a timeout (0) or an
        // error ends the test instead of looping forever.
        ASSERT_GT(c.Stream().Select(true, 30000000), 0);
        r = c.Stream().RecvPacket(false);
        ASSERT_GE(r, 0);
    }
    EXPECT_EQ(c.Stream().m_requestCode, 5);
}

TEST_F(TestServerFixture, LogoutClosesWithoutReply) {
    Client c(m_server.Port());
    EXPECT_EQ(c.Empty(2), -1);
    EXPECT_EQ(transport::GetSocketError(), transport::kStreamPeerClosed);
    Client again(m_server.Port());
    EXPECT_GE(again.Empty(5), 0);
    // Connecting can succeed before the server accepts, so the count is read only after the second
    // client has its answer.
    EXPECT_EQ(m_server.ConnectionsAccepted(), 2u);
}

}  // namespace

// The test server's session: golden bytes of RQ_LOGIN, RQ_PWD, RQ_RELOGIN and
// RQ_RECOVER written out by hand, and a small raw client driving the login,
// the key switch, the resumption of a session on a new connection (resend and
// replay) and each scripted misbehaviour.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "crypto/ProtocolConstants.h"
#include "crypto/Sha1.h"
#include "crypto/SharedGostCipher.h"
#include "testserver/Fault.h"
#include "testserver/TestServer.h"
#include "model/RequestCodes.h"
#include "testserver/RawClient.h"
#include "support/WaitFor.h"

using namespace qxa;

namespace {

using rawclient::Bytes;
using rawclient::Client;
using testserver::Fault;
using testserver::Misbehaviour;

// Bytes 1, 2, 3, ... in the order the server draws them: the challenge at
// RQ_LOGIN, then the session key (32), its synchro (8) and the session data (16).
void Counting(testserver::TestServer& server) {
    auto next = std::make_shared<uint8_t>(1);
    server.SetRandomSource([next](uint8_t* bytes, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) bytes[i] = (*next)++;
    });
}

Bytes Range(uint8_t first, uint8_t last) {
    Bytes b;
    for (unsigned v = first; v <= last; ++v) b.push_back(static_cast<uint8_t>(v));
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// RQ_LOGIN of "alice" without a crypto kind: 'f', 64, 1, 460, Z12, largest body 65512.
const Bytes kLoginAlice = {0x66, 0x00, 0x40, 0x00, 0x01, 0x01, 0xCC, 0x61, 0x6C, 0x69, 0x63, 0x65, 0x00, 0xFF, 0xE8};
// RQ_PWD after the proof: Z16 "pc", Z32 "me", Z80 "os", P64 0, P32 127.0.0.1 read as LE, P32 0, language 1.
const Bytes kWorkstation = {0x70, 0x63, 0x00, 0x6D, 0x65, 0x00, 0x6F, 0x73,
                            0x00, 0x00, 0xF3, 0x07, 0x00, 0x10, 0x00, 0x01};
// RQ_PWD reply after the result and the enciphered key and synchro, fields 4 to 12
// (server mode, flags 1 and 2, time-out 30, option bytes, flag 3, pipe status) ...
const Bytes kPwdFields4To12 = {0x00, 0x00, 0x00, 0xE1, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
// ... and 14 to 34: flags, unused, sub-broker, Z129, B, Z65, Z13, B, user id 1, unused,
// server id 1, second step, flag 4, system version, build, unused, ext value, Z15, Z128, Z64, protocol 64.
const Bytes kPwdFields14To34 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
const Bytes kAlice = {0x61, 0x6C, 0x69, 0x63, 0x65, 0x00};

class SessionServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_server.AddUser("alice", "secret"));
        testserver::SessionOptions o;
        o.challengeLength = 8;
        m_server.SetSessionOptions(o);
        Counting(m_server);
        for (size_t i = 0; i < m_key.size(); ++i) m_key[i] = static_cast<uint8_t>(0x09 + i);
        for (size_t i = 0; i < m_synchro.size(); ++i) m_synchro[i] = static_cast<uint8_t>(0x29 + i);
        // A request whose reply the replay must bring back.
        m_server.SetHandler(RQ_TRANSACT,
                            [](testserver::Connection&, CSocketStream&, CSocketStream& out, testserver::ReplyOptions&) {
                                out.WriteByte(0);
                                out.WritePacked32(0x42);
                            });
    }

    void Options(void (*change)(testserver::SessionOptions&)) {
        testserver::SessionOptions o = m_server.GetSessionOptions();
        change(o);
        m_server.SetSessionOptions(o);
    }

    // Logs alice in and checks the key switch with an RQ_MAIN.
    void LogInAlice(Client& c) {
        const auto login = rawclient::LogIn(c, "alice", "secret");
        ASSERT_EQ(login.result, 0);
        ASSERT_GE(c.Empty(RQ_MAIN), 0);
        ASSERT_EQ(c.Kind(), kReplyKindAnswer);
        ASSERT_EQ(c.Code(), RQ_MAIN);
    }

    // RQ_RELOGIN and RQ_RECOVER on a new connection; the stream then holds the recover reply.
    void Resume(Client& c, int32_t counter) {
        ASSERT_GE(c.Raw(RQ_RELOGIN, kAlice), 0);
        ASSERT_EQ(c.Kind(), kReplyKindAnswer);
        uint8_t n = 0;
        ASSERT_TRUE(c.Stream().ReadByte(n));
        Bytes data(n);
        ASSERT_TRUE(c.Stream().ReadBytes(n, data.data(), false));
        c.UseKeys(m_synchro, m_key);
        c.Stream().Reset(true);
        c.Stream().WriteBytes(n, data.data(), false);
        c.Stream().WritePacked32(counter);
        ASSERT_GE(c.Exchange(RQ_RECOVER), 0);
    }

    testserver::TestServer m_server;
    // What the counting source makes the first session's key and synchro.
    std::array<uint8_t, 32> m_key{};
    std::array<uint8_t, 8> m_synchro{};
};

TEST_F(SessionServer, LoginGolden) {
    Client c(m_server.Port());
    ASSERT_GE(c.Raw(RQ_LOGIN, kLoginAlice), 0);
    EXPECT_EQ(c.Kind(), kReplyKindAnswer);
    EXPECT_EQ(c.Code(), RQ_LOGIN);
    EXPECT_EQ(c.Body(), (Bytes{0x00, 0x08, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}));

    // The proof is the challenge enciphered; everything after it is written out.
    const crypto::StreamKeySetting keys = crypto::DefaultStreamKeySetting();
    const Bytes proof = rawclient::Proof(Range(1, 8), "secret", keys.synchro.data());
    ASSERT_GE(c.Raw(RQ_PWD, Cat({proof, kWorkstation})), 0);
    EXPECT_EQ(c.Code(), RQ_PWD);
    const Bytes body = c.Body();
    ASSERT_EQ(body.size(), 1 + 40 + kPwdFields4To12.size() + kPwdFields14To34.size());
    EXPECT_EQ(body[0], 0);
    // Key and synchro, each CFB-enciphered afresh with the password key.
    uint8_t passwordKey[32];
    crypto::PasswordKey("secret", passwordKey);
    Bytes key(body.begin() + 1, body.begin() + 33), synchro(body.begin() + 33, body.begin() + 41);
    crypto::SharedCipherDecrypt(2, key.data(), 32, keys.synchro.data(), passwordKey);
    crypto::SharedCipherDecrypt(2, synchro.data(), 8, keys.synchro.data(), passwordKey);
    EXPECT_EQ(key, Range(0x09, 0x28));
    EXPECT_EQ(synchro, Range(0x29, 0x30));
    EXPECT_EQ(Bytes(body.begin() + 41, body.end()), Cat({kPwdFields4To12, kPwdFields14To34}));

    // From here on both directions use the session keys.
    c.UseKeys(m_synchro, m_key);
    ASSERT_GE(c.Empty(RQ_MAIN), 0);
    EXPECT_EQ(c.Code(), RQ_MAIN);
    const std::vector<testserver::ProcessedRequest> p = m_server.Processed();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].code, RQ_LOGIN);
    EXPECT_EQ(p[0].session, 0u);
    EXPECT_EQ(p[1].code, RQ_PWD);
    EXPECT_EQ(p[2].code, RQ_MAIN);
    EXPECT_EQ(p[2].session, 1u);
    EXPECT_EQ(p[2].sequence, 3u);
}

struct LoginReplyCase {
    const char* name;
    Bytes requestTail;  // after the largest body
    uint8_t flags;
    Bytes reply;
};

void PrintTo(const LoginReplyCase& c, std::ostream* os) { *os << c.name; }

class LoginReplies : public SessionServer, public ::testing::WithParamInterface<LoginReplyCase> {};

TEST_P(LoginReplies, Golden) {
    const LoginReplyCase& k = GetParam();
    testserver::SessionOptions o = m_server.GetSessionOptions();
    o.loginFlags = k.flags;
    o.versionText = "v2";
    o.versionNumber1 = 5;
    o.versionNumber2 = -1;
    o.sessionKeyBlob = {0xC1, 0xC2};
    m_server.SetSessionOptions(o);
    Client c(m_server.Port());
    ASSERT_GE(c.Raw(RQ_LOGIN, Cat({kLoginAlice, k.requestTail})), 0);
    EXPECT_EQ(c.Body(), k.reply);
    if (k.flags & 12) {
        // The filler RQ_PWD (zero bytes and the language) gets a reply the client does not read.
        ASSERT_GE(c.Raw(RQ_PWD, Bytes(201, 0)), 0);
        EXPECT_EQ(c.Kind(), kReplyKindAnswer);
        EXPECT_EQ(c.Code(), RQ_PWD);
        EXPECT_EQ(m_server.LiveSessions(), 0u);
    }
}

const Bytes kChallenge = Range(1, 8);

INSTANTIATE_TEST_SUITE_P(
    TestServer, LoginReplies,
    ::testing::Values(
        LoginReplyCase{"version block", {}, 1, Cat({{0x01, 0x08}, kChallenge, {0x76, 0x32, 0x00, 0x50, 0x18}})},
        // Crypto kind 2 with a certificate blob: the session-key blob comes first.
        LoginReplyCase{
            "kind 2", {0x02, 0x00, 0x02, 0xAA, 0xBB}, 0, Cat({{0x00, 0x00, 0x02, 0xC1, 0xC2, 0x08}, kChallenge})},
        // Kind 5 (and 4 with the header key, which announces 5) names no
        // certificate; a server without a TLS key and certificate of its own
        // does not speak it.
        LoginReplyCase{"kind 5", {0x05}, 0, Cat({{0x08, 0x08}, kChallenge})},
        LoginReplyCase{"no certificate", {0x02, 0x00, 0x00}, 4, Cat({{0x04, 0x08}, kChallenge})},
        LoginReplyCase{"unsupported provider", {}, 8, Cat({{0x08, 0x08}, kChallenge})}));

TEST_F(SessionServer, RefusedLogins) {
    ASSERT_TRUE(m_server.AddUser("bob", "pw", std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    const uint8_t bobSynchro[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        Client c(m_server.Port());
        EXPECT_EQ(rawclient::LogIn(c, "alice", "wrong").result, 2);
        EXPECT_EQ(c.Body(), Bytes{0x02});
    }
    {
        Client c(m_server.Port());
        EXPECT_EQ(rawclient::LogIn(c, "nobody", "secret").result, 2);
    }
    {
        // A user with an own synchro proves the challenge with it, not with the initial one.
        Client c(m_server.Port());
        EXPECT_EQ(rawclient::LogIn(c, "bob", "pw").result, 2);
        Client d(m_server.Port());
        EXPECT_EQ(rawclient::LogIn(d, "bob", "pw", bobSynchro).result, 0);
    }
    EXPECT_EQ(m_server.LiveSessions(), 1u);
    EXPECT_FALSE(m_server.AddUser("a-login-too-long", "x"));

    Options([](testserver::SessionOptions& o) {
        o.refuseWith = 14;
        o.refusalText = "closed";
    });
    Client c(m_server.Port());
    EXPECT_EQ(rawclient::LogIn(c, "alice", "secret").result, 14);
    EXPECT_EQ(c.Body(), (Bytes{0x0E, 0x63, 0x6C, 0x6F, 0x73, 0x65, 0x64, 0x00}));
}

TEST_F(SessionServer, ShortPasswordReplyAndSettings) {
    Options([](testserver::SessionOptions& o) {
        o.shortPwdReply = true;
        o.sessionTimeout = 300;
    });
    Client c(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    // Time-out 300 packed: C1 12.
    const Bytes body = c.Body();
    EXPECT_EQ(Bytes(body.begin() + 41, body.end()),
              (Bytes{0x00, 0x00, 0x00, 0xC1, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00}));

    Options([](testserver::SessionOptions& o) {
        o.shortPwdReply = false;
        o.serverId = 7;
        o.secondStep = 2;
        o.subBroker = 3;
    });
    Client d(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(d, "alice", "secret").result, 0);
    const Bytes full = d.Body();
    const Bytes tail(full.begin() + 51, full.end());
    ASSERT_EQ(tail.size(), kPwdFields14To34.size());
    EXPECT_EQ(tail[2], 3);   // sub-broker
    EXPECT_EQ(tail[10], 7);  // server id
    EXPECT_EQ(tail[11], 2);  // second step
}

TEST_F(SessionServer, ResumeGoldenResendsAnUnprocessedRequest) {
    {
        Client c(m_server.Port());
        ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
        m_server.Script({Misbehaviour::DropBeforeProcessing, RQ_MAIN});
        EXPECT_EQ(c.Empty(RQ_MAIN), -1);  // request 3 is lost before the server processed it
    }
    Client c(m_server.Port());
    // RQ_RELOGIN: Z12 login; reply: n, the session data, the server id.
    ASSERT_GE(c.Raw(RQ_RELOGIN, kAlice), 0);
    EXPECT_EQ(c.Code(), RQ_RELOGIN);
    EXPECT_EQ(c.Body(), Cat({{0x10}, Range(0x31, 0x40), {0x01}}));
    // RQ_RECOVER under the session keys: the data and the packed counter 3.
    c.UseKeys(m_synchro, m_key);
    ASSERT_GE(c.Raw(RQ_RECOVER, Cat({Range(0x31, 0x40), {0x30}})), 0);
    EXPECT_EQ(c.Kind(), kReplyKindAnswer);
    EXPECT_EQ(c.Code(), RQ_RECOVER);  // not processed: send it again
    EXPECT_EQ(c.Body(), Bytes{});
    EXPECT_EQ(m_server.ProcessedCount(RQ_MAIN), 0u);
    ASSERT_GE(c.Empty(RQ_MAIN), 0);
    EXPECT_EQ(c.Code(), RQ_MAIN);
    EXPECT_EQ(m_server.ProcessedCount(RQ_MAIN), 1u);
    EXPECT_EQ(m_server.Processed().back().sequence, 3u);
}

TEST_F(SessionServer, ResumeGoldenReplaysAProcessedRequest) {
    {
        Client c(m_server.Port());
        ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
        m_server.Script({Misbehaviour::DropAfterProcessing, RQ_TRANSACT});
        c.Stream().Reset(true);
        c.Stream().WriteByte(1);
        EXPECT_EQ(c.Exchange(RQ_TRANSACT), -1);  // processed, its reply lost
    }
    Client c(m_server.Port());
    ASSERT_GE(c.Raw(RQ_RELOGIN, kAlice), 0);
    c.UseKeys(m_synchro, m_key);
    ASSERT_GE(c.Raw(RQ_RECOVER, Cat({Range(0x31, 0x40), {0x30}})), 0);
    EXPECT_EQ(c.Kind(), kReplyKindAnswer);
    EXPECT_EQ(c.Code(), RQ_TRANSACT);  // the saved reply, with its own code
    EXPECT_EQ(c.Body(), (Bytes{0x00, 0x21, 0x04}));
    EXPECT_EQ(m_server.ProcessedCount(RQ_TRANSACT), 1u);
    // The session goes on on this connection.
    ASSERT_GE(c.Empty(RQ_MAIN), 0);
    EXPECT_EQ(c.Code(), RQ_MAIN);
    EXPECT_EQ(m_server.Processed().back().sequence, 4u);
}

TEST_F(SessionServer, ResumeRefusals) {
    {
        Client c(m_server.Port());
        LogInAlice(c);  // three requests
    }
    {
        // A counter the session cannot answer for.
        Client c(m_server.Port());
        Resume(c, 7);
        EXPECT_EQ(c.Kind(), kReplyKindBye);
    }
    {
        // The last request was processed: its reply again.
        Client c(m_server.Port());
        Resume(c, 3);
        EXPECT_EQ(c.Kind(), kReplyKindAnswer);
        EXPECT_EQ(c.Code(), RQ_MAIN);
    }
    {
        Client c(m_server.Port());
        ASSERT_GE(c.Raw(RQ_RELOGIN, {0x62, 0x6F, 0x62, 0x00}), 0);  // "bob": no session
        EXPECT_EQ(c.Kind(), kReplyKindBye);
        EXPECT_EQ(c.Code(), RQ_RELOGIN);
    }
    {
        // The logout ends the session: no reply, the connection closes, no relogin finds it.
        Client c(m_server.Port());
        Resume(c, 4);
        EXPECT_EQ(c.Code(), RQ_RECOVER);
        EXPECT_EQ(c.Empty(RQ_LOGOUT), -1);
        EXPECT_EQ(transport::GetSocketError(), transport::kStreamPeerClosed);
        EXPECT_EQ(m_server.LiveSessions(), 0u);
        Client d(m_server.Port());
        ASSERT_GE(d.Raw(RQ_RELOGIN, kAlice), 0);
        EXPECT_EQ(d.Kind(), kReplyKindBye);
    }
}

struct ReloginCase {
    const char* name;
    Fault fault;
    Bytes tail;  // what follows the session data
};

void PrintTo(const ReloginCase& c, std::ostream* os) { *os << c.name; }

class ReloginMisbehaves : public SessionServer, public ::testing::WithParamInterface<ReloginCase> {};

TEST_P(ReloginMisbehaves, ServerIdAsScripted) {
    {
        Client c(m_server.Port());
        LogInAlice(c);
    }
    m_server.Script(GetParam().fault);
    Client c(m_server.Port());
    ASSERT_GE(c.Raw(RQ_RELOGIN, kAlice), 0);
    EXPECT_EQ(c.Body(), Cat({{0x10}, Range(0x31, 0x40), GetParam().tail}));
    // Only the scripted one misbehaves.
    Client d(m_server.Port());
    ASSERT_GE(d.Raw(RQ_RELOGIN, kAlice), 0);
    EXPECT_EQ(d.Body().back(), 0x01);
}

const ReloginCase kReloginCases[] = {
    {"next id", {Misbehaviour::ReloginOtherServer, RQ_RELOGIN}, {0x02}},
    {"id 9", {Misbehaviour::ReloginOtherServer, RQ_RELOGIN, 1, 1, 0, 9}, {0x09}},
    {"no id", {Misbehaviour::ReloginNoServerId, RQ_RELOGIN}, {}},
};
INSTANTIATE_TEST_SUITE_P(TestServer, ReloginMisbehaves, ::testing::ValuesIn(kReloginCases));

TEST_F(SessionServer, ByeOnTheSecondMainOnly) {
    Client c(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    m_server.Script({Misbehaviour::Bye, RQ_MAIN, 2});
    for (uint8_t want : {kReplyKindAnswer, kReplyKindBye, kReplyKindAnswer}) {
        ASSERT_GE(c.Empty(RQ_MAIN), 0);
        EXPECT_EQ(c.Kind(), want);
        EXPECT_EQ(c.Code(), RQ_MAIN);
    }
    EXPECT_EQ(m_server.ProcessedCount(RQ_MAIN), 2u);  // the refused one did not run
}

TEST_F(SessionServer, StallHoldsTheReplyUntilReleased) {
    Client c(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    m_server.Script({Misbehaviour::Stall, RQ_MAIN});
    EXPECT_EQ(c.Empty(RQ_MAIN, 150), -2);
    // Processed, only its reply is held (the server may come to it after the client gave up).
    EXPECT_TRUE(WaitFor([&] { return m_server.ProcessedCount(RQ_MAIN) == 1u; }));
    m_server.ReleaseStalled();
    ASSERT_GE(c.Receive(), 0);
    EXPECT_EQ(c.Code(), RQ_MAIN);

    // With a time the stall ends by itself.
    m_server.Script({Misbehaviour::Stall, RQ_MAIN, 1, 1, 200});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_GE(c.Empty(RQ_MAIN), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(SessionServer, StopEndsAStall) {
    Client c(m_server.Port());
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    m_server.Script({Misbehaviour::Stall, RQ_MAIN});
    EXPECT_EQ(c.Empty(RQ_MAIN, 100), -2);
    m_server.Stop();  // returns: the stalled connection gave up
    EXPECT_EQ(c.Receive(), -1);
}

TEST_F(SessionServer, MalformedRequestsCloseTheirConnection) {
    // Cut short; a certificate blob longer than the request.
    for (const Bytes& body : {Bytes{0x66, 0x00}, Cat({kLoginAlice, {0x02, 0x00, 0x09}})}) {
        Client c(m_server.Port());
        EXPECT_EQ(c.Raw(RQ_LOGIN, body), -1);
    }
    {
        // RQ_PWD cut short after the proof.
        Client c(m_server.Port());
        ASSERT_GE(c.Raw(RQ_LOGIN, kLoginAlice), 0);
        EXPECT_EQ(c.Raw(RQ_PWD, Bytes(8, 0)), -1);
    }
    Client c(m_server.Port());
    EXPECT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
}

}  // namespace

namespace {

// The script counts occurrences per fault from the moment it is added.
TEST(FaultScript, OccurrencesAndRepeats) {
    testserver::FaultScript s;
    s.Add({Misbehaviour::ReloginOtherServer, RQ_RELOGIN, 1, 2});
    s.Add({Misbehaviour::DropAfterProcessing, RQ_MAIN, 3});
    s.Add({Misbehaviour::Bye, testserver::kAnyCode, 4});
    const std::pair<uint8_t, Misbehaviour> expected[] = {
        {RQ_MAIN, Misbehaviour::None},                   // any code: 1st
        {RQ_RELOGIN, Misbehaviour::ReloginOtherServer},  // 2nd
        {RQ_MAIN, Misbehaviour::None},                   // 3rd
        {RQ_MAIN, Misbehaviour::DropAfterProcessing},    // the 3rd RQ_MAIN; the 4th of any code waits
        {RQ_RELOGIN, Misbehaviour::ReloginOtherServer},  // repeat 2 of 2
        {RQ_TIME, Misbehaviour::Bye},
        {RQ_RELOGIN, Misbehaviour::None},
        {RQ_MAIN, Misbehaviour::None},
    };
    for (const auto& [code, kind] : expected) EXPECT_EQ(s.Take(code).kind, kind) << int(code);
}

}  // namespace

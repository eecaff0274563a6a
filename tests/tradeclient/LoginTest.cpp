// The login against the test server on loopback: the right and the wrong
// password, the refusals of the login reply, short and cut replies, the
// time-out table, and what the login leaves in the settings, the session
// record and the cache.
#include <gtest/gtest.h>

#include <array>

#include "crypto/ProtocolConstants.h"
#include "crypto/Sha1.h"
#include "crypto/SharedGostCipher.h"
#include "model/ServerVersionInfo.h"
#include "tradeclient/Harness.h"

using namespace qxa;
using namespace tstest;

namespace {

// The cover texts of short sales go out only for a connection that asked for them.
TEST(Login, ShortSaleCoverTextsFollowTheConnectionsSetting) {
    Server s;
    Harness h;
    for (const bool asked : {true, false}) {
        CConnectParams p = h.Settings(s.Port());
        p.shortSaleCover = asked;
        ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
        CWriteGuard g(h.client->GetLock());
        EXPECT_EQ(h.client->Transactions().ShortSaleCover(), asked);
    }
}

TEST(Login, RightPasswordGivesASession) {
    Server s;
    Harness h;
    CConnectParams p = h.Settings(s.Port());
    ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
    EXPECT_TRUE(h.client->IsSessionEstablished());
    EXPECT_EQ(h.client->GetConnectionStatus(), kStatusLoggedIn);
    EXPECT_EQ(s.server.LiveSessions(), 1u);
    // The password is gone from the caller's record and from the client's copy.
    EXPECT_EQ(p.password, (std::array<char, 21>{}));
    {
        CWriteGuard g(h.client->GetLock());
        EXPECT_EQ(h.client->Settings().password, (std::array<char, 21>{}));
        EXPECT_STREQ(h.client->Settings().login.data(), kUser);
        EXPECT_EQ(h.client->Settings().GetPort(), s.Port());
        EXPECT_EQ(h.client->RequestCounter(), 2u);
    }
    EXPECT_EQ(h.record.serverId, 1);
    EXPECT_EQ(h.client->GetCache().Read([&](const CacheStores& stores) { return stores.session.serverProtocol; }), 64u);
    // The session keys are in place: the next request is understood.
    EXPECT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 5), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).payload, 5);
    h.client->Close(0, nullptr);
    EXPECT_EQ(s.server.LiveSessions(), 0u);  // the logout reached the server
    EXPECT_FALSE(h.client->IsSessionEstablished());
    const std::string log = h.LogText();
    EXPECT_NE(log.find(" QXmlAccessor, ver.6.19-Q64-37-6.19.2.21.8"), std::string::npos);
    EXPECT_NE(log.find("Connecting to 127.0.0.1:" + std::to_string(s.Port()) + " buf=65512..."), std::string::npos);
    EXPECT_NE(log.find("Connected."), std::string::npos);
    EXPECT_NE(log.find("SYS# 0/619 PRO# 64/64=0 BLD# 0/2.21.8=0 SID# 1 UID# "), std::string::npos);
    EXPECT_NE(log.find("Trade Stream Closed. S:"), std::string::npos);
}

TEST(Login, WrongPasswordGivesTwo) {
    Server s;
    Harness h;
    EXPECT_EQ(h.Login(s.Port(), kUser, "wrong"), 2);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    EXPECT_EQ(h.Login(s.Port(), "nobody", kPassword), 2);
    EXPECT_NE(h.LogText().find("Trade Stream Closed. Reason: 'Connect/Login failed'. S:"), std::string::npos);
    // Without a session nothing is sent.
    const uint32_t served = s.server.RequestsServed();
    EXPECT_EQ(Exchange(*h.client, kTransact, "RQ_TRANSACT", 1000), TS_ERR_GENERAL);
    EXPECT_EQ(s.server.RequestsServed(), served);
}

struct RefusalCase {
    uint8_t flags;
    int32_t result;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << "flags " << int{c.flags} << " -> " << c.result; }

class LoginFlags : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LoginFlags, AnswerAfterTheFillerPasswordRequest) {
    Server s;
    s.Options([](testserver::SessionOptions& o) { o.loginFlags = GetParam().flags; });
    Harness h;
    CConnectParams p = h.Settings(s.Port());
    EXPECT_EQ(h.client->ConnectAndLogin(p), GetParam().result);
    EXPECT_EQ(p.loginFlags, GetParam().flags);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    EXPECT_EQ(s.server.ProcessedCount(RQ_PWD), 1u);  // the filler, answered
    EXPECT_EQ(h.LogText().find("Request timeout"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Login, LoginFlags,
                         ::testing::Values(RefusalCase{4, 12}, RefusalCase{8, 13}, RefusalCase{12, 12}));

TEST(Login, FillerIsTwoHundredToTwoHundredFiftySixBytesAndTheLanguage) {
    Server s;
    s.Options([](testserver::SessionOptions& o) { o.loginFlags = 4; });
    std::atomic<uint32_t> size{0};
    s.server.SetHandler(RQ_PWD, [&](testserver::Connection&, CSocketStream& in, CSocketStream&,
                                    testserver::ReplyOptions&) { size = in.BodySize(); });
    Harness h;
    EXPECT_EQ(h.Login(s.Port()), 12);
    EXPECT_GE(size.load(), 201u);
    EXPECT_LE(size.load(), 257u);
}

TEST(Login, ReplyEndingAtFieldThirteenLogsIn) {
    Server s;
    s.Options([](testserver::SessionOptions& o) { o.shortPwdReply = true; });
    Harness h;
    h.record.serverId = 99;
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_TRUE(h.client->IsSessionEstablished());
    EXPECT_EQ(h.record.serverId, 0);
    EXPECT_EQ(h.record.userId, 0u);
    EXPECT_EQ(h.client->GetCache().Read([&](const CacheStores& stores) { return stores.session.serverProtocol; }), 62u);
    EXPECT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 1), 0);
}

// The session record lives on from one session to the next: a second login
// whose reply ends after field 13 leaves none of the first one's values.
TEST(Login, ASecondLoginOnTheSameRecordKeepsNothingItsReplyLeftOut) {
    Server s;
    s.Options([](testserver::SessionOptions& o) {
        o.subBroker = 3;
        o.sessionByte2 = 6;
        o.serverId = 9;
    });
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_EQ(h.record.subBroker, 3u);
    EXPECT_EQ(h.record.sessionByte2, 6);
    EXPECT_EQ(h.record.serverId, 9);
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("Warning: incorrect SUBBRK value (not fixed)."), std::string::npos);

    s.Options([](testserver::SessionOptions& o) { o.shortPwdReply = true; });
    const std::string firstLog = h.LogText();
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_EQ(h.record.subBroker, 0u);
    EXPECT_EQ(h.record.sessionByte2, 0);
    EXPECT_EQ(h.record.serverId, 0);
    EXPECT_EQ(h.record.userId, 0u);
    h.client->Close(0, nullptr);
    // Nothing to warn about in the second session.
    EXPECT_EQ(h.LogText().find("Warning: incorrect SUBBRK", firstLog.size()), std::string::npos);
}

TEST(Login, RefusalWithTheServersText) {
    Server s;
    s.Options([](testserver::SessionOptions& o) {
        o.refuseWith = 14;
        o.refusalText = "Server says no";
    });
    Harness h;
    CConnectParams p = h.Settings(s.Port());
    EXPECT_EQ(h.client->ConnectAndLogin(p), 14);
    EXPECT_STREQ(p.serverMessage.data(), "Server says no");
    EXPECT_FALSE(h.client->IsSessionEstablished());
}

TEST(Login, VersionBlockIsKeptOrClearedWhenCut) {
    Server s;
    s.Options([](testserver::SessionOptions& o) {
        o.loginFlags = 1;
        o.versionText = "7.1.0";
        o.versionNumber1 = 7;
        o.versionNumber2 = 1;
    });
    Harness h;
    CServerVersionInfo version;
    CConnectParams p = h.Settings(s.Port());
    p.versionInfo = &version;
    ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
    EXPECT_STREQ(version.text1.data(), "7.1.0");
    EXPECT_STREQ(version.text2.data(), "7.1.0");
    EXPECT_EQ(version.number1, 7);
    EXPECT_EQ(version.number2, 1);
    h.client->Close(0, nullptr);

    // A login reply whose version block is cut short.
    s.server.SetHandler(RQ_LOGIN,
                        [](testserver::Connection&, CSocketStream&, CSocketStream& out, testserver::ReplyOptions&) {
                            out.WriteByte(1);
                            out.WriteByte(4);
                            const uint8_t challenge[4] = {1, 2, 3, 4};
                            out.WriteBytes(4, challenge, false);
                            out.WriteString(32, "7.1.0");
                        });
    CConnectParams cut = h.Settings(s.Port());
    cut.versionInfo = &version;
    EXPECT_EQ(h.client->ConnectAndLogin(cut), kLoginFailed);
    EXPECT_STREQ(version.text1.data(), "");
    EXPECT_EQ(version.number1, 0);
    EXPECT_NE(h.LogText().find("RQ_LOGIN Version return incorrect buffer"), std::string::npos);
}

// A password reply with every field set: each lands where it belongs.
TEST(Login, EveryFieldOfThePasswordReplyIsStored) {
    Server s;
    const std::array<uint8_t, 32> sessionKey{0x11, 0x22, 0x33};
    const std::array<uint8_t, 8> sessionSync{0x44, 0x55};
    s.server.SetHandler(RQ_PWD,
                        [&](testserver::Connection& c, CSocketStream&, CSocketStream& out, testserver::ReplyOptions&) {
                            uint8_t key[32];
                            crypto::PasswordKey(kPassword, key);
                            const crypto::StreamKeySetting initial = crypto::DefaultStreamKeySetting();
                            std::array<uint8_t, 32> k = sessionKey;
                            std::array<uint8_t, 8> y = sessionSync;
                            crypto::SharedCipherEncrypt(2, k.data(), 32, initial.synchro.data(), key);
                            crypto::SharedCipherEncrypt(2, y.data(), 8, initial.synchro.data(), key);
                            out.WriteByte(0);
                            out.WriteBytes(32, k.data(), false);
                            out.WriteBytes(8, y.data(), false);
                            out.WriteChar('m');
                            out.WriteByte(1);
                            out.WriteByte(2);
                            out.WritePacked32(30);
                            out.WriteByte(11);
                            out.WriteByte(12);
                            out.WriteByte(13);
                            out.WriteByte(3);
                            out.WritePacked32(0x30);
                            out.WriteByte(3);  // server flags
                            out.WriteByte(0);
                            out.WriteByte(0);  // sub-broker
                            out.WriteString(129, "text one");
                            out.WriteByte(5);
                            out.WriteString(65, "text two");
                            out.WriteString(13, "text three");
                            out.WriteByte(6);
                            out.WritePacked32(4242);
                            out.WriteByte(0);
                            out.WriteByte(7);  // server id
                            out.WriteByte(2);  // a second step follows
                            out.WriteByte(4);
                            out.WritePacked32(619);
                            out.WritePacked32(77);
                            out.WriteByte(0);
                            out.WritePacked32(9);
                            out.WriteString(15, "AB");
                            out.WriteString(128, "text four");
                            out.WriteString(64, "text five");
                            out.WriteWord(63);
                            c.SetStreamKeysAfterReply(sessionSync.data(), sessionKey.data());
                        });
    Harness h;
    CConnectParams p = h.Settings(s.Port());
    ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
    EXPECT_EQ(p.sessionOptions, (std::array<uint8_t, 3>{11, 12, 13}));
    EXPECT_EQ(p.authStatus, 2);
    EXPECT_EQ(h.record.serverId, 7);
    EXPECT_EQ(h.record.userId, 4242u);
    EXPECT_EQ(h.record.serverFlag1, 1u);
    EXPECT_EQ(h.record.serverFlag2, 1);
    EXPECT_EQ(h.record.sessionByte1, 5);
    EXPECT_EQ(h.record.sessionByte2, 6);
    EXPECT_STREQ(h.record.sessionText1.data(), "text one");
    EXPECT_STREQ(h.record.sessionText2.data(), "text two");
    EXPECT_STREQ(h.record.sessionText3.data(), "text three");
    EXPECT_STREQ(h.record.sessionText4.data(), "text four");
    EXPECT_STREQ(h.record.sessionText5.data(), "text five");
    EXPECT_EQ(h.record.prePollValue, 1u);
    EXPECT_EQ(h.record.serverDelay, 1u);
    EXPECT_NE(h.record.loginDate, 0);
    const CSessionValues v = h.client->GetCache().Read([](const CacheStores& stores) { return stores.session; });
    EXPECT_TRUE(v.IsServerModeM());
    EXPECT_EQ(v.serverRights, 0x30u);
    EXPECT_EQ(v.loginFlag1, 1);
    EXPECT_EQ(v.loginFlag2, 2);
    EXPECT_EQ(v.loginFlag3, 3);
    EXPECT_EQ(v.loginFlag4, 4);
    EXPECT_EQ(v.serverSysVersion, 619u);
    EXPECT_EQ(v.serverBuild, 77u);
    EXPECT_EQ(v.loginExtValue, 9u);
    EXPECT_EQ(v.serverProtocol, 63u);
    EXPECT_TRUE(v.HasServerFlagLetter('B'));
    // Both directions now use the session key and synchro.
    {
        CWriteGuard g(h.client->GetLock());
        std::array<uint8_t, 32> key{};
        std::array<uint8_t, 8> sync{};
        h.client->Stream().GetKeySync(sync.data(), key.data(), false);
        EXPECT_EQ(key, sessionKey);
        EXPECT_EQ(sync, sessionSync);
    }
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("SYS# 619/619 PRO# 63/64=0 BLD# 77/2.21.8=0 SID# 7 UID# 4242"), std::string::npos);
}

TEST(Login, ConnectFailureGivesTheConnectResult) {
    uint16_t port;
    {
        Server gone;
        port = gone.Port();
    }
    Harness h;
    EXPECT_EQ(h.Login(port), 8);
    EXPECT_NE(h.LogText().find("Connection error #8."), std::string::npos);
    EXPECT_FALSE(h.client->IsSessionEstablished());
}

// Configured session and request time-outs, the server's session time-out,
// and what the login makes of them.
struct TimeoutCase {
    int32_t session, request, server;
    int32_t wantSession, wantRequest;
};

void PrintTo(const TimeoutCase& c, std::ostream* os) {
    *os << c.session << "/" << c.request << "/" << c.server << " -> " << c.wantSession << "/" << c.wantRequest;
}

class TimeoutTable : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(TimeoutTable, RowHolds) {
    const TimeoutCase& t = GetParam();
    Server s;
    s.Options([&](testserver::SessionOptions& o) { o.sessionTimeout = t.server; });
    Harness h;
    h.record.sessionTimeout = t.session;
    h.record.requestTimeout = t.request;
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_EQ(h.record.sessionTimeout, t.wantSession);
    EXPECT_EQ(h.record.requestTimeout, t.wantRequest);
    const std::string log = h.LogText();
    EXPECT_NE(log.find("Session timeout " + std::to_string(t.wantSession) + " ms."), std::string::npos);
    EXPECT_NE(log.find("Request timeout " + std::to_string(t.wantRequest) + " ms."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Login, TimeoutTable,
                         ::testing::Values(TimeoutCase{0, 0, 30, 30000, 20000},      // the server's value, in seconds
                                           TimeoutCase{0, 0, 10, 20000, 10000},      // below 20: 20 s
                                           TimeoutCase{0, 0, 0, 20000, 10000},       // none at all
                                           TimeoutCase{0, 40000, 30, 30000, 15000},  // request not below session
                                           TimeoutCase{120000, 0, 30, 120000, 20000},
                                           TimeoutCase{250, 0, 30, 250000, 20000},  // configured, in seconds
                                           TimeoutCase{0, 100, 30, 30000, 15000},   // 100 s, then halved
                                           TimeoutCase{5000, 0, 30, 5000, 2500}));

}  // namespace

// The login against a server on loopback: the right and the wrong password,
// the refusals of the login reply, short and cut replies, the time-out table,
// and what the login leaves in the settings, the session record and the cache.
#include <gtest/gtest.h>

#include "model/ServerVersionInfo.h"
#include "tests/tradeclient/Harness.h"
#include "tests/tradeclient/SessionServer.h"

using namespace qxa;
using namespace tstest;

namespace {

TEST(Login, RightPasswordGivesASession) {
    SessionServer server;
    Harness h;
    CConnectParams p = h.Settings(server.Port());
    ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
    EXPECT_TRUE(h.client->IsSessionEstablished());
    EXPECT_EQ(h.client->GetConnectionStatus(), kStatusLoggedIn);
    EXPECT_EQ(server.LastLogin(), "trader");
    // What the login leaves for the dispatcher, and the password gone from both records.
    EXPECT_EQ(p.sessionOptions, (std::array<uint8_t, 3>{11, 12, 13}));
    EXPECT_EQ(p.authStatus, 0);
    EXPECT_EQ(p.password, (std::array<char, 21>{}));
    {
        CWriteGuard g(h.client->GetLock());
        EXPECT_EQ(h.client->Settings().password, (std::array<char, 21>{}));
        EXPECT_STREQ(h.client->Settings().login.data(), "trader");
        EXPECT_EQ(h.client->Settings().GetPort(), server.Port());
    }
    EXPECT_EQ(h.record.serverId, 7);
    EXPECT_EQ(h.record.userId, 4242u);
    EXPECT_EQ(h.record.serverFlag1, 1u);
    EXPECT_EQ(h.record.serverFlag2, 1);
    EXPECT_STREQ(h.record.sessionText1.data(), "text one");
    EXPECT_STREQ(h.record.sessionText5.data(), "text five");
    EXPECT_EQ(h.record.prePollValue, 1u);
    EXPECT_EQ(h.record.serverDelay, 1u);
    EXPECT_NE(h.record.loginDate, 0);
    CTSCache& cache = h.client->GetCache();
    EXPECT_TRUE(cache.IsServerModeM());
    EXPECT_EQ(cache.GetServerRights(), 0x30u);
    EXPECT_EQ(cache.GetLoginFlag3(), 3);
    EXPECT_EQ(cache.GetLoginFlag4(), 4);
    EXPECT_EQ(cache.GetServerSysVersion(), 619u);
    EXPECT_EQ(cache.GetServerBuild(), 77u);
    EXPECT_EQ(cache.GetServerVersion(), 64u);
    EXPECT_TRUE(cache.HasServerFlagLetter('B'));

    // The session keys are in place: the next request is understood.
    EXPECT_GE(Exchange(*h.client, SessionServer::kTransact, "RQ_TRANSACT", kSessionTimeout, 5), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).payload, 5);
    h.client->Close(0, nullptr);
    const std::string log = h.LogText();
    EXPECT_NE(log.find(" QXmlAccessor, ver.6.19-Q64-37-6.19.2.21.8"), std::string::npos);
    EXPECT_NE(log.find("Connecting to 127.0.0.1:" + std::to_string(server.Port()) + " buf=65512..."), std::string::npos);
    EXPECT_NE(log.find("Connected."), std::string::npos);
    EXPECT_NE(log.find("SYS# 619/619 PRO# 64/64=0 BLD# 77/2.21.8=0 SID# 7 UID# 4242"), std::string::npos);
    EXPECT_NE(log.find("Trade Stream Closed. S:"), std::string::npos);
}

TEST(Login, WrongPasswordGivesTwo) {
    SessionServer server;
    Harness h;
    EXPECT_EQ(h.Login(server.Port(), "trader", "wrong"), 2);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    EXPECT_NE(h.LogText().find("Trade Stream Closed. Reason: 'Connect/Login failed'. S:"), std::string::npos);
    EXPECT_EQ(Exchange(*h.client, SessionServer::kTransact, "RQ_TRANSACT", 1000), TS_ERR_GENERAL);
}

struct RefusalCase {
    uint8_t flags;
    int32_t result;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << "flags " << int{c.flags} << " -> " << c.result; }

class LoginFlags : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LoginFlags, AnswerAfterTheFillerPasswordRequest) {
    SessionServer server;
    server.Configure([](SessionServerConfig& c) { c.loginFlags = GetParam().flags; });
    Harness h;
    CConnectParams p = h.Settings(server.Port());
    EXPECT_EQ(h.client->ConnectAndLogin(p), GetParam().result);
    EXPECT_EQ(p.loginFlags, GetParam().flags);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    // 200 to 256 filler bytes and the language byte, answered by the server.
    EXPECT_GE(server.FillerSize(), 201u);
    EXPECT_LE(server.FillerSize(), 257u);
    EXPECT_EQ(h.LogText().find("Request timeout"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Login, LoginFlags,
                         ::testing::Values(RefusalCase{4, 12}, RefusalCase{8, 13}, RefusalCase{12, 12}));

TEST(Login, ReplyEndingAtFieldThirteenLogsIn) {
    SessionServer server;
    server.Configure([](SessionServerConfig& c) { c.endAtField13 = true; });
    Harness h;
    h.record.serverId = 99;
    ASSERT_EQ(h.Login(server.Port()), 0);
    EXPECT_TRUE(h.client->IsSessionEstablished());
    EXPECT_EQ(h.record.serverId, 0);
    EXPECT_EQ(h.record.userId, 0u);
    EXPECT_EQ(h.record.sessionText1[0], 0);
    EXPECT_EQ(h.client->GetCache().GetServerVersion(), 62u);
    EXPECT_EQ(h.client->GetCache().GetServerBuild(), 0u);
    EXPECT_FALSE(h.client->GetCache().HasServerFlagLetter('A'));
}

TEST(Login, RefusalWithTheServersText) {
    SessionServer server;
    server.Configure([](SessionServerConfig& c) { c.refusal = 14; });
    Harness h;
    CConnectParams p = h.Settings(server.Port());
    EXPECT_EQ(h.client->ConnectAndLogin(p), 14);
    EXPECT_STREQ(p.serverMessage.data(), "Server says no");
    EXPECT_FALSE(h.client->IsSessionEstablished());
}

TEST(Login, VersionBlockIsKeptOrClearedWhenCut) {
    SessionServer server;
    server.Configure([](SessionServerConfig& c) { c.loginFlags = 1; });
    Harness h;
    CServerVersionInfo version;
    CConnectParams p = h.Settings(server.Port());
    p.versionInfo = &version;
    ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
    EXPECT_STREQ(version.text1.data(), "7.1.0");
    EXPECT_STREQ(version.text2.data(), "7.1.0");
    EXPECT_EQ(version.number1, 7);
    EXPECT_EQ(version.number2, 1);
    h.client->Close(0, nullptr);

    server.Configure([](SessionServerConfig& c) { c.badVersionBlock = true; });
    CConnectParams cut = h.Settings(server.Port());
    cut.versionInfo = &version;
    EXPECT_EQ(h.client->ConnectAndLogin(cut), kLoginFailed);
    EXPECT_STREQ(version.text1.data(), "");
    EXPECT_EQ(version.number1, 0);
    EXPECT_NE(h.LogText().find("RQ_LOGIN Version return incorrect buffer"), std::string::npos);
}

TEST(Login, ConnectFailureGivesTheConnectResult) {
    uint16_t port;
    {
        SessionServer gone;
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
    SessionServer server;
    server.Configure([&](SessionServerConfig& c) { c.serverSessionTimeout = t.server; });
    Harness h;
    h.record.sessionTimeout = t.session;
    h.record.requestTimeout = t.request;
    ASSERT_EQ(h.Login(server.Port()), 0);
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
                                           TimeoutCase{250, 0, 30, 250000, 20000},   // configured, in seconds
                                           TimeoutCase{0, 100, 30, 30000, 15000},    // 100 s, then halved
                                           TimeoutCase{5000, 0, 30, 5000, 2500}));

}  // namespace

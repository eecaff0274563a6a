// The connection settings and the proxy settings: bounded copies, the selected
// server, and the wiping of the passwords.
#include <gtest/gtest.h>

#include <cstring>

#include "model/ConnectParams.h"
#include "model/ConnectionData.h"
#include "model/ProxySettings.h"
#include "model/ServerVersionInfo.h"

using namespace qxa;

namespace {

TEST(ConnectParams, ConstructorValues) {
    CConnectParams p;
    EXPECT_EQ(p.sessionOptions, (std::array<uint8_t, 3>{1, 0, 0}));
    EXPECT_EQ(p.constantOne, 1u);
    EXPECT_EQ(p.serverIndex, 0u);
    EXPECT_EQ(p.login[0], 0);
    EXPECT_EQ(p.logPath[0], 0);
    EXPECT_EQ(p.versionInfo, nullptr);
    EXPECT_EQ(p.cryptoContext, nullptr);
}

// The login field holds 12 characters and the password field 20, each with a terminating zero, so
// the password array is 21 bytes long. The last argument says whether the eight key bytes count:
// with 0 they are ignored although a pointer is given, and synchro stays all zero.
TEST(ConnectParams, LoginAndPasswordAreCutToTheirFields) {
    CConnectParams p;
    const uint8_t sync[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    p.SetLogin("a-login-longer-than-twelve", "a-password-longer-than-twenty", sync, 0);
    EXPECT_STREQ(p.login.data(), "a-login-long");
    EXPECT_STREQ(p.password.data(), "a-password-longer-th");
    EXPECT_EQ(p.hasSynchro, 0u);
    EXPECT_EQ(p.synchro, (std::array<uint8_t, 8>{}));
    // A second call on the same object must replace the earlier texts. Index 1 is where the
    // terminator of "p" falls, and synchro[7] being 8 shows that the key was now copied to its
    // last byte.
    p.SetLogin("u", "p", sync, 1);
    EXPECT_STREQ(p.login.data(), "u");
    EXPECT_EQ(p.password[1], 0);  // no rest of the longer password
    EXPECT_EQ(p.synchro[7], 8);
}

TEST(ConnectParams, SelectedServer) {
    CConnectParams p;
    p.SetServers("main", 7000, "reserve", 7001, 300, 0, 0);
    EXPECT_STREQ(p.GetHost(), "main");
    EXPECT_EQ(p.GetPort(), 7000u);
    EXPECT_EQ(p.constantFour, 4u);
    // The last argument selects the server. 0 gave the main one above; 5 is stored as serverIndex
    // 1, and host and port then both come from the reserve pair.
    p.SetServers("main", 7000, "reserve", 7001, 300, 0, 5);
    EXPECT_EQ(p.serverIndex, 1u);
    EXPECT_STREQ(p.GetHost(), "reserve");
    EXPECT_EQ(p.GetPort(), 7001u);
}

TEST(ConnectParams, CopyKeepsEverythingAndSharesTheRecords) {
    CServerVersionInfo version;
    CConnectParams p;
    p.SetLogin("user", "secret", nullptr, 0);
    p.SetServers("h1", 1, "h2", 2, 300, 1, 0);
    p.SetLogPath("/tmp/x_ts.log");
    // The settings hold a plain pointer to the version record, and a copy points to the same
    // record, so the record has to outlive both.
    p.versionInfo = &version;
    CConnectParams copy(p);
    EXPECT_STREQ(copy.password.data(), "secret");
    EXPECT_STREQ(copy.logPath.data(), "/tmp/x_ts.log");
    EXPECT_EQ(copy.versionInfo, &version);
    // Texts are held by value, so wiping the copy leaves the source's password intact. The
    // comparison covers all 21 bytes, not just an empty first character.
    copy.WipePassword();
    EXPECT_EQ(copy.password, (std::array<char, 21>{}));
    EXPECT_STREQ(p.password.data(), "secret");
}

TEST(ConnectParams, LinkedTextFillsBothVersionTexts) {
    CServerVersionInfo version;
    CConnectParams p;
    // versionInfo is still null here, and the call has to return without writing through it. Once
    // a record is attached, one call fills both of its texts, and a null text empties them instead
    // of being read.
    p.SetLinkedText("ignored without a record");
    p.versionInfo = &version;
    p.SetLinkedText("1.2.3");
    EXPECT_STREQ(version.text1.data(), "1.2.3");
    EXPECT_STREQ(version.text2.data(), "1.2.3");
    p.SetLinkedText(nullptr);
    EXPECT_STREQ(version.text1.data(), "");
}

TEST(ProxySettings, PasswordIsWipedOnRequest) {
    CProxySettings proxy;
    proxy.password = "proxy-secret";
    proxy.login = "who";
    proxy.WipePassword();
    EXPECT_TRUE(proxy.password.empty());
    EXPECT_EQ(proxy.login, "who");
}

TEST(ConnectionData, Defaults) {
    CConnectionData r;
    EXPECT_EQ(r.packetSize, 65520u);
    EXPECT_EQ(r.recoverySwitch, 1u);
    EXPECT_EQ(r.headerKeyOption, 0);
    EXPECT_EQ(r.proxy.enabled, 0u);
    EXPECT_FALSE(r.abortEvent.IsSet());
    // A manual-reset event stays set until it is reset explicitly, so one abort can be seen by
    // several waits.
    EXPECT_EQ(r.abortEvent.Mode(), platform::EventMode::ManualReset);
    EXPECT_FALSE(r.recoveryEvent.IsSet());
}

}  // namespace

// The client object and its facade: the gates, the request failure, the close
// and its summary line, and connections through each kind of proxy to a
// logged-in session.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <regex>
#include <thread>

#include "support/RelayProxy.h"
#include "support/WaitFor.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/MainRequest.h"

using namespace qxa;
using namespace tstest;
using testserver::Fault;
using testserver::Misbehaviour;

namespace {

bool HasLine(const std::string& log, const std::string& text) {
    for (const std::string& t : Texts(log))
        if (t == text) return true;
    return false;
}

struct SummaryCase {
    const char* reason;
    const char* line;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << (c.reason ? c.reason : "no reason"); }

class CloseSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(CloseSummary, IsByteForByteTheLine) {
    Server s;
    Harness h;
    ASSERT_EQ(h.client->Connect("127.0.0.1", s.Port(), 0, h.LogPath().c_str()), 0);
    // Three packets of 100 bytes sent, two of 500 received.
    h.record.netStat.OnConnect("127.0.0.1", s.Port());
    for (int i = 0; i < 3; ++i) h.record.netStat.AddSent(100);
    for (int i = 0; i < 2; ++i) h.record.netStat.AddReceived(500);
    h.client->Close(0, GetParam().reason);
    // Never logged in: no logout was sent, the close line is written all the same.
    EXPECT_EQ(s.server.RequestsServed(), 0u);
    EXPECT_TRUE(HasLine(h.LogText(), GetParam().line)) << h.LogText();
    EXPECT_EQ(h.LogText().back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Client, CloseSummary,
    ::testing::Values(SummaryCase{nullptr, "Trade Stream Closed. S:300/3, R:1000/2, E:0, Rl:0"},
                      SummaryCase{
                          "Connect/Login failed",
                          "Trade Stream Closed. Reason: 'Connect/Login failed'. S:300/3, R:1000/2, E:0, Rl:0"}));

// The close writes what the connection's requests took before its summary,
// and starts the next connection's figures afresh.
TEST(Client, TheCloseWritesTheRequestStatisticsBeforeTheSummary) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    CRQStat& requests = h.record.requestStat;
    requests.Enable(true);
    requests.StartAt(1000);
    requests.StopAt(1250, kTransact, true);
    h.client->Close(0, nullptr);  // its logout is timed as well
    const std::vector<std::string> lines = Texts(h.LogText());
    const auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text); };
    const auto header = at("==  RQ statistics:  ==");
    ASSERT_NE(header, lines.end()) << h.LogText();
    const std::string code = std::to_string(unsigned{kTransact});
    EXPECT_NE(at("RQ:" + code + " Requests:1 Total:250 Avg:250ms."), lines.end());
    const auto summary = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.rfind("Trade Stream Closed.", 0) == 0; });
    ASSERT_NE(summary, lines.end());
    EXPECT_LT(header, summary);
    EXPECT_TRUE(requests.IsEmpty());
}

TEST(Client, ADestroyedClientWritesNothingAfterItsClose) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    h.client->Close(0, nullptr);
    const std::string closed = h.LogText();
    h.client.reset();
    EXPECT_EQ(h.LogText(), closed);
}

TEST(Client, RefreshNeedsTheSessionAndTheReferenceData) {
    Server s;
    Harness h;
    EXPECT_EQ(RefreshMainData(*h.client), 0);
    ASSERT_EQ(h.Login(s.Port()), 0);
    const uint32_t served = s.server.RequestsServed();
    EXPECT_EQ(RefreshMainData(*h.client), 0);
    EXPECT_EQ(s.server.RequestsServed(), served);
    h.client->SetStaticDataLoaded();
    EXPECT_TRUE(h.client->IsReferenceDataLoaded());
    EXPECT_EQ(RefreshMainData(*h.client), 0);
    {
        CWriteGuard g(h.client->GetLock());
        h.client->OnSnapshotAccepted();
    }
    EXPECT_EQ(h.client->GetConnectionStatus(), kStatusReady);
    // A new connection starts with every gate clear.
    ASSERT_EQ(h.client->Connect("127.0.0.1", s.Port(), 0, h.LogPath().c_str()), 0);
    EXPECT_EQ(h.client->GetConnectionStatus(), kStatusNoSession);
    EXPECT_FALSE(h.client->IsReferenceDataLoaded());
    CWriteGuard g(h.client->GetLock());
    EXPECT_EQ(h.client->RequestCounter(), 0u);
}

TEST(Client, RequestFailureClearsTheGatesSignalsAbortAndLogsOut) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    h.client->SetStaticDataLoaded();
    EXPECT_EQ(s.server.LiveSessions(), 1u);
    h.client->OnRequestFailure();
    EXPECT_FALSE(h.client->IsSessionEstablished());
    EXPECT_FALSE(h.client->IsReferenceDataLoaded());
    EXPECT_TRUE(h.record.abortEvent.IsSet());
    EXPECT_TRUE(WaitFor([&] { return s.server.LiveSessions() == 0u; }));
}

// A request failure on one thread while the poll accepts the snapshot and the
// load ends on others: whatever the order, no gate is open without the
// session, and once the failure is through the status never reads Ready.
TEST(Client, ARequestFailureRacingTheSnapshotAndTheLoadLeavesNoGateOpen) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    CTSClient& client = *h.client;
    std::atomic<int> started{0};
    std::atomic<bool> failed{false};
    auto accept = [&client] {
        CWriteGuard g(client.GetLock());
        client.OnSnapshotAccepted();
    };
    auto load = [&client] { client.SetStaticDataLoaded(); };
    auto opener = [&](const std::function<void()>& open) {
        ++started;
        for (int i = 0; i < 200 && !failed.load(); ++i) open();
        // The session is gone for good: a gate opened now opens on nothing.
        while (!failed.load()) std::this_thread::yield();
        open();
    };
    std::thread poll(opener, accept);
    std::thread loader(opener, load);
    EXPECT_TRUE(WaitFor([&] { return started.load() == 2; }));
    client.OnRequestFailure();
    failed = true;
    poll.join();
    loader.join();
    EXPECT_FALSE(client.IsSessionEstablished());
    EXPECT_FALSE(client.IsReferenceDataLoaded());
    EXPECT_FALSE(client.IsSnapshotAccepted());
    EXPECT_EQ(client.GetConnectionStatus(), kStatusNoSession);
}

TEST(Client, ProxyPasswordIsWipedAtClose) {
    Server s;
    Harness h;
    h.record.proxy.password = "proxy-secret";
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_EQ(h.record.proxy.password, "proxy-secret");  // kept for the reconnections
    h.client->Close(0, nullptr);
    EXPECT_TRUE(h.record.proxy.password.empty());
}

struct ProxyCase {
    looptest::RelayProxy::Kind kind;
    uint8_t type;
    bool withLogin;
    const char* reported;
};

void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.reported; }

class ThroughProxy : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ThroughProxy, ReachesALoggedInSessionAndRecoversThroughIt) {
    const ProxyCase& c = GetParam();
    Server s;
    looptest::RelayProxy proxy(c.kind, c.withLogin ? "pxuser" : "", c.withLogin ? "pxpass" : "");
    Harness h;
    h.record.proxy.enabled = 1;
    h.record.proxy.type = c.type;
    h.record.proxy.addr = "127.0.0.1";
    h.record.proxy.port = proxy.Port();
    h.record.proxy.auth = c.withLogin ? CProxySettings::kAuthLogin : 0;
    h.record.proxy.login = "pxuser";
    h.record.proxy.password = "pxpass";
    h.record.proxyReport = 1;
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_EQ(proxy.Tunnels(), 1);
    // A dropped connection comes back through the proxy as well.
    s.server.Script(Fault{Misbehaviour::DropAfterProcessing, kTransact});
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 4), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).payload, 4);
    EXPECT_EQ(proxy.Tunnels(), 2);
    EXPECT_EQ(proxy.Refused(), 0);
    h.client->Close(0, nullptr);
    EXPECT_TRUE(HasLine(h.LogText(), std::string(c.reported) + " 127.0.0.1:" + std::to_string(proxy.Port()) +
                                         (c.withLogin ? " Auth:2" : "")));
}

INSTANTIATE_TEST_SUITE_P(
    Client, ThroughProxy,
    ::testing::Values(ProxyCase{looptest::RelayProxy::Kind::Socks4, 4, false, "Use proxy SOCKS(4)"},
                      ProxyCase{looptest::RelayProxy::Kind::Socks5, 5, false, "Use proxy SOCKS(5)"},
                      ProxyCase{looptest::RelayProxy::Kind::Socks5, 5, true, "Use proxy SOCKS(5)"},
                      ProxyCase{looptest::RelayProxy::Kind::Http, 6, false, "Use proxy HTTP(6)"},
                      ProxyCase{looptest::RelayProxy::Kind::Http, 6, true, "Use proxy HTTP(6)"}));

TEST(Client, Socks4NeverCarriesCredentials) {
    Server s;
    looptest::RelayProxy proxy(looptest::RelayProxy::Kind::Socks4);
    Harness h;
    h.record.proxy = CProxySettings{};
    h.record.proxy.enabled = 1;
    h.record.proxy.type = CProxySettings::kSocks4;
    h.record.proxy.addr = "127.0.0.1";
    h.record.proxy.port = proxy.Port();
    h.record.proxy.auth = CProxySettings::kAuthLogin;
    h.record.proxy.login = "pxuser";
    h.record.proxy.password = "pxpass";
    h.record.proxyReport = 1;
    ASSERT_EQ(h.Login(s.Port()), 0);
    h.client->Close(0, nullptr);
    EXPECT_TRUE(HasLine(h.LogText(), "Use proxy SOCKS(4) 127.0.0.1:" + std::to_string(proxy.Port())));
}

TEST(Client, ProxyIsNotReportedWithoutTheSwitch) {
    Server s;
    looptest::RelayProxy proxy(looptest::RelayProxy::Kind::Socks5);
    Harness h;
    h.record.proxy.enabled = 1;
    h.record.proxy.type = CProxySettings::kSocks5;
    h.record.proxy.addr = "127.0.0.1";
    h.record.proxy.port = proxy.Port();
    ASSERT_EQ(h.Login(s.Port()), 0);
    h.client->Close(0, nullptr);
    EXPECT_EQ(h.LogText().find("Use proxy"), std::string::npos);
    EXPECT_EQ(proxy.Tunnels(), 1);
}

}  // namespace

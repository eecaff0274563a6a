// Connection directly and through small fake proxies on loopback: every
// result of the handshakes, and nothing of a proxy's reply left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/tcp.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>
#include <thread>
#include <pthread.h>
#include <csignal>

#include "support/Loopback.h"
#include "support/WaitFor.h"
#include "transport/NetConnect.h"

using namespace qxa;

namespace {

using looptest::Bytes;
using looptest::Peer;
using looptest::ReadSome;
using looptest::WriteAll;

// Sent by the fake proxies right behind a granting reply, so a handshake that reads too far loses
// some of them and one that reads too little leaves reply bytes in front.
const Bytes kTunnelBytes = {'P', 'K', 'T', '!'};

// A wait that ignores its time-out lasts until the kernel gives up (minutes) or, while
// signals come, for ever; a loaded machine may add seconds to one that keeps it.
constexpr auto kWellPastTheTimeOut = std::chrono::seconds(30);

// After the handshake the proxy relays the server's first bytes: the client
// must see exactly them, up to the proxy's close.
void ExpectCleanTunnel(int s) {
    // Asks for one byte more than the four expected, so that a stray byte shows up as a fifth
    // instead of staying unread.
    const Bytes got = ReadSome(s, kTunnelBytes.size() + 1, 30000);
    EXPECT_EQ(got, kTunnelBytes);
}

// Owns the socket and closes it at the end of the test. It is only handed on as a returned
// temporary; a copy would close the same descriptor twice.
struct Connected {
    int result;
    int socket;
    uint32_t lastError;
    ~Connected() {
        if (socket >= 0) ::close(socket);
    }
};

// Connects by way of a proxy on loopback; the types used here are 4 for SOCKS4, 5 for SOCKS5 and 6
// for HTTP CONNECT. The server at host and port need not exist, as the fake proxy answers for it.
Connected Through(uint8_t type, uint16_t proxyPort, const char* host = "127.0.0.1", uint16_t port = 4001,
                  uint8_t method = 0, const char* login = nullptr, const char* password = nullptr,
                  uint32_t timeoutMs = 4000) {
    CConnectTarget t(host, port);
    t.SetProxy(type, "127.0.0.1", proxyPort, method, login, password);
    // Starts as a value that is not the invalid one, so the check after a failure proves that
    // NetConnect itself reset the handle.
    transport::SocketHandle s = 12345;
    const int r = NetConnect(t, s, timeoutMs);
    if (r != 0) {
        EXPECT_EQ(s, transport::kInvalidSocket);
    }
    return {r, s, t.m_lastError};
}

TEST(NetConnect, DirectGivesABlockingNoDelaySocket) {
    Peer server([](int fd) { WriteAll(fd, kTunnelBytes); });
    CConnectTarget t("127.0.0.1", server.Port());
    transport::SocketHandle s;
    ASSERT_EQ(NetConnect(t, s, 2000), 0);
    int flag = 0;
    socklen_t len = sizeof flag;
    ::getsockopt(s, IPPROTO_TCP, TCP_NODELAY, &flag, &len);
    EXPECT_EQ(flag, 1);
    // The caller gets a socket whose reads and writes block, whatever mode the timed connect used.
    EXPECT_EQ(::fcntl(s, F_GETFL) & O_NONBLOCK, 0);
    ExpectCleanTunnel(s);
    ::close(s);
}

TEST(NetConnect, DirectFailures) {
    CConnectTarget bad("no-such-host.invalid", 1);
    transport::SocketHandle s;
    // Result 8 stands for a failure to resolve or reach the server itself; the same failures on
    // the way to a proxy give 30017, as the cases below show.
    EXPECT_EQ(NetConnect(bad, s, 1000), 8);
    EXPECT_NE(bad.m_lastError, 0u);

    // Binding a port and closing it again yields a port number on which nobody listens, so a
    // connect to it is refused at once.
    looptest::Listener closed;
    const uint16_t port = closed.Port();
    closed.Close();
    CConnectTarget refused("127.0.0.1", port);
    EXPECT_EQ(NetConnect(refused, s, 1000), 8);
    // m_lastError uses the Windows Sockets numbering on this platform too: a refused connection is
    // 10061, not the local errno value.
    EXPECT_EQ(refused.m_lastError, 10061u);
    EXPECT_EQ(s, transport::kInvalidSocket);

    CConnectTarget viaBadProxy("127.0.0.1", 1);
    viaBadProxy.SetProxy(5, "no-such-proxy.invalid", 1080, 0, nullptr, nullptr);
    EXPECT_EQ(NetConnect(viaBadProxy, s, 1000), 30017);
    CConnectTarget viaClosedProxy("127.0.0.1", 1);
    viaClosedProxy.SetProxy(4, "127.0.0.1", port, 0, nullptr, nullptr);
    EXPECT_EQ(NetConnect(viaClosedProxy, s, 1000), 30017);
    EXPECT_EQ(viaClosedProxy.m_lastError, 10061u);
}

// Does nothing, but has to be installed: the default action of SIGUSR1 would end the test process.
void NoteSignal(int) {}

// Interrupts the thread that made it with a signal every 20 ms, so that every
// wait in it sees EINTR (the handler is installed without SA_RESTART).
class SignalTicker {
public:
    // The handler is installed even when no signals are wanted, so the destructor can restore the
    // old one in both cases.
    explicit SignalTicker(bool on) {
        struct sigaction act {};
        act.sa_handler = NoteSignal;
        ::sigaction(SIGUSR1, &act, &m_old);
        if (!on) return;
        // Read here and not in the lambda, where pthread_self would name the ticker thread instead
        // of the thread to interrupt.
        const pthread_t target = ::pthread_self();
        m_thread = std::thread([this, target] {
            while (!m_done) {
                ::pthread_kill(target, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    // The ticker thread is joined before the old handler comes back; a signal sent after that
    // would meet the old action, which by default ends the process.
    ~SignalTicker() {
        m_done = true;
        if (m_thread.joinable()) m_thread.join();
        ::sigaction(SIGUSR1, &m_old, nullptr);
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
    struct sigaction m_old {};
};

// A listener whose queue is full: the kernel drops further connection
// attempts, so their SYNs go unanswered.
class FullListener {
public:
    FullListener() {
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because a filler that finds the queue full gets no answer either and
            // would hang the constructor.
            const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(m_listener.Port());
            ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
            // The fillers stay open as long as the object lives, since they are what occupies the
            // queue; nobody ever accepts them.
            m_fillers.push_back(f);
        }
    }
    ~FullListener() {
        for (int f : m_fillers) ::close(f);
    }
    // A copy would close the same filler descriptors a second time.
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    uint16_t Port() const { return m_listener.Port(); }

private:
    looptest::Listener m_listener{0};
    std::vector<int> m_fillers;
};

// A connect to a listener whose queue is full, optionally with signals
// interrupting the wait.
void ExpectConnectTimesOut(bool interrupted) {
    FullListener full;
    CConnectTarget t("127.0.0.1", full.Port());
    transport::SocketHandle s;
    const auto start = std::chrono::steady_clock::now();
    int r;
    {
        // Lives only around the connect, so the signals interrupt that call and none of the checks
        // after it.
        SignalTicker ticker(interrupted);
        // With a signal every 20 ms, about 15 fall into these 300 ms. A wait that started its full
        // time again after each EINTR would never reach its end.
        r = NetConnect(t, s, 300);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // Whether a full queue really drops the attempt is up to the kernel. If it connected all the
    // same, there is no time-out to test and the socket has to be closed here.
    if (r == 0) {
        ::close(s);
        GTEST_SKIP() << "this kernel accepted past the full queue";
    }
    EXPECT_EQ(r, 8);
    // A connect that timed out is reported as 10060, again in the Windows Sockets numbering.
    EXPECT_EQ(t.m_lastError, 10060u);
    EXPECT_LT(took, kWellPastTheTimeOut);
}

TEST(NetConnect, ConnectHonoursItsTimeOut) { ExpectConnectTimesOut(false); }

TEST(NetConnect, ConnectTimeOutHoldsWhenSignalsInterruptTheWait) { ExpectConnectTimesOut(true); }

// ------------------------------------------------------------------ stop

// Far beyond what any of these tests lets a wait last: a stop that a wait misses
// shows as a wait of minutes, not as a slow machine.
constexpr uint32_t kLongTimeOutMs = 120000;

// The count includes the descriptor that the directory iterator itself holds. That is the same in
// each call, so only differences between two counts mean something.
size_t OpenDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

struct StoppedConnect {
    int result;
    uint32_t lastError;
    std::chrono::steady_clock::duration took;
};

// Connects with the long time-out; another thread asks the stop once `held`
// says that the connect is waiting (it is given how often the stop was asked).
StoppedConnect ConnectStoppedOnceHeld(CConnectTarget& t, const std::function<bool(int)>& held) {
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    t.m_stop = [&] {
        // Counted before the flag is read, so held can see that a look at the stop is under way
        // even while the answer is still no.
        ++asked;
        return stop.load();
    };
    std::thread stopper([&] {
        // The outcome is ignored: if held does not come true within 60 s, the stop is set anyway,
        // and the test then fails on the time taken rather than waiting out the long time-out.
        WaitFor([&] { return held(asked.load()); }, std::chrono::milliseconds(60000));
        stop = true;
    });
    transport::SocketHandle s = 12345;
    const auto start = std::chrono::steady_clock::now();
    const int r = NetConnect(t, s, kLongTimeOutMs);
    const auto took = std::chrono::steady_clock::now() - start;
    // The stopper refers to stop and asked on this stack, so it has to end before the function
    // returns.
    stopper.join();
    if (r == 0) {
        ::close(s);
    } else {
        EXPECT_EQ(s, transport::kInvalidSocket);
    }
    return {r, t.m_lastError, took};
}

// A proxy that holds the client at one step of its handshake: it says what the
// script before the hold says, then nothing until the client closes.
struct HeldStep {
    // The label names the case in failure messages, before is the proxy's script up to the hold,
    // and result is what a stop during that hold must give.
    const char* what;
    uint8_t type;
    std::function<void(int)> before;
    int result;
};

void PrintTo(const HeldStep& c, std::ostream* os) { *os << c.what; }

class StopWhileTheProxyHolds : public ::testing::TestWithParam<HeldStep> {};

TEST_P(StopWhileTheProxyHolds, EndsTheConnectWithTheStepsFailureAndClosesIt) {
    const HeldStep& k = GetParam();
    std::atomic<bool> holding{false};
    std::atomic<bool> sawClose{false};
    // holding is set only after the script has run, so the stop cannot come before the proxy has
    // reached the step under test.
    Peer proxy([&](int fd) {
        k.before(fd);
        holding = true;
        // An empty read means that the client has closed. The limit of three times the client's
        // own time-out keeps the proxy from being the first to give up.
        while (!ReadSome(fd, 1, 3 * kLongTimeOutMs).empty()) {
        }
        sawClose = true;
    });
    CConnectTarget t("127.0.0.1", 4001);
    t.SetProxy(k.type, "127.0.0.1", proxy.Port(), 0, nullptr, nullptr);
    const StoppedConnect c = ConnectStoppedOnceHeld(t, [&](int) { return holding.load(); });
    EXPECT_EQ(c.result, k.result);
    EXPECT_EQ(c.lastError, static_cast<uint32_t>(platform::kSockErrInterrupted));
    EXPECT_LT(c.took, kWellPastTheTimeOut);
    // Polled, because the proxy's thread may notice the close only after NetConnect has returned.
    EXPECT_TRUE(WaitFor([&] { return sawClose.load(); }));  // the client closed its socket
}

INSTANTIATE_TEST_SUITE_P(NetConnect, StopWhileTheProxyHolds,
                         ::testing::Values(HeldStep{"SOCKS4 reply", 4, [](int fd) { ReadSome(fd, 9); }, 30019},
                                           HeldStep{"SOCKS5 method reply", 5, [](int fd) { ReadSome(fd, 3); }, 30019},
                                           HeldStep{"SOCKS5 connect reply", 5,
                                                    [](int fd) {
                                                        // The SOCKS5 steps by size: a greeting of 3 bytes
                                                        // offering one method, the choice of method 0, and a
                                                        // connect request of 10 bytes for an IPv4 address
                                                        // and port.
                                                        ReadSome(fd, 3);
                                                        WriteAll(fd, Bytes{5, 0});
                                                        ReadSome(fd, 10);
                                                    },
                                                    30019},
                                           HeldStep{"SOCKS5 bound address", 5,
                                                    [](int fd) {
                                                        ReadSome(fd, 3);
                                                        WriteAll(fd, Bytes{5, 0});
                                                        ReadSome(fd, 10);
                                                        // Version, success and the reserved byte only: the
                                                        // client has seen a granted request but still waits
                                                        // for the address type and the bound address.
                                                        WriteAll(fd, Bytes{5, 0, 0});
                                                    },
                                                    30019},
                                           HeldStep{"HTTP reply", 6, [](int fd) { looptest::ReadHeaders(fd); }, 30019},
                                           // A status line alone is taken at the time-out, never at a stop.
                                           HeldStep{"HTTP headers", 6,
                                                    [](int fd) {
                                                        looptest::ReadHeaders(fd);
                                                        WriteAll(
                                                            fd, std::string("HTTP/1.0 200 Connection established\r\n"));
                                                    },
                                                    30019}));

// The SYN goes unanswered: the connect wait itself is stopped. Its second look
// at the stop is inside the wait (the first is before the connect starts).
TEST(NetConnect, StopEndsAConnectTheServerLeavesUnanswered) {
    for (const bool viaProxy : {false, true}) {
        SCOPED_TRACE(viaProxy ? "proxy" : "direct");
        FullListener full;
        CConnectTarget t("127.0.0.1", full.Port());
        if (viaProxy) t.SetProxy(5, "127.0.0.1", full.Port(), 0, nullptr, nullptr);
        // Taken once the listener and its fillers are open, so the same count after the stop shows
        // that the abandoned socket was closed.
        const size_t open = OpenDescriptors();
        const StoppedConnect c = ConnectStoppedOnceHeld(t, [](int asked) { return asked >= 2; });
        if (c.result == 0) GTEST_SKIP() << "this kernel accepted past the full queue";
        // A stop gives the result of the step it ends: 30017 while connecting to the proxy, 8
        // while connecting to the server.
        EXPECT_EQ(c.result, viaProxy ? 30017 : 8);
        EXPECT_EQ(c.lastError, static_cast<uint32_t>(platform::kSockErrInterrupted));
        EXPECT_LT(c.took, kWellPastTheTimeOut);
        EXPECT_EQ(OpenDescriptors(), open);
    }
}

// A stop asked before the call: nothing is connected, whatever the peer.
TEST(NetConnect, StopAskedBeforehandConnectsNothing) {
    looptest::Listener listener;
    for (const bool viaProxy : {false, true}) {
        CConnectTarget t("127.0.0.1", listener.Port());
        if (viaProxy) t.SetProxy(4, "127.0.0.1", listener.Port(), 0, nullptr, nullptr);
        t.m_stop = [] { return true; };
        transport::SocketHandle s = 12345;
        EXPECT_EQ(NetConnect(t, s, kLongTimeOutMs), viaProxy ? 30017 : 8) << viaProxy;
        EXPECT_EQ(t.m_lastError, static_cast<uint32_t>(platform::kSockErrInterrupted)) << viaProxy;
        EXPECT_EQ(s, transport::kInvalidSocket) << viaProxy;
    }
    // A completed connection waiting to be accepted would make the listener readable; the zero
    // time-out only looks and does not wait.
    pollfd p{listener.Fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);  // nobody connected
}

// A stop that is never asked changes nothing: the connect goes through.
TEST(NetConnect, StopNeverAskedLeavesTheConnectAsItIs) {
    Peer proxy([](int fd) {
        ReadSome(fd, 9);
        WriteAll(fd, Bytes{0, 90, 0, 0, 0, 0, 0, 0});
        WriteAll(fd, kTunnelBytes);
    });
    CConnectTarget t("127.0.0.1", 4001);
    t.SetProxy(4, "127.0.0.1", proxy.Port(), 0, nullptr, nullptr);
    t.m_stop = [] { return false; };
    transport::SocketHandle s;
    ASSERT_EQ(NetConnect(t, s, 4000), 0);
    ExpectCleanTunnel(s);
    ::close(s);
}

// ------------------------------------------------------------------ SOCKS4

struct ReplyCase {
    Bytes reply;
    int result;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << "reply of " << c.reply.size() << " bytes -> " << c.result; }

class Socks4Reply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Socks4Reply, MapsToItsResult) {
    Bytes request;
    Peer proxy([&](int fd) {
        request = ReadSome(fd, 9);
        WriteAll(fd, GetParam().reply);
        if (GetParam().result == 0) WriteAll(fd, kTunnelBytes);
    });
    // The port is 0x1F41 so that its two bytes differ: the request must carry 0x1F before 0x41,
    // followed by the four address bytes and a zero that ends the empty user id.
    Connected c = Through(4, proxy.Port(), "127.0.0.1", 0x1F41);
    EXPECT_EQ(c.result, GetParam().result);
    EXPECT_EQ(request, (Bytes{4, 1, 0x1F, 0x41, 127, 0, 0, 1, 0}));
    if (c.result == 0) ExpectCleanTunnel(c.socket);
}

// Code 90 grants and 91 refuses with 30021, while 92 counts as 30017. A first byte other than 0
// gives 30020, and a reply that ends after three of its eight bytes gives 30019.
INSTANTIATE_TEST_SUITE_P(NetConnect, Socks4Reply,
                         ::testing::Values(ReplyCase{{0, 90, 0, 0, 0, 0, 0, 0}, 0},
                                           ReplyCase{{0, 91, 0, 0, 0, 0, 0, 0}, 30021},
                                           ReplyCase{{0, 92, 0, 0, 0, 0, 0, 0}, 30017},
                                           ReplyCase{{4, 90, 0, 0, 0, 0, 0, 0}, 30020}, ReplyCase{{0, 90, 0}, 30019}));

// A proxy that refuses and resets the connection at once: the refusal counts,
// not the reset behind it.
TEST(NetConnect, Socks4RefusalFollowedByAResetIsTheRefusal) {
    const ReplyCase cases[] = {{{0, 91, 0, 0, 0, 0, 0, 0}, 30021}, {{0, 92, 0, 0, 0, 0, 0, 0}, 30017}};
    for (const ReplyCase& k : cases) {
        Peer proxy([&](int fd) {
            ReadSome(fd, 9);
            // Has to be set before the script ends, because the close follows directly after it.
            looptest::ResetOnClose(fd);  // the close after the script resets
            WriteAll(fd, k.reply);
        });
        EXPECT_EQ(Through(4, proxy.Port()).result, k.result) << int{k.reply[1]};
    }
}

TEST(NetConnect, ShortReplyOfAClosingProxyHasItsOwnError) {
    Peer proxy([](int fd) {
        ReadSome(fd, 9);
        WriteAll(fd, Bytes{0, 90});
    });
    Connected c = Through(4, proxy.Port());
    EXPECT_EQ(c.result, 30019);
    // A silent proxy gives the same result 30019, so only m_lastError tells a closed connection
    // from a time-out with 10060.
    EXPECT_EQ(c.lastError, static_cast<uint32_t>(transport::kStreamPeerClosed));
}

TEST(NetConnect, SilentProxyTimesOut) {
    for (bool interrupted : {false, true}) {
        std::atomic<bool> done{false};
        Peer proxy([&](int fd) {
            // The proxy keeps the connection without answering and looks at done between short
            // reads, so it ends soon after the client has given up.
            ReadSome(fd, 9);
            while (!done) ReadSome(fd, 1, 50);
        });
        const auto start = std::chrono::steady_clock::now();
        // The lambda ties the ticker to the connect: the signals stop before the checks run, and
        // the result is handed out without a copy.
        Connected c = [&] {
            SignalTicker ticker(interrupted);  // the reply wait keeps its limit under signals
            return Through(4, proxy.Port(), "127.0.0.1", 1, 0, nullptr, nullptr, 400);
        }();
        done = true;
        EXPECT_EQ(c.result, 30019) << interrupted;
        EXPECT_EQ(c.lastError, 10060u) << interrupted;
        EXPECT_LT(std::chrono::steady_clock::now() - start, kWellPastTheTimeOut) << interrupted;
    }
}

// The proxy can be reached, but the server's name cannot be resolved, so the result is the
// server's 8 and not one of the proxy's codes.
TEST(NetConnect, Socks4UnresolvableServerGives8AfterTheProxyConnection) {
    std::atomic<bool> accepted{false};
    Peer proxy([&](int) { accepted = true; });
    Connected c = Through(4, proxy.Port(), "no-such-host.invalid");
    EXPECT_EQ(c.result, 8);
    EXPECT_NE(c.lastError, 0u);
}

// ------------------------------------------------------------------ SOCKS5

struct Socks5Case {
    uint8_t offered;
    Bytes methodReply;
    Bytes authReply;     // empty: no sub-negotiation expected
    Bytes connectReply;  // empty: no connect request expected
    int result;
};

void PrintTo(const Socks5Case& c, std::ostream* os) { *os << "method " << int{c.offered} << " -> " << c.result; }

class Socks5Exchange : public ::testing::TestWithParam<Socks5Case> {};

TEST_P(Socks5Exchange, MapsToItsResult) {
    const Socks5Case& k = GetParam();
    Bytes greeting, auth, request;
    Peer proxy([&](int fd) {
        greeting = ReadSome(fd, 3);
        WriteAll(fd, k.methodReply);
        if (!k.authReply.empty()) {
            // Version byte, two length bytes, the 4 bytes of the login and the 6 of the password.
            auth = ReadSome(fd, 3 + 4 + 6);
            WriteAll(fd, k.authReply);
        }
        if (!k.connectReply.empty()) {
            request = ReadSome(fd, 10);
            WriteAll(fd, k.connectReply);
            if (k.result == 0) WriteAll(fd, kTunnelBytes);
        }
        // Holds the connection for up to 200 ms after the script, so the close does not come on
        // the heels of the last reply; a client that gives up earlier ends the wait by closing.
        ReadSome(fd, 1, 200);
    });
    Connected c = Through(5, proxy.Port(), "127.0.0.1", 0x0102, k.offered, "user", "pässw");
    EXPECT_EQ(c.result, k.result);
    EXPECT_EQ(greeting, (Bytes{5, 1, k.offered}));
    if (!k.authReply.empty()) {
        // The password goes out as UTF-8 and its length counts bytes, not characters: the ä is C3
        // A4, so five characters are announced as 6.
        const Bytes expected = {1, 4, 'u', 's', 'e', 'r', 6, 'p', 0xC3, 0xA4, 's', 's', 'w'};
        EXPECT_EQ(auth, expected);
    }
    if (!k.connectReply.empty()) {
        // Address type 1 with four address bytes, then port 0x0102 with its high byte first.
        EXPECT_EQ(request, (Bytes{5, 1, 0, 1, 127, 0, 0, 1, 0x01, 0x02}));
    }
    if (c.result == 0) ExpectCleanTunnel(c.socket);
}

// The bound address decides the reply's length: 10 bytes for IPv4, 16 for this 9-character name
// with its length byte, and 22 for IPv6. Whatever the client failed to read would appear before
// the tunnel bytes.
const Bytes kOkV4 = {5, 0, 0, 1, 10, 0, 0, 1, 0x04, 0x38};
const Bytes kOkName = {5, 0, 0, 3, 9, 'p', 'r', 'o', 'x', 'y', '.', 'l', 'a', 'n', 0x04, 0x38};
const Bytes kOkV6 = {5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x04, 0x38};

// A complete ten-byte reply with an all-zero IPv4 address, so that only the code differs between
// the refusals.
Bytes Refusal(uint8_t code) { return {5, code, 0, 1, 0, 0, 0, 0, 0, 0}; }

// Refusal codes 1 to 8 map to 30023 plus the code, so 5 gives 30028; the unknown code 9 falls back
// to 30021. A wrong version in either reply gives 30020, a refused login 30023, and 0xFF for no
// acceptable method 30022.
INSTANTIATE_TEST_SUITE_P(
    NetConnect, Socks5Exchange,
    ::testing::Values(Socks5Case{0, {5, 0}, {}, kOkV4, 0},
                      Socks5Case{0, {5, 0}, {}, kOkName, 0},  // a longer bound address is read away
                      Socks5Case{0, {5, 0}, {}, kOkV6, 0},
                      Socks5Case{2, {5, 0}, {}, kOkV4, 0},  // method 0 although 2 was offered
                      Socks5Case{2, {5, 2}, {1, 0}, kOkV4, 0}, Socks5Case{2, {5, 2}, {1, 1}, {}, 30023},
                      Socks5Case{2, {5, 0xFF}, {}, {}, 30022}, Socks5Case{0, {4, 0}, {}, {}, 30020},
                      Socks5Case{0, {5, 0}, {}, {4, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 30020},
                      Socks5Case{0, {5, 0}, {}, Refusal(1), 30024}, Socks5Case{0, {5, 0}, {}, Refusal(2), 30025},
                      Socks5Case{0, {5, 0}, {}, Refusal(3), 30026}, Socks5Case{0, {5, 0}, {}, Refusal(4), 30027},
                      Socks5Case{0, {5, 0}, {}, Refusal(5), 30028}, Socks5Case{0, {5, 0}, {}, Refusal(6), 30029},
                      Socks5Case{0, {5, 0}, {}, Refusal(7), 30030}, Socks5Case{0, {5, 0}, {}, Refusal(8), 30031},
                      Socks5Case{0, {5, 0}, {}, Refusal(9), 30021},
                      Socks5Case{0, {5, 0}, {}, {5, 5}, 30028},  // a refusal cut short still counts
                      Socks5Case{0, {5, 0}, {}, {5, 0, 0, 1, 10}, 30019}));

TEST(NetConnect, Socks5ShortMethodReply) {
    Peer proxy([](int fd) {
        ReadSome(fd, 3);
        WriteAll(fd, Bytes{5});
    });
    Connected c = Through(5, proxy.Port());
    EXPECT_EQ(c.result, 30019);
}

TEST(NetConnect, Socks5LoginTooLongIsNotSent) {
    std::atomic<bool> sawAuth{false};
    Peer proxy([&](int fd) {
        ReadSome(fd, 3);
        WriteAll(fd, Bytes{5, 2});
        sawAuth = !ReadSome(fd, 1, 300).empty();
    });
    // One more than the single length byte of the login message can express, which is at most 255.
    const std::string longLogin(256, 'a');
    Connected c = Through(5, proxy.Port(), "127.0.0.1", 1, 2, longLogin.c_str(), "p");
    EXPECT_EQ(c.result, 30018);
    EXPECT_FALSE(sawAuth);
}

// ------------------------------------------------------------------ HTTP CONNECT

struct HttpCase {
    std::string reply;
    int result;
    uint8_t method = 0;
};

void PrintTo(const HttpCase& c, std::ostream* os) { *os << c.result; }

class HttpExchange : public ::testing::TestWithParam<HttpCase> {};

TEST_P(HttpExchange, MapsToItsResult) {
    const HttpCase& k = GetParam();
    std::string request;
    Peer proxy([&](int fd) {
        request = looptest::ReadHeaders(fd);
        WriteAll(fd, k.reply);
        if (k.result == 0) WriteAll(fd, kTunnelBytes);
        ReadSome(fd, 1, 200);
    });
    // The login holds the single byte E5, which is not valid UTF-8 by itself, so the expected
    // base64 shows that the bytes are not converted. The name localhost must arrive as its
    // resolved address.
    Connected c = Through(6, proxy.Port(), "localhost", 4443, k.method, "us\xE5r", "p:w");
    EXPECT_EQ(c.result, k.result);
    if (k.method == 0) {
        EXPECT_EQ(request, "CONNECT 127.0.0.1:4443 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    } else {
        // base64 of the login bytes, ':' and the password bytes, as they are.
        EXPECT_EQ(request,
                  "CONNECT 127.0.0.1:4443 HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                  "Proxy-Authorization: Basic dXPlcjpwOnc=\r\n\r\n");
    }
    if (c.result == 0) ExpectCleanTunnel(c.socket);
}

// Further header lines after a 200 are read away up to the blank line. A 407 gives 30022, another
// refusal such as 403 gives 30021, and a status line that is cut short or is not HTTP gives 30019.
INSTANTIATE_TEST_SUITE_P(
    NetConnect, HttpExchange,
    ::testing::Values(HttpCase{"HTTP/1.0 200 Connection established\r\n\r\n", 0},
                      HttpCase{"HTTP/1.1 200 OK\r\nProxy-Agent: fake/1.0\r\nVia: 1.1 fake\r\n\r\n", 0, 2},
                      HttpCase{"HTTP/1.0 407 Proxy Authentication Required\r\n\r\n", 30022},
                      HttpCase{"HTTP/1.0 403 Forbidden\r\n\r\n", 30021}, HttpCase{"HTTP/1.0 2", 30019},
                      HttpCase{"gibberish here and more\r\n\r\n", 30019}));

// Refused on the greeting, not at the time-out: the proxy holds the connection until
// the client closes it, and the client would wait a minute.
TEST(NetConnect, HttpProxyThatSpeaksFirstIsRefused) {
    Peer proxy([](int fd) {
        WriteAll(fd, std::string("220 ftp ready\r\n"));
        // Its 90 s outlast the client's 60 s, so the proxy's close cannot be what ends the
        // connect.
        while (!ReadSome(fd, 1, 90000).empty()) {
        }
    });
    const auto start = std::chrono::steady_clock::now();
    Connected c = Through(6, proxy.Port(), "127.0.0.1", 4001, 0, nullptr, nullptr, 60000);
    EXPECT_EQ(c.result, 30021);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWellPastTheTimeOut);
}

}  // namespace

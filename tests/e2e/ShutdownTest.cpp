// UnInitialize while other threads keep sending: it refuses the new commands, delivers
// what is queued and returns in a bounded time; nothing is delivered after it. A
// shutdown against a server that stalls gives the waits up instead of running into
// the library's time-outs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Session.h"
#include "Support.h"
#include "model/RequestCodes.h"
#include "support/WaitFor.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kCommand = "<command id=\"get_connector_version\"/>";
const std::string kAccepted = "<result success=\"true\"/>";
constexpr int kQueueCap = 500;
const std::string kNotInitialised =
    "<error>Библиотека не инициализована. Необходимо выполнить функцию Initialize()</error>";

std::atomic<int> g_delivered{0};
std::atomic<bool> g_returned{false};  // UnInitialize has returned
std::atomic<int> g_deliveredAfterReturn{0};

// A slow client: a millisecond for each message.
void SlowCallback(const char* message) {
    if (g_returned.load()) ++g_deliveredAfterReturn;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    FreeMemory(const_cast<char*>(message));
    ++g_delivered;
}

template <class Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(Shutdown, UnInitializeReturnsWhileTwoThreadsKeepSending) {
    g_delivered.store(0);
    g_returned.store(false);
    g_deliveredAfterReturn.store(0);
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    ASSERT_TRUE(SetCallback(&SlowCallback));

    // Each sender goes on until UnInitialize has returned and it has been refused a few
    // times since; the hard stop only ends a test whose UnInitialize does not return,
    // well past the bound below.
    const auto hardStop = Clock::now() + std::chrono::seconds(100);
    std::atomic<int> accepted{0};
    std::atomic<int> refusedAfterReturn{0};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t)
        senders.emplace_back([&] {
            int refusedSince = 0;
            while (refusedSince < 20 && Clock::now() < hardStop) {
                // At most kQueueCap waiting: the drain then lasts about as long however
                // far a loaded machine lets the senders run ahead of the callback.
                if (accepted.load() - g_delivered.load() >= kQueueCap) {
                    std::this_thread::yield();
                    continue;
                }
                const bool returnedBefore = g_returned.load();
                const std::string answer = Take(SendCommand(kCommand));
                if (answer == kAccepted) {
                    ++accepted;
                    if (returnedBefore) ++wrongAnswers;  // admitted after the shutdown
                } else if (answer == kNotInitialised) {
                    if (returnedBefore) {
                        ++refusedSince;
                        ++refusedAfterReturn;
                    }
                } else {
                    ++wrongAnswers;
                }
                // About one command each 200 us from each thread: far more than the
                // callback takes, so the queue is full when UnInitialize starts.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });

    ASSERT_TRUE(WaitUntil([] { return g_delivered.load() >= 50; }, std::chrono::seconds(30)));
    const int queuedAtStart = accepted.load() - g_delivered.load();
    const auto start = Clock::now();
    const std::string answer = Take(UnInitialize());
    const auto elapsed = Clock::now() - start;
    g_returned.store(true);
    const int deliveredAtReturn = g_delivered.load();
    for (std::thread& t : senders) t.join();

    EXPECT_EQ(answer, "<null>");
    // The messages queued at its start and the commands running then, at a millisecond
    // each (four times that, for a loaded machine's late wakes and the sanitizers), and
    // ten seconds; held back by the senders, it would last until their hard stop.
    const auto limit = std::chrono::milliseconds(4 * (queuedAtStart + 2) + 10000);
    EXPECT_LT(elapsed, limit) << "queued at start: " << queuedAtStart;
    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_GE(refusedAfterReturn.load(), 20);
    // Every accepted command's message was delivered, and all of them before the return.
    EXPECT_EQ(deliveredAtReturn, accepted.load());
    EXPECT_EQ(g_delivered.load(), deliveredAtReturn);
    EXPECT_EQ(g_deliveredAfterReturn.load(), 0);

    // The library starts again and delivers as before.
    g_returned.store(false);
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    EXPECT_EQ(Take(SendCommand(kCommand)), kAccepted);
    EXPECT_TRUE(WaitUntil([&] { return g_delivered.load() == deliveredAtReturn + 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    SetCallback(nullptr);
}

// Answers each message with a new command, so that one message always follows the
// last; after the hard stop it only counts, so that a shutdown that never ends fails.
std::atomic<int> g_chainAccepted{0};
std::atomic<int> g_chainRefused{0};
std::atomic<int> g_chainWrong{0};
Clock::time_point g_chainHardStop;

void Chain(const char* message) {
    FreeMemory(const_cast<char*>(message));
    if (Clock::now() > g_chainHardStop) return;
    const std::string answer = Take(SendCommand(kCommand));
    ++(answer == kAccepted ? g_chainAccepted : answer == kNotInitialised ? g_chainRefused : g_chainWrong);
}

TEST(Shutdown, ACallbackThatSendsOnEachMessageCannotKeepUnInitializeGoing) {
    g_chainAccepted.store(0);
    g_chainRefused.store(0);
    g_chainWrong.store(0);
    g_chainHardStop = Clock::now() + std::chrono::seconds(90);
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    ASSERT_TRUE(SetCallback(&Chain));
    ASSERT_EQ(Take(SendCommand(kCommand)), kAccepted);
    ASSERT_TRUE(WaitUntil([] { return g_chainAccepted.load() >= 100; }, std::chrono::seconds(30)));

    // Kept going by the chain, it would last until the chain's hard stop.
    const auto start = Clock::now();
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    // The callback's one command during the shutdown was refused, and that ended the chain.
    EXPECT_EQ(g_chainRefused.load(), 1);
    EXPECT_EQ(g_chainWrong.load(), 0);
    SetCallback(nullptr);
}

}  // namespace

// --- a shutdown against a server that stalls: it waits for none of the library's own
// time-outs (a login's 20 s, a session's 30 s, a recovery's window) ---

namespace {

using qxa::testserver::Fault;
using qxa::testserver::Misbehaviour;

// Far below the time-outs a shutdown used to wait out (18 to 30 s); the give-up itself
// takes about 3 s.
constexpr auto kShutdownBound = std::chrono::seconds(10);

// A listener on a port that counts the connections it accepts and closes each at once:
// the server gone, with the client's reconnections counted.
class Refuser {
public:
    explicit Refuser(uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        m_listening = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 16) == 0;
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                const int s = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (s < 0) continue;
                ++m_accepted;
                ::close(s);
            }
        });
    }
    ~Refuser() {
        m_stop.store(true);
        m_thread.join();
        ::close(m_fd);
    }
    bool Listening() const { return m_listening; }
    int Accepted() const { return m_accepted.load(); }

private:
    int m_fd = -1;
    bool m_listening = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

class StalledShutdown : public SessionTest {
protected:
    // Times UnInitialize (or the disconnect command when `viaDisconnect`).
    Clock::duration TimeShutdown(bool viaDisconnect, std::string* answer = nullptr) {
        const auto start = Clock::now();
        const std::string text = viaDisconnect ? Send("<command id=\"disconnect\"/>") : Take(UnInitialize());
        const auto elapsed = Clock::now() - start;
        if (answer) *answer = text;
        return elapsed;
    }
    static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
};

TEST_F(StalledShutdown, AHeldLoginIsGivenUpAtOnce) {
    // The disconnect first: the library stays initialised for the second round.
    for (const bool viaDisconnect : {true, false}) {
        SCOPED_TRACE(viaDisconnect ? "disconnect" : "UnInitialize");
        const size_t from = messages.Count();
        const uint32_t logins = server.ProcessedCount(qxa::RQ_LOGIN);
        server.Script(Fault{Misbehaviour::Stall, qxa::RQ_LOGIN, 1, 1, 0});
        ASSERT_EQ(Send(ConnectXml()), kSuccess);
        ASSERT_TRUE(::WaitFor([&] { return server.ProcessedCount(qxa::RQ_LOGIN) > logins; }));
        std::string answer;
        const auto elapsed = TimeShutdown(viaDisconnect, &answer);
        EXPECT_LT(elapsed, kShutdownBound) << Seconds(elapsed) << " s";
        EXPECT_EQ(answer, viaDisconnect ? kSuccess : "<null>");
        // The client hears the end as after any disconnect, not as a failed login.
        EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, from, std::chrono::seconds(5)), 0) << Dump();
        EXPECT_LT(messages.WaitFor({"connected=\"error\""}, from, std::chrono::milliseconds(0)), 0) << Dump();
        server.ReleaseStalled();
        server.ClearScript();
    }
}

TEST_F(StalledShutdown, AHeldPollIsGivenUp) {
    // The disconnect first: the library stays initialised for the second round.
    for (const bool viaDisconnect : {true, false}) {
        SCOPED_TRACE(viaDisconnect ? "disconnect" : "UnInitialize");
        ConnectReady();
        const uint32_t polls = server.ProcessedCount(qxa::RQ_MAIN);
        server.Script(Fault{Misbehaviour::Stall, qxa::RQ_MAIN, 1, 1, 0});
        ASSERT_TRUE(::WaitFor([&] { return server.ProcessedCount(qxa::RQ_MAIN) > polls; }));
        std::string answer;
        const auto elapsed = TimeShutdown(viaDisconnect, &answer);
        EXPECT_LT(elapsed, kShutdownBound) << Seconds(elapsed) << " s";
        EXPECT_EQ(answer, viaDisconnect ? kSuccess : "<null>");
        server.ReleaseStalled();
        server.ClearScript();
    }
}

TEST_F(StalledShutdown, ARecoveryInProgressIsGivenUp) {
    ConnectReady();
    // The poll loses its connection, and the relogin that would resume the session is held.
    const uint32_t relogins = server.ProcessedCount(qxa::RQ_RELOGIN);
    server.Script(Fault{Misbehaviour::Stall, qxa::RQ_RELOGIN, 1, 1, 0});
    server.Script(Fault{Misbehaviour::DropAfterProcessing, qxa::RQ_MAIN});
    ASSERT_TRUE(::WaitFor([&] { return server.ProcessedCount(qxa::RQ_RELOGIN) > relogins; })) << Dump();
    const auto elapsed = TimeShutdown(false);
    EXPECT_LT(elapsed, kShutdownBound) << Seconds(elapsed) << " s";
    server.ReleaseStalled();
}

TEST_F(StalledShutdown, WithTheServerGoneNoReconnectionStartsAfterTheShutdown) {
    ConnectReady("<session_timeout>30</session_timeout>");
    const uint16_t port = server.Port();
    server.Stop();
    Refuser gone(port);
    ASSERT_TRUE(gone.Listening());
    // The library is reconnecting: each attempt reaches the port and is turned away.
    ASSERT_TRUE(::WaitFor([&] { return gone.Accepted() >= 2; }, std::chrono::seconds(20))) << Dump();
    const int before = gone.Accepted();
    const auto elapsed = TimeShutdown(false);
    EXPECT_LT(elapsed, kShutdownBound) << Seconds(elapsed) << " s";
    // At most the attempt under way when the shutdown came.
    EXPECT_LE(gone.Accepted() - before, 1);
}

}  // namespace

// The callback thread: delivery order, heap copies, failures of the client's callback
// and of the loop, the drain at shutdown and the report of a reconnection.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>

#include "Support.h"
#include "dispatcher/SrvDsp.h"
#include "output/ServerStatusBuilder.h"
#include "tradeclient/session/ConnectionStatus.h"

using namespace qxa;

using namespace dsptest;

namespace {

Collector* g_collector = nullptr;

void Collect(const char* message) { g_collector->Add(message); }
void CollectEx(const char* message, void* user) { static_cast<Collector*>(user)->Add(message); }

// Holds the callback on one message until opened.
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool WaitEntered() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_entered; });
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

Gate* g_gate = nullptr;

// Waits at "<hold/>", records everything.
void CollectHeld(const char* message) {
    if (std::string(message) == "<hold/>") g_gate->Wait();
    g_collector->Add(message);
}

// Stand-ins of the trade client's connection status and the message output's server status.
class SettableStatus : public IConnectionStatus {
public:
    uint32_t GetConnectionStatus() const override { return value.load(); }
    std::atomic<uint32_t> value{3};
};

class StatusText : public IServerStatusBuilder {
public:
    std::string BuildServerStatus() override {
        if (calls++ < failures) throw std::runtime_error("status failed");
        return std::string("<server_status connected=\"") + (dsp->IsReady() ? "true" : "false") + "\"" +
               (dsp->SessionRecord().recoveryEvent.IsSet() || dsp->SessionRecord().IsRecoveryUntold()
                    ? " recover=\"true\""
                    : "") +
               "/>";
    }
    CSrvDsp* dsp = nullptr;
    std::atomic<int> calls{0};
    int failures = 0;  // the first calls that throw
};

class CallbackThread : public ::testing::Test {
protected:
    void SetUp() override {
        g_collector = &collector;
        g_gate = &gate;
        statusText.dsp = &dsp;
    }
    // A ready connection whose callback holds the message "<hold/>" until the gate opens.
    void StartReadyWithAHeldMessage() {
        dsp.SetServerStatusBuilder(&statusText);
        connection.value = 5;
        dsp.SetConnectionStatus(&connection);
        dsp.SetCallback(&CollectHeld);
        ASSERT_TRUE(dsp.StartCallbackThread());
        dsp.SendToClient("<hold/>");
        ASSERT_TRUE(gate.WaitEntered());
    }
    void TearDown() override {
        gate.Open();  // a test that failed early may hold the callback
        dsp.Shutdown();
        g_collector = nullptr;
        g_gate = nullptr;
    }
    OpenLogs logs;
    xclog::Logger logger;
    Collector collector;
    Gate gate;
    SettableStatus connection;
    StatusText statusText;
    // Last, so that it goes first: its thread uses the members above.
    CSrvDsp dsp{logger};
};

TEST_F(CallbackThread, DeliversInOrderAsSeparateCopiesAndLogsEach) {
    dsp.SetCallbackMode(0, nullptr);
    dsp.SetCallback(&Collect);
    ASSERT_TRUE(dsp.StartCallbackThread());
    EXPECT_TRUE(dsp.StartCallbackThread());  // already running: the same thread
    for (int i = 0; i < 10; ++i) dsp.PushCallbackMessage(ClientMessage("<m n=\"" + std::to_string(i) + "\"/>", i % 2));
    ASSERT_TRUE(collector.WaitForCount(10));
    const auto got = collector.Messages();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], "<m n=\"" + std::to_string(i) + "\"/>");
    const auto pointers = collector.Pointers();
    EXPECT_EQ(std::set<const char*>(pointers.begin(), pointers.end()).size(), 10u);
    ASSERT_TRUE(dsp.Shutdown());

    // Kind 1 to 7 at info_event, any other kind at info; both print as info.
    const std::regex line(".* \\[clbk\\] <info> \\[O\\] \\[[0-9]+u\\] <m n=\"([0-9])\"/>");
    int seen = 0;
    for (const std::string& l : logs.Xdf()) {
        std::smatch m;
        if (std::regex_match(l, m, line)) {
            EXPECT_EQ(m[1].str(), std::to_string(seen++));
        }
    }
    EXPECT_EQ(seen, 10);
}

TEST_F(CallbackThread, ManyProducersKeepTheirOrderNoneLostNoneTwice) {
    dsp.SetCallback(&Collect);
    ASSERT_TRUE(dsp.StartCallbackThread());
    constexpr int kProducers = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([this, p] {
            for (int i = 0; i < kEach; ++i) dsp.SendToClient(std::to_string(p) + ":" + std::to_string(i));
        });
    for (std::thread& t : producers) t.join();
    ASSERT_TRUE(collector.WaitForCount(kProducers * kEach));
    ASSERT_TRUE(dsp.Shutdown());
    const auto got = collector.Messages();
    ASSERT_EQ(got.size(), static_cast<size_t>(kProducers * kEach));
    int next[kProducers] = {};
    for (const std::string& m : got) {
        const int p = std::stoi(m.substr(0, m.find(':')));
        const int i = std::stoi(m.substr(m.find(':') + 1));
        ASSERT_EQ(i, next[p]) << m;
        ++next[p];
    }
}

TEST_F(CallbackThread, TwoArgumentCallbackGetsTheUserData) {
    Collector other;
    dsp.SetCallbackMode(1, &other);
    dsp.SetCallbackEx(&CollectEx);
    ASSERT_TRUE(dsp.StartCallbackThread());
    dsp.SendToClient("<x/>");
    ASSERT_TRUE(other.WaitForCount(1));
    ASSERT_TRUE(dsp.Shutdown());  // before the collector goes
    EXPECT_EQ(other.Messages()[0], "<x/>");
    EXPECT_TRUE(collector.Messages().empty());
}

TEST_F(CallbackThread, WithoutACallbackForTheModeMessagesAreLoggedAndReleased) {
    // A one-argument callback is set, but the mode is the two-argument one.
    dsp.SetCallback(&Collect);
    dsp.SetCallbackMode(1, nullptr);
    dsp.SetCallbackEx(nullptr);
    ASSERT_TRUE(dsp.StartCallbackThread());
    dsp.SendToClient("<dropped/>");
    ASSERT_TRUE(dsp.Shutdown());
    EXPECT_TRUE(collector.Messages().empty());
    EXPECT_TRUE(Contains(logs.Xdf(), "[O] "));
    EXPECT_TRUE(Contains(logs.Xdf(), "u] <dropped/>"));
}

void ThrowOnBad(const char* message) {
    const std::string text = message;
    g_collector->Add(message);
    if (text == "<std/>") throw std::runtime_error("client failed");
    if (text == "<other/>") throw 42;
}

TEST_F(CallbackThread, ACallbackThatThrowsDoesNotStopDelivery) {
    dsp.SetCallback(&ThrowOnBad);
    ASSERT_TRUE(dsp.StartCallbackThread());
    dsp.SendToClient("<std/>");
    dsp.SendToClient("<other/>");
    dsp.SendToClient("<after/>");
    ASSERT_TRUE(collector.WaitForCount(3));
    ASSERT_TRUE(dsp.Shutdown());
    EXPECT_EQ(collector.Messages(), (std::vector<std::string>{"<std/>", "<other/>", "<after/>"}));
    const auto dspLog = logs.Dsp();
    const std::regex stdLine(
        ".*\\[clbk\\] <error> Exception in client callback function: client failed\\. "
        "exFlag\\(0\\), pCF\\(0x[0-9a-f]+\\), pCFEX\\(0\\)");
    const std::regex otherLine(
        ".*\\[clbk\\] <error> Non standard exception in client callback function\\. "
        "exFlag\\(0\\), pCF\\(0x[0-9a-f]+\\), pCFEX\\(0\\)");
    int std = 0, other = 0;
    for (const std::string& l : dspLog) {
        std += std::regex_match(l, stdLine);
        other += std::regex_match(l, otherLine);
    }
    EXPECT_EQ(std, 1);
    EXPECT_EQ(other, 1);
}

TEST_F(CallbackThread, ShutdownDeliversEverythingQueuedThenTheThreadEnds) {
    dsp.SetCallback(&CollectHeld);
    ASSERT_TRUE(dsp.StartCallbackThread());
    dsp.SendToClient("<hold/>");
    ASSERT_TRUE(gate.WaitEntered());
    for (int i = 0; i < 50; ++i) dsp.SendToClient("<q/>");
    std::thread opener([&] {
        // Shutdown waits for the held callback; open it once shutdown is under way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Contains(logs.Dsp(), "Waiting for callback thread...") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        gate.Open();
    });
    ASSERT_TRUE(dsp.Shutdown());
    opener.join();
    EXPECT_EQ(collector.Messages().size(), 51u);
    EXPECT_FALSE(dsp.IsCallbackThreadRunning());
    const auto lines = logs.Dsp();
    EXPECT_TRUE(Contains(lines, "<info> Shutdown..."));
    EXPECT_TRUE(Contains(lines, "<info> Shutdown OK"));

    // Pushed while no thread runs: kept, and delivered by the next thread.
    dsp.SendToClient("<later/>");
    ASSERT_TRUE(dsp.StartCallbackThread());
    ASSERT_TRUE(collector.WaitForCount(52));
    EXPECT_EQ(collector.Messages().back(), "<later/>");
}

// Held at "<hold/>" like CollectHeld; a millisecond for each "<p/>", so that a producer
// that keeps pushing them stays ahead of the callback.
void CollectHeldSlowly(const char* message) {
    if (std::string(message) == "<p/>") std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CollectHeld(message);
}

TEST_F(CallbackThread, AProducerThatGoesOnPushingCannotHoldTheShutdownBack) {
    dsp.SetCallback(&CollectHeldSlowly);
    ASSERT_TRUE(dsp.StartCallbackThread());
    dsp.SendToClient("<hold/>");
    ASSERT_TRUE(gate.WaitEntered());
    for (int i = 0; i < 20; ++i) dsp.SendToClient("<q/>");
    std::atomic<bool> stopped{false};
    std::atomic<int> pushed{0};
    // Pushes until the shutdown is over; the hard stop only ends a shutdown that never
    // would, well past the bound below.
    std::thread producer([&] {
        const auto hardStop = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!stopped.load() && std::chrono::steady_clock::now() < hardStop) {
            dsp.SendToClient("<p/>");
            ++pushed;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    std::thread opener([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Contains(logs.Dsp(), "Waiting for callback thread...") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        gate.Open();
    });
    // Some of them queued before the stop, so that the drain lasts while more come.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pushed.load() < 20 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(dsp.Shutdown());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    stopped.store(true);
    producer.join();
    opener.join();

    // What was queued when the thread saw the stop: at most the pushes of the moment
    // before, at a millisecond each. Held back by the producer, it would last until the
    // producer's hard stop.
    EXPECT_LT(elapsed, std::chrono::seconds(45));
    const auto got = collector.Messages();
    ASSERT_GE(got.size(), 41u);
    EXPECT_EQ(got[0], "<hold/>");
    for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], i <= 20 ? "<q/>" : "<p/>") << i;
    // What was pushed during the drain is not left for the next start; only what the
    // producer pushed after the stop waits for it.
    const std::regex dropped(
        ".* <warning> Callback thread stopped: [0-9]+ message\\(s\\) pushed during the stop were "
        "not delivered");
    int warnings = 0;
    for (const std::string& l : logs.Dsp()) warnings += std::regex_match(l, dropped);
    EXPECT_EQ(warnings, 1);
}

CSrvDsp* g_dsp = nullptr;
std::atomic<int> g_shutdownAnswer{-1};

void ShutdownFromInside(const char* message) {
    g_shutdownAnswer.store(g_dsp->Shutdown() ? 1 : 0);
    g_collector->Add(message);
}

TEST_F(CallbackThread, ShutdownFromTheCallbackIsRefusedNotDeadlocked) {
    g_dsp = &dsp;
    dsp.SetCallback(&ShutdownFromInside);
    ASSERT_TRUE(dsp.StartCallbackThread());
    dsp.SendToClient("<x/>");
    ASSERT_TRUE(collector.WaitForCount(1));
    EXPECT_EQ(g_shutdownAnswer.load(), 0);
    EXPECT_TRUE(dsp.IsCallbackThreadRunning());
    dsp.SetCallback(&Collect);
    dsp.SendToClient("<y/>");
    ASSERT_TRUE(collector.WaitForCount(2));
    EXPECT_TRUE(dsp.Shutdown());
    g_dsp = nullptr;
}

TEST_F(CallbackThread, AReconnectionIsReportedAheadOfTheQueueOnceThenAFreshStatusFollows) {
    ASSERT_NO_FATAL_FAILURE(StartReadyWithAHeldMessage());
    // The connection is lost while messages wait.
    dsp.SessionRecord().recoveryEvent.Set();
    dsp.SendToClient("<a/>");
    dsp.SendToClient("<b/>");
    gate.Open();
    ASSERT_TRUE(collector.WaitForCount(4));
    // While the reconnection lasts, queued messages still flow and the status is not repeated.
    dsp.SendToClient("<c/>");
    ASSERT_TRUE(collector.WaitForCount(5));
    EXPECT_EQ(collector.Messages(),
              (std::vector<std::string>{"<hold/>", "<server_status connected=\"true\" recover=\"true\"/>", "<a/>",
                                        "<b/>", "<c/>"}));

    dsp.SessionRecord().recoveryEvent.Reset();
    ASSERT_TRUE(collector.WaitForCount(6));
    EXPECT_EQ(collector.Messages()[5], "<server_status connected=\"true\"/>");

    // Reported as a kind-1 message.
    xclog::RemoveAllSinks();
    EXPECT_TRUE(Contains(logs.Xdf(), "<info> [O] "));
}

// A reconnection that begins and ends while the callback is busy is told all the same.
TEST_F(CallbackThread, AReconnectionOverBeforeTheThreadLooksIsStillTold) {
    ASSERT_NO_FATAL_FAILURE(StartReadyWithAHeldMessage());
    ++dsp.SessionRecord().reconnections;
    dsp.SessionRecord().recoveryEvent.Set();
    dsp.SessionRecord().recoveryEvent.Reset();
    gate.Open();
    ASSERT_TRUE(collector.WaitForCount(3));
    EXPECT_EQ(collector.Messages(),
              (std::vector<std::string>{"<hold/>", "<server_status connected=\"true\" recover=\"true\"/>",
                                        "<server_status connected=\"true\"/>"}));
}

TEST_F(CallbackThread, NoFreshStatusWhenNotReadyAfterTheReconnection) {
    dsp.SetServerStatusBuilder(&statusText);
    dsp.SetCallback(&Collect);
    ASSERT_TRUE(dsp.StartCallbackThread());
    dsp.SessionRecord().recoveryEvent.Set();
    ASSERT_TRUE(collector.WaitForCount(1));
    dsp.SessionRecord().recoveryEvent.Reset();
    // The latch is reset after the pause; a marker pushed later arrives with nothing before it.
    dsp.SendToClient("<marker/>");
    ASSERT_TRUE(collector.WaitForCount(2));
    ASSERT_TRUE(dsp.Shutdown());
    EXPECT_EQ(collector.Messages(),
              (std::vector<std::string>{"<server_status connected=\"false\" recover=\"true\"/>", "<marker/>"}));
}

TEST_F(CallbackThread, AFailureInTheLoopIsLoggedAndDeliveryGoesOn) {
    statusText.failures = 1;
    dsp.SetServerStatusBuilder(&statusText);
    connection.value = 5;
    dsp.SetConnectionStatus(&connection);
    dsp.SetCallback(&Collect);
    ASSERT_TRUE(dsp.StartCallbackThread());
    dsp.SendToClient("<a/>");
    ASSERT_TRUE(collector.WaitForCount(1));
    // The report of this reconnection fails; the queue still flows.
    dsp.SessionRecord().recoveryEvent.Set();
    dsp.SendToClient("<b/>");
    ASSERT_TRUE(collector.WaitForCount(2));
    dsp.SessionRecord().recoveryEvent.Reset();
    ASSERT_TRUE(collector.WaitForCount(3));
    // The next reconnection is reported as usual.
    dsp.SessionRecord().recoveryEvent.Set();
    ASSERT_TRUE(collector.WaitForCount(4));
    dsp.SessionRecord().recoveryEvent.Reset();
    ASSERT_TRUE(dsp.Shutdown());
    const auto got = collector.Messages();
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
              (std::vector<std::string>{"<a/>", "<b/>", "<server_status connected=\"true\"/>",
                                        "<server_status connected=\"true\" recover=\"true\"/>"}));
    EXPECT_TRUE(Contains(logs.Dsp(), "[clbk] <fatal> exception in ICT: status failed"));
}

}  // namespace

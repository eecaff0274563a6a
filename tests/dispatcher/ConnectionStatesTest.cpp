// The connection states: every transition, the refusals per state, and whole
// connections on a thread of their own (a disconnect during the login, an escaped
// exception, a last thread that does not end).
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <atomic>
#include <algorithm>
#include <stdexcept>

#include "StateFakes.h"
#include "Support.h"
#include "dispatcher/ConnectionStateMachine.h"
#include "dispatcher/DispatcherTexts.h"
#include "platform/CriticalSection.h"
#include "support/WaitFor.h"

using namespace qxa;
using namespace dsptest;

namespace {

using S = ConnectionState;
using Calls = std::vector<std::string>;

std::string Send(std::string_view text) { return "send:" + std::string(text); }

struct Machine {
    explicit Machine(std::chrono::milliseconds leftover = ConnectionStateMachine::kLeftoverThreadWait)
        : machine(mutex, steps, host, leftover) {}
    platform::CriticalSection mutex;
    FakeSteps steps;
    ManualThreadHost host;
    ConnectionStateMachine machine;
    TiXmlElement element{"command"};

    bool Connect(std::string& result) { return machine.Connect(element, result); }
    bool Connect() {
        std::string result;
        return Connect(result);
    }
};

TEST(ConnectionStates, NamesByIdWithUndefinedOutsideOneToSeven) {
    const std::vector<std::pair<uint32_t, const char*>> names = {
        {0, "UNDEFINED"}, {1, "DISCONNECTED"}, {2, "CONNECTING"},    {3, "AUTHENTICATION"}, {4, "LOADING"},
        {5, "READY"},     {6, "CONNECTED"},    {7, "DISCONNECTING"}, {8, "UNDEFINED"},      {99, "UNDEFINED"},
    };
    for (const auto& [id, name] : names) EXPECT_STREQ(GetStateName(id), name) << id;
    EXPECT_STREQ(STATE_NAMES[8], "ERROR STATE");
}

// One row of the transition table: the script, a disconnect (or any action) before a
// step, the state after each step of the WorkUp thread, and what the steps were asked.
using Trigger = std::function<void(ConnectionStateMachine&, FakeSteps&)>;

struct TransitionRow {
    TransitionRow(std::string n, std::function<void(StepScript&, ConnectionStateMachine&)> s, std::vector<S> st,
                  Calls c, int before = -1, Trigger t = {})
        : name(std::move(n)),
          setup(std::move(s)),
          states(std::move(st)),
          calls(std::move(c)),
          triggerBefore(before),
          trigger(std::move(t)) {}
    std::string name;
    std::function<void(StepScript&, ConnectionStateMachine&)> setup;
    std::vector<S> states;
    Calls calls;
    int triggerBefore;  // the step before which `trigger` runs
    Trigger trigger;
};

void Disconnect(ConnectionStateMachine& m) {
    std::string result;
    EXPECT_TRUE(m.Disconnect(result)) << result;
}

void DisconnectTrigger(ConnectionStateMachine& m, FakeSteps&) { Disconnect(m); }
// As the authenticate command does once the server has accepted the PIN.
void PinAccepted(ConnectionStateMachine&, FakeSteps& steps) { steps.SetAuthComplete(true); }

std::vector<TransitionRow> TransitionRows() {
    const Calls login = {"Init", "Login(0)"};
    auto with = [](Calls head, const Calls& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Calls loaded = {"LoadStaticData", "SendMarkets", "SendBoards", "SendCandleKinds", "SendPendingPositions"};
    std::vector<TransitionRow> rows = {
        {"Connecting: the login fails", [](StepScript& s, auto&) { s.loginResult = 7; }, {S::Disconnected}, login},
        {"Connecting: Init fails", [](StepScript& s, auto&) { s.initOk = false; }, {S::Disconnected}, {"Init"}},
        {"Connecting: a disconnect gives the login up",
         [](StepScript& s, ConnectionStateMachine& m) {
             s.loginResult = kLoginGivenUp;
             s.onLogin = [&m] { Disconnect(m); };
         },
         {S::Disconnected},
         // The login told the client nothing: the end is told as after any disconnect.
         with(login, {"GiveUp", "ServerStatus"})},
        {"Connecting: a disconnect during a login that fails on its own",
         [](StepScript& s, ConnectionStateMachine& m) {
             s.loginResult = 7;
             s.onLogin = [&m] { Disconnect(m); };
         },
         {S::Disconnected},
         // The login's own failure message was the end: no server status after it.
         with(login, {"GiveUp"})},
        {"Connecting: a disconnect during a successful login",
         [](StepScript& s, ConnectionStateMachine& m) { s.onLogin = [&m] { Disconnect(m); }; },
         {S::Disconnecting, S::Disconnected},
         with(login, {"GiveUp", "Logout", "ServerStatus"})},
        {"Connecting: no PIN step", [](StepScript&, auto&) {}, {S::Loading}, login},
        {"Connecting: the PIN request fails",
         [](StepScript& s, auto&) {
             s.authComplete = false;
             s.loginExt = {{false, 0}};
         },
         {S::Disconnecting},
         with(login, {"LoginExt(3)", Send(dsptext::kAuthRequestFailed)})},
        {"Connecting: status 1 (SMS kind)",
         [](StepScript& s, auto&) {
             s.authComplete = false;
             s.smsAuth = true;
             s.loginExt = {{true, 1}};
         },
         {S::Loading},
         with(login, {"LoginExt(2)", Send(dsptext::kAuthOk)})},
        {"Connecting: status 6",
         [](StepScript& s, auto&) {
             s.authComplete = false;
             s.loginExt = {{true, 6}};
         },
         {S::Authentication},
         with(login, {"LoginExt(3)", Send(dsptext::kAuthPinSent)})},
        {"Authentication: the PIN accepted",
         [](StepScript& s, auto&) {
             s.authComplete = false;
             s.loginExt = {{true, 6}};
         },
         {S::Authentication, S::Loading},
         with(login, {"LoginExt(3)", Send(dsptext::kAuthPinSent)}),
         1,
         PinAccepted},
        {"Authentication: a disconnect",
         [](StepScript& s, auto&) {
             s.authComplete = false;
             s.loginExt = {{true, 6}};
         },
         {S::Authentication, S::Disconnecting, S::Disconnected},
         with(login, {"LoginExt(3)", Send(dsptext::kAuthPinSent), "Logout(force)", "Logout", "ServerStatus"}),
         1,
         DisconnectTrigger},
        {"Authentication: the poll fails",
         [](StepScript& s, auto&) {
             s.authComplete = false;
             s.loginExt = {{true, 6}, {false, 0}};
         },
         {S::Authentication, S::Disconnecting},
         with(login, {"LoginExt(3)", Send(dsptext::kAuthPinSent), "LoginExt(0)", Send(dsptext::kAuthRequestFailed)})},
        {"Authentication: no answer yet, then expired",
         [](StepScript& s, auto&) {
             s.authComplete = false;
             s.loginExt = {{true, 6}, {true, 0}, {true, 2}};
         },
         {S::Authentication, S::Authentication, S::Disconnecting},
         with(login, {"LoginExt(3)", Send(dsptext::kAuthPinSent), "LoginExt(0)", "LoginExt(0)",
                      Send(dsptext::kAuthPinExpired)})},
        {"Authentication: too many attempts",
         [](StepScript& s, auto&) {
             s.authComplete = false;
             s.loginExt = {{true, 6}, {true, 5}};
         },
         {S::Authentication, S::Disconnecting},
         with(login, {"LoginExt(3)", Send(dsptext::kAuthPinSent), "LoginExt(0)", Send(dsptext::kAuthPinExceeded)})},
        {"Loading: done", [](StepScript&, auto&) {}, {S::Loading, S::Ready}, with(login, loaded)},
        {"Loading: the load fails",
         [](StepScript& s, auto&) { s.loadOk = false; },
         {S::Loading, S::Disconnecting},
         with(login, {"LoadStaticData"})},
        {"Loading: a disconnect before the load",
         [](StepScript&, auto&) {},
         {S::Loading, S::Disconnecting},
         with(login, {"GiveUp"}),
         1,
         DisconnectTrigger},
        {"Loading: a disconnect during the load",
         [](StepScript& s, ConnectionStateMachine& m) { s.onLoad = [&m] { Disconnect(m); }; },
         {S::Loading, S::Disconnecting},
         with(login, {"LoadStaticData", "GiveUp"})},
        {"Loading: the load throws",
         [](StepScript& s, auto&) { s.onLoad = [] { throw std::runtime_error("bad load"); }; },
         {S::Loading, S::Disconnecting},
         with(login, {"LoadStaticData", "DumpStreamTrace"})},
        {"Loading: the load throws something else",
         [](StepScript& s, auto&) { s.onLoad = [] { throw 42; }; },
         {S::Loading, S::Disconnecting},
         with(login, {"LoadStaticData", "DumpStreamTrace"})},
        {"Ready: the loop ends by a failure, Disconnecting always ends Disconnected",
         [](StepScript& s, auto&) { s.readyLoop = [](platform::Event&) {}; },
         {S::Loading, S::Ready, S::Disconnecting, S::Disconnected},
         with(with(login, loaded), {"ReadyLoop", "Logout", "ServerStatus"})},
        {"Ready: a disconnect sets the shutdown event",
         [](StepScript&, auto&) {},
         {S::Loading, S::Ready, S::Disconnecting},
         with(with(login, loaded), {"GiveUp", "ReadyLoop"}),
         2,
         DisconnectTrigger},
        {"Loading and Disconnecting with push periods: the task runner",
         [](StepScript& s, auto&) {
             s.pushes = true;
             s.readyLoop = [](platform::Event&) {};
         },
         {S::Loading, S::Ready, S::Disconnecting, S::Disconnected},
         with(with(with(login, {"StartTaskRunner"}), loaded),
              {"ReadyLoop", "StopTaskRunner", "Logout", "ServerStatus"})},
    };
    for (int32_t status : {3, 4}) {
        rows.push_back({"Connecting: unknown status " + std::to_string(status),
                        [status](StepScript& s, auto&) {
                            s.authComplete = false;
                            s.loginExt = {{true, status}};
                        },
                        {S::Disconnecting},
                        with(login, {"LoginExt(3)", Send(dsptext::AuthUnknownResponse(status))})});
    }
    for (int32_t status : {1, 3, 4, 6}) {
        rows.push_back({"Authentication: unknown status " + std::to_string(status),
                        [status](StepScript& s, auto&) {
                            s.authComplete = false;
                            s.loginExt = {{true, 6}, {true, status}};
                        },
                        {S::Authentication, S::Disconnecting},
                        with(login, {"LoginExt(3)", Send(dsptext::kAuthPinSent), "LoginExt(0)",
                                     Send(dsptext::AuthUnknownResponse(status))})});
    }
    return rows;
}

TEST(ConnectionStates, EveryTransitionRow) {
    for (const TransitionRow& row : TransitionRows()) {
        SCOPED_TRACE(row.name);
        Machine m;
        row.setup(m.steps.script, m.machine);
        ASSERT_TRUE(m.Connect());
        EXPECT_EQ(m.machine.State(), S::Connecting);
        EXPECT_EQ(m.steps.Calls(), (Calls{"PrepareConnection", "ResetForConnect"}));
        m.steps.ClearCalls();
        for (size_t i = 0; i < row.states.size(); ++i) {
            if (row.trigger && row.triggerBefore == static_cast<int>(i)) row.trigger(m.machine, m.steps);
            m.machine.Process();
            EXPECT_EQ(m.machine.State(), row.states[i]) << "after step " << i;
        }
        EXPECT_EQ(m.steps.Calls(), row.calls);
    }
}

TEST(ConnectionStates, ConnectFromDisconnected) {
    {
        SCOPED_TRACE("the parameters are accepted and the thread starts");
        Machine m;
        std::string result;
        EXPECT_TRUE(m.Connect(result));
        EXPECT_EQ(m.machine.State(), S::Connecting);
        EXPECT_TRUE(m.machine.IsConnected());
        EXPECT_EQ(m.host.starts, 1);
        EXPECT_EQ(m.steps.Calls(), (Calls{"PrepareConnection", "ResetForConnect"}));  // nothing sent
    }
    {
        SCOPED_TRACE("the parameters are refused: no thread, the preparation's text");
        Machine m;
        m.steps.script.prepareOk = false;
        m.steps.script.prepareText = "Incorrect packet_size format";
        std::string result;
        EXPECT_FALSE(m.Connect(result));
        EXPECT_EQ(result, "Incorrect packet_size format");
        EXPECT_EQ(m.machine.State(), S::Disconnected);
        EXPECT_FALSE(m.machine.IsConnected());
        EXPECT_EQ(m.host.starts, 0);
        // A refused connect forgets nothing of what waits for the client.
        EXPECT_EQ(m.steps.Calls(), (Calls{"PrepareConnection"}));
    }
    {
        SCOPED_TRACE("the thread cannot start: the connect fails, the state is back to Disconnected");
        Machine m;
        m.host.startOk = false;
        std::string result;
        EXPECT_FALSE(m.Connect(result));
        EXPECT_EQ(result, dsptext::kThreadStartFailed);
        EXPECT_EQ(m.machine.State(), S::Disconnected);
        EXPECT_EQ(m.steps.Calls(), (Calls{"PrepareConnection", "ResetForConnect",
                                          "status:" + std::string(dsptext::kFailedToStartThreads), "ConnectionOver"}));
    }
}

// Drives a machine into a state through its steps.
void Reach(Machine& m, S target) {
    StepScript& s = m.steps.script;
    s.readyLoop = [](platform::Event&) {};
    if (target == S::Authentication) {
        s.authComplete = false;
        s.loginExt = {{true, 6}};
    }
    if (target == S::Disconnecting) {
        s.authComplete = false;
        s.loginExt = {{false, 0}};
    }
    if (target == S::Disconnected) return;
    ASSERT_TRUE(m.Connect());
    for (int i = 0; i < 3 && m.machine.State() != target; ++i) m.machine.Process();
    ASSERT_EQ(m.machine.State(), target);
}

TEST(ConnectionStates, RefusalsPerState) {
    struct Row {
        S state;
        std::string_view connectRefusal;     // empty: the connect goes on
        std::string_view disconnectRefusal;  // empty: the disconnect is taken
    };
    const std::vector<Row> rows = {
        {S::Disconnected, {}, dsptext::kNotConnected},
        {S::Connecting, dsptext::kAlreadyConnecting, {}},
        {S::Authentication, dsptext::kAlreadyConnecting, {}},
        {S::Loading, dsptext::kAlreadyConnected, {}},
        {S::Ready, dsptext::kAlreadyConnected, {}},
        {S::Disconnecting, dsptext::kDisconnectInProgress, dsptext::kAlreadyDisconnecting},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(GetStateName(static_cast<uint32_t>(row.state)));
        if (!row.connectRefusal.empty()) {
            Machine m;
            Reach(m, row.state);
            std::string result;
            EXPECT_FALSE(m.Connect(result));
            EXPECT_EQ(result, row.connectRefusal);
            EXPECT_EQ(m.machine.State(), row.state);
        }
        Machine m;
        Reach(m, row.state);
        m.steps.ClearCalls();
        std::string result;
        const bool taken = m.machine.Disconnect(result);
        EXPECT_EQ(taken, row.disconnectRefusal.empty());
        EXPECT_EQ(result, row.disconnectRefusal);
        EXPECT_EQ(m.machine.State(), row.state);  // a disconnect changes no state itself
        switch (row.state) {
            case S::Connecting:
            case S::Loading:
                EXPECT_TRUE(m.machine.IsDisconnectRequested());
                EXPECT_EQ(m.steps.Calls(), (Calls{"GiveUp"}));  // the login's or the load's waits end
                break;
            case S::Authentication:
                EXPECT_TRUE(m.machine.IsDisconnectRequested());
                EXPECT_EQ(m.steps.Calls(), (Calls{"Logout(force)"}));  // the session is closed at once
                break;
            case S::Ready:
                EXPECT_TRUE(m.machine.ShutdownEvent().IsSet());
                EXPECT_EQ(m.steps.Calls(), (Calls{"GiveUp"}));  // a poll in progress ends too
                break;
            default: EXPECT_TRUE(m.steps.Calls().empty());
        }
    }
}

TEST(ConnectionStates, EachConnectStartsWithoutTheLastShutdown) {
    Machine m;
    Reach(m, S::Ready);
    Disconnect(m.machine);
    ASSERT_TRUE(m.machine.ShutdownEvent().IsSet());
    while (m.machine.State() != S::Disconnected) m.machine.Process();
    ASSERT_TRUE(m.Connect());
    EXPECT_FALSE(m.machine.ShutdownEvent().IsSet());
}

TEST(ConnectionStates, EveryChangeOfStateIsLogged) {
    OpenLogs logs;
    {
        Machine m;
        ASSERT_TRUE(m.Connect());
        m.machine.Process();
    }
    xclog::RemoveAllSinks();
    const auto lines = logs.Dsp();
    EXPECT_TRUE(Contains(lines, "State <DISCONNECTED> changed to <CONNECTING>"));
    EXPECT_TRUE(Contains(lines, "State <CONNECTING> changed to <LOADING>"));
}

// --- whole connections on their own thread ---

struct ThreadedMachine {
    explicit ThreadedMachine(std::chrono::milliseconds leftover = ConnectionStateMachine::kLeftoverThreadWait)
        : machine(mutex, steps, host, leftover) {}
    ~ThreadedMachine() {
        std::string ignored;
        machine.Disconnect(ignored);
        host.Join(std::chrono::milliseconds(-1));
    }
    bool Connect(std::string& result) {
        TiXmlElement element("command");
        platform::CriticalSectionLock lock(mutex);  // as the connect command holds it
        return machine.Connect(element, result);
    }
    bool Reaches(S state) {
        return WaitFor([&] { return machine.State() == state; }, std::chrono::milliseconds(10000));
    }
    platform::CriticalSection mutex;
    FakeSteps steps;
    RealThreadHost host;
    ConnectionStateMachine machine;
};

TEST(ConnectionStatesThreaded, ConnectThenDisconnectEndsTheThread) {
    ThreadedMachine t;
    std::string result;
    ASSERT_TRUE(t.Connect(result));
    ASSERT_TRUE(t.Reaches(S::Ready));
    ASSERT_TRUE(t.machine.Disconnect(result));
    ASSERT_TRUE(t.machine.WaitWorkUpEnd(std::chrono::milliseconds(10000)));
    EXPECT_EQ(t.machine.State(), S::Disconnected);
    const Calls calls = t.steps.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(Calls(calls.end() - 3, calls.end()), (Calls{"Logout", "ServerStatus", "ConnectionOver"}));
    // A second connection runs as the first did.
    ASSERT_TRUE(t.Connect(result));
    ASSERT_TRUE(t.Reaches(S::Ready));
}

TEST(ConnectionStatesThreaded, ADisconnectDuringTheLoginLetsItFinish) {
    for (int32_t loginResult : {0, 7}) {
        SCOPED_TRACE(loginResult);
        ThreadedMachine t;
        Gate inLogin, release;
        t.steps.script.loginResult = loginResult;
        t.steps.script.onLogin = [&] {
            inLogin.Open();
            release.Wait();
        };
        std::string result;
        ASSERT_TRUE(t.Connect(result));
        ASSERT_TRUE(inLogin.Wait());
        EXPECT_TRUE(t.machine.Disconnect(result));
        EXPECT_EQ(t.machine.State(), S::Connecting);
        release.Open();
        ASSERT_TRUE(t.machine.WaitWorkUpEnd(std::chrono::milliseconds(10000)));
        EXPECT_EQ(t.machine.State(), S::Disconnected);
        const Calls calls = t.steps.Calls();
        const bool loggedOut = std::find(calls.begin(), calls.end(), "Logout") != calls.end();
        // A successful login goes through Disconnecting; a failed one straight to Disconnected.
        EXPECT_EQ(loggedOut, loginResult == 0);
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "LoadStaticData"), calls.end());
    }
}

TEST(ConnectionStatesThreaded, AnEscapedExceptionEndsTheConnectionAndAConnectWorksAgain) {
    struct Row {
        const char* name;
        std::function<void()> thrower;
        const char* what;
    };
    const std::vector<Row> rows = {
        {"a standard exception", [] { throw std::runtime_error("boom"); }, "Failure:boom"},
        {"an exception of another type", [] { throw 5; }, "Failure:unknown exception"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ThreadedMachine t;
        std::atomic<bool> fail{true};
        t.steps.script.readyLoop = [&](platform::Event& shutdown) {
            if (fail.exchange(false)) row.thrower();
            shutdown.Wait(10000);
        };
        std::string result;
        ASSERT_TRUE(t.Connect(result));
        ASSERT_TRUE(t.machine.WaitWorkUpEnd(std::chrono::milliseconds(10000)));
        EXPECT_EQ(t.machine.State(), S::Disconnected);
        const Calls calls = t.steps.Calls();
        const Calls tail(calls.end() - 5, calls.end());
        EXPECT_EQ(tail, (Calls{"ReadyLoop", row.what, "Logout", "ServerStatus", "ConnectionOver"}));
        ASSERT_TRUE(t.Connect(result)) << result;
        EXPECT_TRUE(t.Reaches(S::Ready));
    }
}

TEST(ConnectionStatesThreaded, AFailureInsideDisconnectingStillEndsDisconnectedWithTheServerStatus) {
    struct Row {
        const char* name;
        StepScript script;
        Calls tail;  // the last calls of the connection
    };
    const auto throwing = [](auto thrown) { return [thrown] { throw thrown; }; };
    StepScript logoutFails;
    logoutFails.onLogout = throwing(std::runtime_error("logout failed"));
    StepScript logoutFailsOtherwise;
    logoutFailsOtherwise.onLogout = throwing(5);
    StepScript stopFails;
    stopFails.pushes = true;
    stopFails.onStopTaskRunner = throwing(std::runtime_error("runner stuck"));
    const std::vector<Row> rows = {
        {"the logout throws", logoutFails, {"Logout", "Failure:logout failed", "ServerStatus", "ConnectionOver"}},
        {"the logout throws another type",
         logoutFailsOtherwise,
         {"Logout", "Failure:unknown exception", "ServerStatus", "ConnectionOver"}},
        {"the task runner's stop throws: the logout still runs",
         stopFails,
         {"StopTaskRunner", "Failure:runner stuck", "Logout", "ServerStatus", "ConnectionOver"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ThreadedMachine t;
        t.steps.script = row.script;
        t.steps.script.readyLoop = [](platform::Event&) {};
        std::string result;
        ASSERT_TRUE(t.Connect(result));
        ASSERT_TRUE(t.machine.WaitWorkUpEnd(std::chrono::milliseconds(10000)));
        EXPECT_EQ(t.machine.State(), S::Disconnected);
        const Calls calls = t.steps.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Logout"), 1);  // not run a second time
        // The client still learns that the connection is down.
        ASSERT_GE(calls.size(), row.tail.size());
        EXPECT_EQ(Calls(calls.end() - static_cast<std::ptrdiff_t>(row.tail.size()), calls.end()), row.tail);
    }
}

TEST(ConnectionStatesThreaded, AnAcceptedPinEndsThePollAndLoads) {
    ThreadedMachine t;
    t.steps.script.authComplete = false;
    t.steps.script.loginExt = {{true, 6}};  // then no answer, again and again
    std::string result;
    ASSERT_TRUE(t.Connect(result));
    ASSERT_TRUE(t.Reaches(S::Authentication));
    {
        // As the authenticate command does: under the mutex, between two polls.
        platform::CriticalSectionLock lock(t.mutex);
        t.steps.SetAuthComplete(true);
        t.machine.Wake();
    }
    EXPECT_TRUE(t.Reaches(S::Ready));
}

// A thread that never ends: a connect is refused rather than start a second thread.
class StuckThreadHost : public IWorkUpThreadHost {
public:
    bool Start(std::function<void()>) override { return false; }
    bool HasThread() const override { return true; }
    bool Join(std::chrono::milliseconds limit) override {
        lastLimit = limit;
        return false;
    }
    uint64_t RunId() const override { return 1; }
    bool JoinRun(uint64_t, std::chrono::milliseconds limit) override { return Join(limit); }
    std::chrono::milliseconds lastLimit{0};
};

TEST(ConnectionStatesThreaded, ALastThreadThatDoesNotEndRefusesTheConnect) {
    platform::CriticalSection mutex;
    FakeSteps steps;
    StuckThreadHost host;
    ConnectionStateMachine machine(mutex, steps, host);
    TiXmlElement element("command");
    std::string result;
    EXPECT_FALSE(machine.Connect(element, result));
    EXPECT_EQ(result, dsptext::kPreviousConnectionBusy);
    EXPECT_EQ(host.lastLimit, ConnectionStateMachine::kLeftoverThreadWait);
    EXPECT_EQ(machine.State(), S::Disconnected);
    EXPECT_TRUE(steps.Calls().empty());  // nothing prepared
}

TEST(ConnectionStatesThreaded, ALastThreadThatEndsInTimeIsJoinedFirst) {
    ThreadedMachine t(std::chrono::milliseconds(10000));
    Gate release;
    t.steps.script.loginResult = 7;
    t.steps.script.onLogin = [&] { release.Wait(); };
    std::string result;
    ASSERT_TRUE(t.Connect(result));
    // The thread is still in its login; a connect now is refused by the state.
    EXPECT_FALSE(t.Connect(result));
    EXPECT_EQ(result, dsptext::kAlreadyConnecting);
    release.Open();
    ASSERT_TRUE(t.Reaches(S::Disconnected));
    t.steps.script.loginResult = 0;
    t.steps.script.onLogin = nullptr;
    ASSERT_TRUE(t.Connect(result)) << result;  // joins the old thread, starts a new one
    EXPECT_TRUE(t.Reaches(S::Ready));
}

}  // namespace

#include "dispatcher/ConnectionStateMachine.h"

#include <exception>

#include "common/Log.h"
#include "dispatcher/DispatcherTexts.h"

namespace qxa {

const char* const STATE_NAMES[9] = {"UNDEFINED", "DISCONNECTED", "CONNECTING",    "AUTHENTICATION", "LOADING",
                                    "READY",     "CONNECTED",    "DISCONNECTING", "ERROR STATE"};

const char* GetStateName(uint32_t id) { return id >= 1 && id <= 7 ? STATE_NAMES[id] : STATE_NAMES[0]; }

namespace {

using xclog::LogQuietly;

uint32_t Id(ConnectionState state) { return static_cast<uint32_t>(state); }

}  // namespace

ConnectionStateMachine::ConnectionStateMachine(platform::CriticalSection& stateMutex, IConnectionSteps& steps,
                                               IWorkUpThreadHost& thread, std::chrono::milliseconds leftoverThreadWait)
    : m_stateMutex(stateMutex), m_steps(steps), m_thread(thread), m_leftoverThreadWait(leftoverThreadWait) {}

void ConnectionStateMachine::SetState(ConnectionState next) {
    platform::CriticalSectionLock lock(m_stateMutex);
    std::string line = "State <";
    line.append(GetStateName(Id(m_state.load()))).append("> changed to <").append(GetStateName(Id(next))) += ">";
    LogQuietly(xclog::info, line);
    // A new state starts without a disconnect request.
    m_disconnectRequested.store(false);
    m_state.store(next);
}

bool ConnectionStateMachine::Connect(const TiXmlElement& element, std::string& result) {
    platform::CriticalSectionLock lock(m_stateMutex);
    switch (m_state.load()) {
        case ConnectionState::Disconnected: return ConnectFromDisconnected(element, result);
        case ConnectionState::Connecting:
        case ConnectionState::Authentication: result = dsptext::kAlreadyConnecting; return false;
        case ConnectionState::Loading:
        case ConnectionState::Ready: result = dsptext::kAlreadyConnected; return false;
        case ConnectionState::Disconnecting: result = dsptext::kDisconnectInProgress; return false;
    }
    return false;
}

bool ConnectionStateMachine::ConnectFromDisconnected(const TiXmlElement& element, std::string& result) {
    if (m_thread.HasThread()) {
        // The last connection's thread has reached Disconnected; it only has to return.
        LogQuietly(xclog::info, "Cleaning up!");
        if (!m_thread.Join(m_leftoverThreadWait)) {
            // It cannot be killed safely, and a second one must not run beside it.
            LogQuietly(xclog::warning, "Connect: the last connection's WorkUp thread has not ended");
            result = dsptext::kPreviousConnectionBusy;
            return false;
        }
    }
    if (!StartConnection(element, result)) return false;
    // Only an accepted connect forgets what is left of the last connection: a refused
    // one changes nothing.
    m_steps.ResetForConnect();
    SetState(ConnectionState::Connecting);
    bool started = false;
    try {
        started = m_thread.Start([this] { RunWorkUp(); });
    } catch (...) {
        started = false;
    }
    if (started) return true;
    LogQuietly(xclog::fatal, "Failed to create main thread");
    m_steps.SendStatusMessage(dsptext::kFailedToStartThreads);
    SetState(ConnectionState::Disconnected);
    EndOfConnection();
    result = dsptext::kThreadStartFailed;
    return false;
}

bool ConnectionStateMachine::StartConnection(const TiXmlElement& element, std::string& result) {
    try {
        if (!m_steps.PrepareConnection(element, result)) return false;
        m_shutdown.Reset();
        return true;
    } catch (const std::exception& e) {
        LogQuietly(xclog::error, std::string("StartConnection exception: ") + e.what());
    } catch (...) {
        LogQuietly(xclog::error, "StartConnection: unknown exception");
    }
    return false;
}

bool ConnectionStateMachine::Disconnect(std::string& result, uint64_t* run) {
    platform::CriticalSectionLock lock(m_stateMutex);
    const bool accepted = Request(result);
    // The thread of the connection asked to end: the one that runs now.
    if (accepted && run) *run = m_thread.RunId();
    return accepted;
}

bool ConnectionStateMachine::Request(std::string& result) {
    switch (m_state.load()) {
        case ConnectionState::Disconnected: result = dsptext::kNotConnected; return false;
        case ConnectionState::Connecting:
        case ConnectionState::Loading:
            m_disconnectRequested.store(true);
            // The login or the load would otherwise run into its time-outs first.
            m_steps.GiveUpWaits();
            return true;
        case ConnectionState::Authentication:
            m_disconnectRequested.store(true);
            m_steps.Logout(true);
            m_wake.Set();
            return true;
        case ConnectionState::Ready:
            m_shutdown.Set();
            // A poll or a reconnection in progress ends now, not when its time runs out.
            m_steps.GiveUpWaits();
            return true;
        case ConnectionState::Disconnecting: result = dsptext::kAlreadyDisconnecting; return false;
    }
    return false;
}

void ConnectionStateMachine::RunWorkUp() {
    std::string what;
    bool failed = false;
    try {
        while (m_state.load() != ConnectionState::Disconnected) Process();
    } catch (const std::exception& e) {
        what = e.what();
        failed = true;
    } catch (...) {
        what = "unknown exception";
        failed = true;
    }
    if (failed) EndAfterFailure(what.c_str());
    EndOfConnection();
}

void ConnectionStateMachine::EndOfConnection() noexcept {
    try {
        m_steps.ConnectionOver();
    } catch (...) {
        LogQuietly(xclog::error, "The end of the connection was not told");
    }
}

void ConnectionStateMachine::ReportFailure(const char* what) noexcept {
    try {
        LogQuietly(xclog::fatal, std::string("WorkUp thread exception: ") + what);
        m_steps.ReportWorkUpFailure(what);
    } catch (...) {
    }
}

void ConnectionStateMachine::EndDisconnected() {
    // Disconnected before the status goes: a client that connects again as soon as it
    // reads connected="false" finds the connection down, not still going down. Under
    // the mutex, so that no new connection starts in between.
    platform::CriticalSectionLock lock(m_stateMutex);
    if (m_state.load() != ConnectionState::Disconnected) SetState(ConnectionState::Disconnected);
    try {
        m_steps.SendServerStatus();
    } catch (const std::exception& e) {
        LogQuietly(xclog::error, std::string("The last server status was not sent: ") + e.what());
    } catch (...) {
        LogQuietly(xclog::error, "The last server status was not sent");
    }
}

void ConnectionStateMachine::EndAfterFailure(const char* what) {
    ReportFailure(what);
    {
        platform::CriticalSectionLock lock(m_stateMutex);
        const ConnectionState state = m_state.load();
        if (state == ConnectionState::Disconnected) return;
        // A failure inside Disconnecting does not run it again; it still ends with the status.
        if (state == ConnectionState::Disconnecting) {
            EndDisconnected();
            return;
        }
        SetState(ConnectionState::Disconnecting);
    }
    ProcessDisconnecting();
}

void ConnectionStateMachine::Process() {
    switch (m_state.load()) {
        case ConnectionState::Disconnected: return;
        case ConnectionState::Connecting: ProcessConnecting(); return;
        case ConnectionState::Authentication: ProcessAuthentication(); return;
        case ConnectionState::Loading: ProcessLoading(); return;
        case ConnectionState::Ready: ProcessReady(); return;
        case ConnectionState::Disconnecting: ProcessDisconnecting(); return;
    }
}

void ConnectionStateMachine::ProcessConnecting() {
    // The login runs without the mutex: a disconnect meanwhile is remembered, and acted
    // on once the login has finished.
    const bool initialized = m_steps.Init();
    const int32_t login = initialized ? m_steps.Login(0) : 0;
    const bool loggedIn = initialized && login == 0;
    platform::CriticalSectionLock lock(m_stateMutex);
    if (!loggedIn) {
        // The login step has told the client, and the trade client has closed itself.
        // A login given up for a disconnect told nothing: the client learns the end
        // from the server status, as after any disconnect. One that failed on its
        // own before the disconnect came has said so already.
        const bool givenUp = initialized && login == kLoginGivenUp;
        SetState(ConnectionState::Disconnected);
        if (givenUp) m_steps.SendServerStatus();
        return;
    }
    if (m_disconnectRequested.load()) {
        SetState(ConnectionState::Disconnecting);
        return;
    }
    if (m_steps.IsAuthComplete()) {
        SetState(ConnectionState::Loading);
        return;
    }
    int32_t status = 0;
    if (!m_steps.LoginExt(m_steps.IsSmsAuth() ? 2 : 3, status)) {
        LogQuietly(xclog::error, "authentication status=\"error\": Authentication request failed");
        SetState(ConnectionState::Disconnecting);
        m_steps.SendToClient(dsptext::kAuthRequestFailed);
    } else if (status == 1) {
        LogQuietly(xclog::info, dsptext::PinStatusLogText(status));
        SetState(ConnectionState::Loading);
        m_steps.SendToClient(dsptext::kAuthOk);
    } else if (status == 6) {
        LogQuietly(xclog::info, dsptext::PinStatusLogText(status));
        SetState(ConnectionState::Authentication);
        m_steps.SendToClient(dsptext::kAuthPinSent);
    } else {
        LogQuietly(xclog::error, "authentication status=\"error\": unknown server response " + std::to_string(status));
        SetState(ConnectionState::Disconnecting);
        m_steps.SendToClient(dsptext::AuthUnknownResponse(status));
    }
}

void ConnectionStateMachine::ProcessAuthentication() {
    {
        // The whole poll under the mutex: the authenticate command waits for it to end.
        platform::CriticalSectionLock lock(m_stateMutex);
        if (m_steps.IsAuthComplete()) {
            SetState(ConnectionState::Loading);
            return;
        }
        if (m_disconnectRequested.load()) {
            SetState(ConnectionState::Disconnecting);
            return;
        }
        int32_t status = 0;
        if (!m_steps.LoginExt(0, status)) {
            LogQuietly(xclog::error, "authentication status=\"error\": Authentication request failed");
            SetState(ConnectionState::Disconnecting);
            m_steps.SendToClient(dsptext::kAuthRequestFailed);
            return;
        }
        switch (status) {
            case 0: break;
            case 2:
                LogQuietly(xclog::info, dsptext::PinStatusLogText(status));
                SetState(ConnectionState::Disconnecting);
                m_steps.SendToClient(dsptext::kAuthPinExpired);
                return;
            case 5:
                LogQuietly(xclog::info, dsptext::PinStatusLogText(status));
                SetState(ConnectionState::Disconnecting);
                m_steps.SendToClient(dsptext::kAuthPinExceeded);
                return;
            default:
                LogQuietly(xclog::error,
                           "authentication status=\"error\": unknown server response " + std::to_string(status));
                SetState(ConnectionState::Disconnecting);
                m_steps.SendToClient(dsptext::AuthUnknownResponse(status));
                return;
        }
    }
    // No answer yet. Polling again at once would keep the mutex nearly always taken, so
    // that the authenticate and disconnect commands could wait on it for long: a short
    // pause without it, ended early by either of them.
    m_wake.Wait(kPinPollPause.count());
}

void ConnectionStateMachine::ProcessLoading() {
    LogQuietly(xclog::info, "Loading static data...");
    ConnectionState next = ConnectionState::Disconnecting;
    try {
        if (m_steps.HasPushPeriods()) m_steps.StartTaskRunner();
        if (!m_disconnectRequested.load() && m_steps.LoadStaticData()) {
            if (!m_disconnectRequested.load()) m_steps.SendMarkets();
            if (!m_disconnectRequested.load()) m_steps.SendBoards();
            if (!m_disconnectRequested.load()) m_steps.SendCandleKinds();
            if (!m_disconnectRequested.load()) m_steps.SendPendingPositions();
            platform::CriticalSectionLock lock(m_stateMutex);
            if (!m_disconnectRequested.load()) {
                LogQuietly(xclog::info, "Loading snapshot...");
                next = ConnectionState::Ready;
            }
            SetState(next);
            return;
        }
        LogQuietly(xclog::warning, "Static data not loaded");
    } catch (const std::exception& e) {
        LogQuietly(xclog::error, std::string("LoadStartUpData exception :") + e.what());
        m_steps.DumpStreamTrace();
    } catch (...) {
        LogQuietly(xclog::error, "LoadStartUpData SEH exception");
        m_steps.DumpStreamTrace();
    }
    SetState(ConnectionState::Disconnecting);
}

void ConnectionStateMachine::ProcessReady() {
    m_steps.ReadyLoop(m_shutdown);
    SetState(ConnectionState::Disconnecting);
}

void ConnectionStateMachine::ProcessDisconnecting() {
    // Every way out ends Disconnected with the server status: a client waiting for
    // connected="false" must not wait for ever because a step failed. A failed step
    // does not keep the next one from running.
    RunEndStep([this] {
        if (m_steps.HasPushPeriods()) m_steps.StopTaskRunnerAndClearPushes();
    });
    RunEndStep([this] { m_steps.Logout(false); });
    EndDisconnected();
}

void ConnectionStateMachine::RunEndStep(const std::function<void()>& step) noexcept {
    try {
        step();
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    } catch (...) {
        ReportFailure("unknown exception");
    }
}

}  // namespace qxa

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
    m_steps.ResetForConnect();
    if (!StartConnection(element, result)) return false;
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

bool ConnectionStateMachine::Disconnect(std::string& result) {
    platform::CriticalSectionLock lock(m_stateMutex);
    switch (m_state.load()) {
        case ConnectionState::Disconnected: result = dsptext::kNotConnected; return false;
        case ConnectionState::Connecting:
        case ConnectionState::Loading: m_disconnectRequested.store(true); return true;
        case ConnectionState::Authentication:
            m_disconnectRequested.store(true);
            m_steps.Logout(true);
            m_wake.Set();
            return true;
        case ConnectionState::Ready: m_shutdown.Set(); return true;
        case ConnectionState::Disconnecting: result = dsptext::kAlreadyDisconnecting; return false;
    }
    return false;
}

void ConnectionStateMachine::RunWorkUp() {
    std::string what;
    try {
        while (m_state.load() != ConnectionState::Disconnected) Process();
        return;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    EndAfterFailure(what.c_str());
}

void ConnectionStateMachine::EndAfterFailure(const char* what) {
    LogQuietly(xclog::fatal, std::string("WorkUp thread exception: ") + what);
    try {
        m_steps.ReportWorkUpFailure(what);
    } catch (...) {
    }
    bool logout = false;
    {
        platform::CriticalSectionLock lock(m_stateMutex);
        const ConnectionState state = m_state.load();
        // A failure inside Disconnecting does not run it again.
        if (state != ConnectionState::Disconnected && state != ConnectionState::Disconnecting) {
            SetState(ConnectionState::Disconnecting);
            logout = true;
        }
    }
    if (logout) {
        try {
            ProcessDisconnecting();
            return;
        } catch (const std::exception& e) {
            LogQuietly(xclog::error, std::string("Disconnecting after a failure: ") + e.what());
        } catch (...) {
            LogQuietly(xclog::error, "Disconnecting after a failure: unknown exception");
        }
    }
    platform::CriticalSectionLock lock(m_stateMutex);
    if (m_state.load() != ConnectionState::Disconnected) SetState(ConnectionState::Disconnected);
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
    const bool loggedIn = m_steps.Init() && m_steps.Login(0) == 0;
    platform::CriticalSectionLock lock(m_stateMutex);
    if (!loggedIn) {
        // The login step has told the client, and the trade client has closed itself.
        SetState(ConnectionState::Disconnected);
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
    if (m_steps.HasPushPeriods()) m_steps.StopTaskRunnerAndClearPushes();
    m_steps.Logout(false);
    // Disconnected before the status goes: a client that connects again as soon as it
    // reads connected="false" finds the connection down, not still going down. Under
    // the mutex, so that no new connection starts in between.
    platform::CriticalSectionLock lock(m_stateMutex);
    SetState(ConnectionState::Disconnected);
    m_steps.SendServerStatus();
}

}  // namespace qxa

#pragma once
// The connection's states: Disconnected, Connecting, Authentication (when the server
// asks for a PIN), Loading, Ready and Disconnecting, and back to Disconnected. The
// connect and disconnect commands call Connect and Disconnect on their own thread;
// the WorkUp thread runs the state pump (RunWorkUp) until the state is Disconnected.
//
// The state changes only under the dispatcher's state mutex. Readers on other threads
// (IsConnected) read the state id without it. A disconnect request is remembered by the
// state that receives it: every change of state forgets it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "dispatcher/ConnectionSteps.h"
#include "dispatcher/WorkUpThreadHost.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"

class TiXmlElement;

namespace qxa {

// The ids of the states; 6 is a name without a state.
enum class ConnectionState : uint32_t {
    Disconnected = 1,
    Connecting = 2,
    Authentication = 3,
    Loading = 4,
    Ready = 5,
    Disconnecting = 7,
};

// STATE_NAMES: "UNDEFINED", "DISCONNECTED", ..., "ERROR STATE", by id 0 to 8.
extern const char* const STATE_NAMES[9];
// The name of a state id 1 to 7, "UNDEFINED" for any other.
const char* GetStateName(uint32_t id);

class ConnectionStateMachine {
public:
    // How long a connect waits for the last connection's thread to end.
    static constexpr std::chrono::milliseconds kLeftoverThreadWait{30000};
    // The pause between two polls of the second login step, cut short by a disconnect
    // or an accepted PIN (Wake).
    static constexpr std::chrono::milliseconds kPinPollPause{100};

    // The mutex is the dispatcher's state mutex; the steps and the thread host outlive
    // the machine. The owner ends the connection and joins its thread before the
    // machine is destroyed.
    ConnectionStateMachine(platform::CriticalSection& stateMutex, IConnectionSteps& steps, IWorkUpThreadHost& thread,
                           std::chrono::milliseconds leftoverThreadWait = kLeftoverThreadWait);
    ConnectionStateMachine(const ConnectionStateMachine&) = delete;
    ConnectionStateMachine& operator=(const ConnectionStateMachine&) = delete;

    ConnectionState State() const { return m_state.load(); }
    // The state is not Disconnected.
    bool IsConnected() const { return State() != ConnectionState::Disconnected; }
    // Whether the current state has been asked to disconnect.
    bool IsDisconnectRequested() const { return m_disconnectRequested.load(); }

    // The commands, on their own threads; they take the state mutex (re-entrant: the
    // command may hold it already). False with the refusal's text in `result`. An
    // accepted disconnect gives up the connection's waits on the server (the login,
    // the load, a poll, a reconnection), and names in `run` the WorkUp thread's run
    // that is to end (WaitRunEnd).
    bool Connect(const TiXmlElement& element, std::string& result);
    bool Disconnect(std::string& result, uint64_t* run = nullptr);

    // The preparation of a connection: the parameters, then the shutdown event made
    // ready for it. Called by Connect in the Disconnected state.
    bool StartConnection(const TiXmlElement& element, std::string& result);

    // The WorkUp thread's body: the current state's step, again and again, until the
    // state is Disconnected. An exception of any kind ends the connection through
    // Disconnecting (logout, server status) to Disconnected.
    void RunWorkUp();
    // One step of the current state (what RunWorkUp repeats).
    void Process();

    // Waits for the connection's thread to end and joins it; true when none is left.
    bool WaitWorkUpEnd(std::chrono::milliseconds limit) { return m_thread.Join(limit); }
    // Waits for the end of that very run of the thread, never for a later connection's.
    bool WaitRunEnd(uint64_t run, std::chrono::milliseconds limit) { return m_thread.JoinRun(run, limit); }

    // Set in Ready by Disconnect; the Ready loop waits on it. Reset by each connect.
    platform::Event& ShutdownEvent() { return m_shutdown; }
    // Ends the pause between two PIN polls at once (the PIN was accepted).
    void Wake() { m_wake.Set(); }

private:
    void SetState(ConnectionState next);
    void ProcessConnecting();
    void ProcessAuthentication();
    void ProcessLoading();
    void ProcessReady();
    void ProcessDisconnecting();
    bool ConnectFromDisconnected(const TiXmlElement& element, std::string& result);
    // The current state's answer to a disconnect; the mutex is held.
    bool Request(std::string& result);
    // After an escaped exception: through Disconnecting to Disconnected.
    void EndAfterFailure(const char* what);
    void ReportFailure(const char* what) noexcept;
    // Disconnected, then the server status, whatever came before.
    void EndDisconnected();
    // One step of Disconnecting; a failure is reported, and the next step runs.
    void RunEndStep(const std::function<void()>& step) noexcept;
    void EndOfConnection() noexcept;

    platform::CriticalSection& m_stateMutex;
    IConnectionSteps& m_steps;
    IWorkUpThreadHost& m_thread;
    const std::chrono::milliseconds m_leftoverThreadWait;
    std::atomic<ConnectionState> m_state{ConnectionState::Disconnected};
    std::atomic<bool> m_disconnectRequested{false};
    platform::Event m_shutdown{platform::EventMode::ManualReset, false};
    platform::Event m_wake{platform::EventMode::AutoReset, false};
};

}  // namespace qxa

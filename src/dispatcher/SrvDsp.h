#pragma once
// The dispatcher: the one object behind every connection to the trading server. It
// owns the session record, the callback queue and the callback thread ("clbk"), the
// state mutex and the per-connection bookkeeping of the message output; every
// command handler, the callback thread and (later) the WorkUp thread, the task runner
// and the trade client reach each other through it.
//
// Builders push with SendToClient (kind 0) or PushCallbackMessage (any kind) from any
// thread; only the callback thread calls the client's callback, one message at a
// time, in the order of pushing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/CallbackQueue.h"
#include "common/Log.h"
#include "common/Helpers.h"
#include "model/ConnectionData.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"

namespace qxa {

class CSrvDsp {
public:
    using Callback = void (*)(const char* message);
    using CallbackEx = void (*)(const char* message, void* userData);
    // The server status text and the connection status come from the message output
    // and the trade client; until those are part of the library they can be supplied
    // here (empty: no status text; connection status 3, no session).
    using StatusBuilder = std::function<std::string(CSrvDsp&)>;
    using ConnectionStatusSource = std::function<uint32_t()>;

    explicit CSrvDsp(xclog::Logger& logger);
    virtual ~CSrvDsp();
    CSrvDsp(const CSrvDsp&) = delete;
    CSrvDsp& operator=(const CSrvDsp&) = delete;

    // Readiness. 3 without a session, 4 logged in, 5 once the first snapshot is accepted.
    uint32_t GetConnectionStatus() const;
    bool IsReady() const { return GetConnectionStatus() == 5; }
    // The current state is not Disconnected.
    bool IsConnected() const;

    // Serialises connect, authenticate, disconnect and every change of state;
    // re-entrant, since a command that holds it calls into states that take it again.
    std::recursive_mutex& StateMutex() { return m_stateMutex; }

    // The callback registration; the callback thread reads it while client threads write it.
    void SetCallbackMode(uint32_t mode, void* userData);
    void SetCallback(Callback callback) { m_callback.store(callback); }
    void SetCallbackEx(CallbackEx callback) { m_callbackEx.store(callback); }
    uint32_t GetCallbackMode() const { return m_callbackMode.load(); }
    void* GetCallbackUserData() const { return m_callbackUserData.load(); }
    Callback GetCallback() const { return m_callback.load(); }
    CallbackEx GetCallbackEx() const { return m_callbackEx.load(); }

    // Reporting to the client. Texts are Windows-1251.
    void PushCallbackMessage(const ClientMessage& message);
    void SendToClient(std::string_view text);
    // "<error>text</error>"; the text is escaped.
    void SendError(std::string_view text);
    // "<error>context: what</error>\n"; both texts are escaped.
    void SendException(const std::exception& e, std::string_view context);
    void SendException(std::string_view what, std::string_view context);
    // One error line: "Exception: what; err: context; file: file:line".
    void LogException(std::string_view what, std::string_view context, std::string_view file, uint32_t line);

    // The callback thread. Start: true when it runs (also when it ran already).
    // Shutdown: delivers every queued message, then ends and joins the thread; false,
    // doing nothing, when called on the callback thread itself (it cannot wait for
    // its own end).
    bool StartCallbackThread();
    bool Shutdown();
    bool IsCallbackThread() const;
    bool IsCallbackThreadRunning();
    // A new connection starts: drops the per-connection lists and every queued message.
    void ResetForConnect();

    // The server status: the message output's text (recover="true" while the recovery
    // event is set); SendServerStatus queues it as a kind-1 message.
    std::string BuildServerStatus();
    void SendServerStatus();
    void SetServerStatusBuilder(StatusBuilder builder);
    void SetConnectionStatusSource(ConnectionStatusSource source);

    CallbackQueue& Queue() { return m_callbackQueue; }
    CConnectionData& SessionRecord() { return m_sessionRecord; }
    xclog::Logger& Logger() { return m_logger; }

    bool IsPositionsEnabled() const { return m_positionsEnabled.load(); }
    bool IsAuthComplete() const { return m_authComplete.load(); }
    bool IsAutoPositions() const { return m_autopos.load(); }
    uint32_t GetRefreshPeriod() const { return m_refreshPeriod.load(); }
    void SetRefreshPeriod(uint32_t milliseconds) { m_refreshPeriod.store(milliseconds); }
    uint32_t GetSpareValue() const { return m_spareValue.load(); }
    void SetSpareValue(uint32_t value) { m_spareValue.store(value); }
    uint32_t GetCallbackThreadId() const { return m_callbackThreadId.load(); }
    // The push periods of united limits and positions (0: none); ClearPushes also
    // forgets the unions announced so far.
    uint64_t GetUnitedLimitsPushPeriod() const { return m_unitedLimitsPushPeriod.load(); }
    uint64_t GetPositionsPushPeriod() const { return m_positionsPushPeriod.load(); }
    void SetPushPeriods(uint64_t unitedLimits, uint64_t positions) {
        m_unitedLimitsPushPeriod.store(unitedLimits);
        m_positionsPushPeriod.store(positions);
    }
    IdRefCounter& UnionCounter() { return m_unionCounter; }
    void ClearPushes();

private:
    static void CallbackThreadProc(CSrvDsp* self);
    void RunCallbackLoop();
    // One message to the client's callback; never throws.
    void DeliverToClient(const ClientMessage& message) noexcept;
    void DrainForStop();

    // Members in the order of the dispatcher's record; those of subsystems not built
    // yet are named where they belong.
    std::atomic<bool> m_autopos{true};
    std::atomic<bool> m_stopFlag{false};  // the callback thread's stop request
    CConnectionData m_sessionRecord;
    // held-back positions (client -> position items): with the message output
    std::set<std::string> m_changedPositions;  // guarded by m_positionsLock
    std::set<std::string> m_changedLimits;     // guarded by m_limitsLock
    CallbackQueue m_callbackQueue;
    std::atomic<uint32_t> m_workUpThreadId{0};
    std::atomic<uint32_t> m_callbackThreadId{0};
    IdRefCounter m_unionCounter;  // union ids announced by the periodic pushes
    // order-and-trade map: with the message output
    std::atomic<uint64_t> m_unitedLimitsPushPeriod{0};  // 0: no push
    std::atomic<uint64_t> m_positionsPushPeriod{0};
    // task runner "task_runner" and the push state: with the periodic pushes
    xclog::Logger& m_logger;
    bool m_notesSaved = false;
    std::atomic<uint32_t> m_spareValue{0};
    std::atomic<uint32_t> m_refreshPeriod{100};  // milliseconds
    // proxy settings: with the connect parameters
    std::vector<uint16_t> m_pollIntervals;
    // current state (a Disconnected state at construction): with the state machine
    bool m_utcTime = false;
    bool m_smsAuth = false;
    // crypto settings of set_csp: with the crypto provider selection
    std::atomic<void*> m_callbackUserData{nullptr};
    std::atomic<uint32_t> m_callbackMode{0};  // 0 one-argument, 1 two-argument callback
    platform::CriticalSection m_positionsLock;
    platform::CriticalSection m_limitsLock;
    platform::CriticalSection m_clientLimitsLock;
    std::recursive_mutex m_stateMutex;
    // notes document, file receiver, trade client, certificate-request client: each
    // with its own subsystem
    std::thread m_callbackThread;
    std::atomic<std::thread::id> m_callbackThreadStdId{};
    std::mutex m_callbackThreadMutex;  // start and shutdown from client threads
    // shutdown event, WorkUp thread, command event: with the WorkUp thread
    platform::Event m_callbackQueueEvent{platform::EventMode::AutoReset, false};
    std::atomic<Callback> m_callback{nullptr};
    std::atomic<CallbackEx> m_callbackEx{nullptr};
    std::list<std::string> m_parameterTags;  // security parameter columns of the message output
    std::atomic<bool> m_positionsEnabled{true};
    // news store: with the news commands
    std::atomic<bool> m_authComplete{true};

    mutable std::mutex m_standInMutex;
    StatusBuilder m_statusBuilder;
    ConnectionStatusSource m_connectionStatus;
};

}  // namespace qxa

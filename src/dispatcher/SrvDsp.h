#pragma once
// The dispatcher: the one object behind every connection to the trading server.
// Only what the library's outer surface needs so far: the state mutex, the readiness
// tests and the client's callback registration.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "api/Log.h"

class CSrvDsp {
public:
    using Callback = void (*)(const char* message);
    using CallbackEx = void (*)(const char* message, void* userData);

    explicit CSrvDsp(xclog::Logger& logger);
    virtual ~CSrvDsp();
    CSrvDsp(const CSrvDsp&) = delete;
    CSrvDsp& operator=(const CSrvDsp&) = delete;

    // 3 without a session, 4 logged in, 5 once the first snapshot is accepted.
    uint32_t GetConnectionStatus() const;
    bool IsReady() const { return GetConnectionStatus() == 5; }
    // The current state is not Disconnected.
    bool IsConnected() const;

    // Serialises connect, authenticate, disconnect and every change of state;
    // re-entrant, since a command that holds it calls into states that take it again.
    std::recursive_mutex& StateMutex() { return m_stateMutex; }

    // The callback thread reads these while client threads write them.
    void SetCallbackMode(uint32_t mode, void* userData);
    void SetCallback(Callback callback) { m_callback.store(callback); }
    void SetCallbackEx(CallbackEx callback) { m_callbackEx.store(callback); }
    uint32_t GetCallbackMode() const { return m_callbackMode.load(); }
    void* GetCallbackUserData() const { return m_callbackUserData.load(); }
    Callback GetCallback() const { return m_callback.load(); }
    CallbackEx GetCallbackEx() const { return m_callbackEx.load(); }

    xclog::Logger& Logger() { return m_logger; }

private:
    xclog::Logger& m_logger;
    std::atomic<void*> m_callbackUserData{nullptr};
    std::atomic<uint32_t> m_callbackMode{0};  // 0 one-argument, 1 two-argument callback
    std::recursive_mutex m_stateMutex;
    std::atomic<Callback> m_callback{nullptr};
    std::atomic<CallbackEx> m_callbackEx{nullptr};
};

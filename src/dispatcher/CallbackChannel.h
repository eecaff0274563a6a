#pragma once
// The callback channel: the client's callback and its user data, the queue of
// messages for it and the thread "clbk", the only one that calls the callback, one
// message at a time, in the order of pushing. Producers push from any thread.
//
// While the session record's recovery event is set, the channel reports the
// reconnection ahead of everything queued; once it is over, a fresh status follows
// if the dispatcher is ready. Both texts are the dispatcher's server status.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/CallbackQueue.h"
#include "common/Log.h"
#include "platform/Event.h"
#include "platform/Mutex.h"

namespace qxa {

class CSrvDsp;

class CallbackChannel {
public:
    using Callback = void (*)(const char* message);
    using CallbackEx = void (*)(const char* message, void* userData);

    // The dispatcher outlives the channel: it owns it.
    CallbackChannel(CSrvDsp& dispatcher, xclog::Logger& logger);
    // Stops a thread still running, or lets it go when destroyed on it.
    ~CallbackChannel();
    CallbackChannel(const CallbackChannel&) = delete;
    CallbackChannel& operator=(const CallbackChannel&) = delete;

    // The registration; the thread reads it while client threads write it.
    // Mode 0 calls the one-argument callback, any other the two-argument one.
    // A NULL user data keeps the one given before.
    void SetMode(uint32_t mode, void* userData);
    void SetCallback(Callback callback) { m_callback.store(callback); }
    void SetCallbackEx(CallbackEx callback) { m_callbackEx.store(callback); }
    uint32_t Mode() const { return m_mode.load(); }
    void* UserData() const { return m_userData.load(); }
    Callback GetCallback() const { return m_callback.load(); }
    CallbackEx GetCallbackEx() const { return m_callbackEx.load(); }

    void Push(ClientMessage message);
    // Drops every queued message undelivered; answers how many.
    size_t DropQueued();
    CallbackQueue& Queue() { return m_queue; }

    // Start: true when the thread runs (also when it ran already). Stop: delivers
    // the messages queued when the thread sees the stop, then ends and joins the
    // thread, and drops (with a warning line) what was pushed meanwhile; false,
    // doing nothing, on the channel's own thread (it cannot wait for its own end).
    bool Start();
    bool Stop();
    bool IsChannelThread() const;
    bool IsRunning();

private:
    void ThreadProc();
    void RunLoop();
    void DrainForStop();
    // One message to the client's callback, with its log line; never throws.
    void Deliver(const ClientMessage& message) noexcept;

    CSrvDsp& m_dispatcher;
    xclog::Logger& m_logger;
    std::atomic<uint32_t> m_mode{0};
    std::atomic<void*> m_userData{nullptr};
    std::atomic<Callback> m_callback{nullptr};
    std::atomic<CallbackEx> m_callbackEx{nullptr};
    CallbackQueue m_queue;
    // Signalled on each push and on a stop request.
    platform::Event m_queueEvent{platform::EventMode::AutoReset, false};
    std::atomic<bool> m_stopFlag{false};
    platform::Mutex m_threadMutex;  // start and stop from client threads
    std::thread m_thread QXA_GUARDED_BY(m_threadMutex);
    std::atomic<std::thread::id> m_threadId{};
};

}  // namespace qxa

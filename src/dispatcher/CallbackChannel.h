#pragma once
// The callback channel: the client's callback and its user data, the queue of
// messages for it and the thread "clbk", the only one that calls the callback, one
// message at a time, in the order of pushing. Producers push from any thread.
//
// While the session record's recovery event is set, the channel reports the
// reconnection ahead of everything queued; once it is over, a fresh status follows
// if the dispatcher is ready. Both texts are the dispatcher's server status.
//
// A host that ends the thread inside its callback (an interpreter that finalises
// ends a foreign thread that calls in) ends delivery: what waits is dropped, and
// nothing reaches the host until it registers a callback again, which brings a
// fresh thread. After EndDelivery (a library unloaded without UnInitialize, whose
// host may be gone) nothing reaches the host at all.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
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
    struct Registration {
        uint32_t mode = 0;
        Callback callback = nullptr;
        CallbackEx callbackEx = nullptr;
        void* userData = nullptr;
    };
    void SetMode(uint32_t mode, void* userData);
    void SetCallback(Callback callback);
    void SetCallbackEx(CallbackEx callback);
    // The whole change of one export at once, so that a message is never given to one
    // callback with another's user data, nor to no callback at all: mode 0 with the
    // callback, or mode 1 with the callback and its user data. Either resumes a
    // delivery the host ended.
    void Use(Callback callback);
    void Use(CallbackEx callback, void* userData);
    Registration GetRegistration() const;
    uint32_t Mode() const { return GetRegistration().mode; }
    void* UserData() const { return GetRegistration().userData; }
    Callback GetCallback() const { return GetRegistration().callback; }
    CallbackEx GetCallbackEx() const { return GetRegistration().callbackEx; }

    // A message pushed by a thread of the connection (MarkThreadOfConnection) is marked
    // with the connection that runs; any other (a command's answer) with none.
    void Push(ClientMessage message);
    // The calling thread works for the running connection (its WorkUp thread, the
    // task runner of its pushes): what it pushes belongs to the connection.
    static void MarkThreadOfConnection(bool ofConnection) noexcept;
    // Drops every queued message undelivered; answers how many.
    size_t DropQueued();
    // Nothing more reaches the callback, neither what waits nor what comes; for good.
    void EndDelivery();
    // Whether a message pushed now may reach the callback.
    bool IsDelivering() const noexcept;
    // A new connection: the messages of the earlier ones not delivered yet are
    // dropped (answers how many were still queued), the others stay, and what the
    // connection's threads push from now on belongs to the new one until
    // EndConnection. Called by one thread at a time (the connect's, under the
    // dispatcher's state mutex).
    size_t StartConnection();
    void EndConnection() { m_connection.store(0, std::memory_order_release); }
    CallbackQueue& Queue() { return m_queue; }

    // Start: true when the thread runs (also when it ran already), or when the host
    // ended the last one: its successor then starts with the host's next
    // registration. Stop: delivers the messages queued when the thread sees the
    // stop, then ends and joins the thread, and drops (with a warning line) what was
    // pushed meanwhile; false, doing nothing, on the channel's own thread (it cannot
    // wait for its own end).
    bool Start();
    bool Stop();
    bool IsChannelThread() const;
    bool IsRunning();

private:
    struct ThreadEnd;
    // A new thread in place of one that has ended; false when none could be made.
    bool SpawnLocked() QXA_REQUIRES(m_threadMutex);
    // The thread ended without returning: the host ended it inside its callback.
    void OnEndedByHost() noexcept;
    // The host registered a callback again after it ended the thread.
    void ResumeDelivery();
    void ThreadProc();
    void RunLoop();
    enum { kRecovery = 0, kLatch = 1, kQueue = 2 };
    // Which of the recovery event, the latch and the queue has work (in that order),
    // looking without a system call while work keeps coming; -1 when the wait fails.
    int AwaitWork(const platform::Event& recovery, const platform::Event& latch,
                  std::span<platform::Waitable* const> events, const CallbackQueue::Hand& hand);
    void DrainForStop(CallbackQueue::Hand& hand);
    // Waits a moment for a burst to fill the queue before the next batch is taken.
    void GatherBriefly() const noexcept;
    // Delivers the head of the hand unless a drop discarded the hand.
    void DeliverFromHand(CallbackQueue::Hand& hand);
    // One message to the client's callback, with its log line, unless delivery has
    // ended. Throws nothing but the forced unwind of a client that ends the thread
    // inside its callback.
    void Deliver(const ClientMessage& message);

    CSrvDsp& m_dispatcher;
    xclog::Logger& m_logger;
    mutable platform::Mutex m_registrationMutex;  // a leaf: held only to copy or change it
    Registration m_registration QXA_GUARDED_BY(m_registrationMutex);
    CallbackQueue m_queue;
    // Signalled on each push and on a stop request.
    platform::Event m_queueEvent{platform::EventMode::AutoReset, false};
    std::atomic<bool> m_stopFlag{false};
    std::atomic<uint32_t> m_connection{0};  // the running connection's number, 0 between
    uint32_t m_lastConnection = 0;          // StartConnection's alone
    platform::Mutex m_threadMutex;          // start and stop from client threads
    std::thread m_thread QXA_GUARDED_BY(m_threadMutex);
    bool m_started QXA_GUARDED_BY(m_threadMutex) = false;  // from Start to Stop
    std::atomic<std::thread::id> m_threadId{};             // of the running thread, none once it ended
    std::atomic<bool> m_threadEnded{false};                // the thread has returned or was ended
    std::atomic<bool> m_endedByHost{false};                // until a callback is registered again
    std::atomic<bool> m_deliveryEnded{false};              // EndDelivery: for good
};

}  // namespace qxa

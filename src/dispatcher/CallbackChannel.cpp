#include "dispatcher/CallbackChannel.h"

#include <chrono>
#include <sstream>
#include <stdexcept>

#include "common/TextBoundary.h"
#include "dispatcher/SrvDsp.h"
#include "platform/CpuRelax.h"
#include "platform/ForcedUnwind.h"
#include "platform/ThreadName.h"
#include "platform/WaitAny.h"

namespace qxa {

namespace {

constexpr auto kRecoveryPoll = std::chrono::milliseconds(200);
constexpr auto kAfterRecovery = std::chrono::milliseconds(500);
// After a failure of the loop itself, so that a failure that repeats cannot spin.
constexpr auto kAfterLoopFailure = std::chrono::milliseconds(50);
constexpr auto kSpinBeforeSleep = std::chrono::microseconds(50);
constexpr int kGatherRounds = 16;
constexpr size_t kGatherTarget = 32;

const void* Address(CallbackChannel::Callback f) { return reinterpret_cast<const void*>(f); }
const void* Address(CallbackChannel::CallbackEx f) { return reinterpret_cast<const void*>(f); }

std::string CallbackNames(uint32_t mode, CallbackChannel::Callback callback, CallbackChannel::CallbackEx callbackEx) {
    std::ostringstream out;
    out << "exFlag(" << mode << "), pCF(" << Address(callback) << "), pCFEX(" << Address(callbackEx) << ")";
    return out.str();
}

// The failure line names the registration that was in force.
void LogDeliveryFailure(xclog::Logger& logger, const char* what, uint32_t mode, CallbackChannel::Callback callback,
                        CallbackChannel::CallbackEx callbackEx) noexcept {
    try {
        const std::string head = what ? std::string("Exception in client callback function: ") + what + ". "
                                      : std::string("Non standard exception in client callback function. ");
        xclog::WriteQuietly(logger, xclog::error, head + CallbackNames(mode, callback, callbackEx));
    } catch (...) {
    }
}

void LogLoopFailure(xclog::Logger& logger, const char* what) noexcept {
    try {
        const std::string text =
            what ? std::string("exception in ICT: ") + what : std::string("Non-standard exception in ICT");
        xclog::WriteQuietly(logger, xclog::fatal, text);
    } catch (...) {
    }
}

}  // namespace

CallbackChannel::CallbackChannel(CSrvDsp& dispatcher, xclog::Logger& logger)
    : m_dispatcher(dispatcher), m_logger(logger) {}

CallbackChannel::~CallbackChannel() {
    // On the channel's own thread (the process exits from inside a callback) the
    // thread can only be let go.
    if (IsRunning()) {
        if (IsChannelThread())
            m_thread.detach();
        else
            Stop();
    }
}

void CallbackChannel::SetMode(uint32_t mode, void* userData) {
    platform::MutexLock lock(m_registrationMutex);
    if (userData) m_registration.userData = userData;
    m_registration.mode = mode;
}

void CallbackChannel::SetCallback(Callback callback) {
    platform::MutexLock lock(m_registrationMutex);
    m_registration.callback = callback;
}

void CallbackChannel::SetCallbackEx(CallbackEx callback) {
    platform::MutexLock lock(m_registrationMutex);
    m_registration.callbackEx = callback;
}

void CallbackChannel::Use(Callback callback) {
    {
        platform::MutexLock lock(m_registrationMutex);
        m_registration.mode = 0;
        m_registration.callback = callback;
    }
    ResumeDelivery();
}

void CallbackChannel::Use(CallbackEx callback, void* userData) {
    {
        platform::MutexLock lock(m_registrationMutex);
        if (userData) m_registration.userData = userData;
        m_registration.mode = 1;
        m_registration.callbackEx = callback;
    }
    ResumeDelivery();
}

void CallbackChannel::ResumeDelivery() {
    if (!m_endedByHost.load(std::memory_order_acquire)) return;
    platform::MutexLock guard(m_threadMutex);
    if (!m_endedByHost.load()) return;  // another registration came first
    // What a push let in as the delivery ended belongs to the host that ended it.
    m_queue.DropAll();
    m_endedByHost.store(false, std::memory_order_release);
    // The thread in place is the one the host ended (Start makes none meanwhile),
    // ended or at its very end: a fresh one takes over while the channel is started,
    // otherwise Start makes it.
    if (!m_started) return;
    if (SpawnLocked())
        xclog::WriteQuietly(m_logger, xclog::info, "Callback registered again: a new callback thread delivers");
    else
        xclog::WriteQuietly(m_logger, xclog::error, "Callback registered again: no callback thread could be started");
}

CallbackChannel::Registration CallbackChannel::GetRegistration() const {
    platform::MutexLock lock(m_registrationMutex);
    return m_registration;
}

namespace {

thread_local bool t_ofConnection = false;

}  // namespace

void CallbackChannel::MarkThreadOfConnection(bool ofConnection) noexcept { t_ofConnection = ofConnection; }

bool CallbackChannel::IsDelivering() const noexcept {
    return !m_endedByHost.load(std::memory_order_acquire) && !m_deliveryEnded.load(std::memory_order_acquire);
}

void CallbackChannel::Push(ClientMessage message) {
    if (!IsDelivering()) return;  // nobody to deliver it to
    message.connection = t_ofConnection ? m_connection.load(std::memory_order_acquire) : 0;
    // The thread looks for messages before it sleeps, so only a push that finds it
    // asleep has to wake it.
    if (m_queue.Push(std::move(message))) m_queueEvent.Set();
}

size_t CallbackChannel::DropQueued() { return m_queue.DropAll(); }

void CallbackChannel::EndDelivery() {
    if (m_deliveryEnded.exchange(true)) return;
    if (const size_t dropped = m_queue.DropAll())
        xclog::WriteQuietly(
            m_logger, xclog::warning,
            "Callback delivery ended without UnInitialize: " + std::to_string(dropped) + " waiting message(s) dropped");
}

size_t CallbackChannel::StartConnection() {
    if (++m_lastConnection == 0) ++m_lastConnection;  // 0 is no connection's
    const size_t dropped = m_queue.DropConnections(m_lastConnection);
    m_connection.store(m_lastConnection, std::memory_order_release);
    return dropped;
}

bool CallbackChannel::Start() {
    platform::MutexLock guard(m_threadMutex);
    m_started = true;
    // After the host ended the thread, the next one comes with the host's next
    // registration (ResumeDelivery): none calls the host before.
    if (m_endedByHost.load()) return true;
    if (m_thread.joinable() && !m_threadEnded.load()) return true;
    m_started = SpawnLocked();
    return m_started;
}

bool CallbackChannel::SpawnLocked() {
    if (m_thread.joinable()) m_thread.join();
    m_threadEnded.store(false);
    try {
        m_thread = std::thread(&CallbackChannel::ThreadProc, this);
    } catch (const std::system_error&) {
        m_threadEnded.store(true);
        return false;
    }
    // Messages queued while no thread ran (their signal was reset by the last stop)
    // are delivered now, not with the next push.
    if (!m_queue.IsEmpty()) m_queueEvent.Set();
    return true;
}

bool CallbackChannel::IsChannelThread() const { return m_threadId.load() == std::this_thread::get_id(); }

bool CallbackChannel::IsRunning() {
    platform::MutexLock guard(m_threadMutex);
    return m_thread.joinable();
}

bool CallbackChannel::Stop() {
    if (IsChannelThread()) return false;
    platform::MutexLock guard(m_threadMutex);
    m_stopFlag.store(true);
    m_queueEvent.Set();
    if (m_thread.joinable()) {
        xclog::WriteQuietly(m_logger, xclog::info, "Waiting for callback thread...");
        m_thread.join();
        m_threadId.store(std::thread::id());
        // Pushed while the thread drained: they would otherwise reach the callback of
        // the next start, which may be another session's.
        if (const size_t dropped = DropQueued())
            xclog::WriteQuietly(m_logger, xclog::warning,
                                "Callback thread stopped: " + std::to_string(dropped) +
                                    " message(s) pushed during the stop were not delivered");
    }
    m_queueEvent.Reset();
    m_stopFlag.store(false);
    m_started = false;
    return true;
}

// How the thread ends, seen from its outermost frame: it returns, or it is unwound
// past it, which only a host that ends the thread inside its callback does (the
// loop lets no exception of its own out). The id is stored by the thread alone and
// cleared however it ends: an id left behind could be the next thread's, which
// would then pass for the channel's own.
struct CallbackChannel::ThreadEnd {
    CallbackChannel& channel;
    bool returned = false;
    ~ThreadEnd() {
        if (!returned) channel.OnEndedByHost();
        channel.m_threadId.store(std::thread::id());
        channel.m_threadEnded.store(true);
    }
};

void CallbackChannel::OnEndedByHost() noexcept {
    // Set before the drop, so that what a push brings from now on is not queued for
    // a thread that will not come back.
    m_endedByHost.store(true, std::memory_order_release);
    const size_t dropped = m_queue.DropAll();
    try {
        xclog::WriteQuietly(m_logger, xclog::warning,
                            "Callback thread ended by the host inside its callback: " + std::to_string(dropped) +
                                " waiting message(s) dropped, none delivered until SetCallback or SetCallbackEx");
    } catch (...) {
    }
}

QXA_CATCHES_FORCED_UNWIND void CallbackChannel::ThreadProc() {
    m_threadId.store(std::this_thread::get_id());
    ThreadEnd end{*this};
    try {
        platform::SetCurrentThreadName("clbk");
        RunLoop();
    } catch (const platform::ForcedUnwind&) {
        throw;
    } catch (const std::exception& e) {
        LogLoopFailure(m_logger, e.what());
    } catch (...) {
        LogLoopFailure(m_logger, nullptr);
    }
    end.returned = true;
}

void CallbackChannel::DrainForStop(CallbackQueue::Hand& hand) {
    // What is queued when the stop is seen, and no more: a producer that goes on
    // pushing cannot keep the thread from ending.
    size_t left = m_queue.CountOutsideHand();
    for (;;) {
        while (!hand.Done()) DeliverFromHand(hand);
        if (left == 0) return;
        const size_t taken = m_queue.TakeBatch(hand, left);
        if (taken == 0) return;
        left -= taken;
    }
}

void CallbackChannel::DeliverFromHand(CallbackQueue::Hand& hand) {
    if (!m_queue.TakeFromHand(hand)) return;  // dropped meanwhile
    // Should the host end the thread in there, what is left in the hand is dropped
    // with the queue (OnEndedByHost).
    Deliver(hand.Front());
    ++hand.next;
}

int CallbackChannel::AwaitWork(const platform::Event& recovery, const platform::Event& latch,
                               std::span<platform::Waitable* const> events, const CallbackQueue::Hand& hand) {
    // What the wait would answer, for work found without it.
    const auto found = [&]() -> int {
        if (recovery.IsSet()) return kRecovery;
        // A reconnection that began and ended while this thread was busy.
        if (!latch.IsSet() && m_dispatcher.SessionRecord().IsRecoveryUntold()) return kRecovery;
        if (latch.IsSet()) return kLatch;
        if (m_stopFlag.load(std::memory_order_acquire) || !hand.Done() || m_queue.HasMessages()) return kQueue;
        return -1;
    };
    // Messages often come in quick succession: looking again for a short while costs
    // less than putting the thread to sleep and waking it for the next one.
    const auto spinUntil = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    for (unsigned round = 0;; ++round) {
        if (const int signalled = found(); signalled >= 0) return signalled;
        if ((round & 63) == 63 && std::chrono::steady_clock::now() >= spinUntil) break;
        platform::CpuRelax();
    }
    if (!m_queue.PrepareToWait()) return kQueue;
    return platform::WaitAny(events, -1);
}

void CallbackChannel::GatherBriefly() const noexcept {
    // A burst taken message by message makes the pushers and this thread fight over
    // the queue's lock for each one; a moment's patience (well under a microsecond)
    // lets the burst be taken in one hold.
    for (int round = 0; round < kGatherRounds && m_queue.Size() < kGatherTarget; ++round) platform::CpuRelax();
}

QXA_CATCHES_FORCED_UNWIND void CallbackChannel::RunLoop() {
    // Signalled: the current reconnection has been reported to the client.
    platform::Event latch(platform::EventMode::ManualReset, false);
    platform::Event& recovery = m_dispatcher.SessionRecord().recoveryEvent;
    platform::Waitable* const events[] = {&recovery, &latch, &m_queueEvent};
    // Taken from the queue and not yet delivered.
    CallbackQueue::Hand hand;

    for (;;) {
        // One failure costs at most the message or the step at hand: delivery goes on.
        try {
            const int signalled = AwaitWork(recovery, latch, events, hand);
            if (signalled < 0) throw std::runtime_error("the wait for the callback events failed");

            if (m_stopFlag.load()) {
                DrainForStop(hand);
                return;
            }

            if (signalled == kRecovery && !latch.IsSet()) {
                // Reported ahead of everything queued. A failed status must not hold
                // the queue back for the whole reconnection: it counts as reported.
                CConnectionData& record = m_dispatcher.SessionRecord();
                const uint32_t begun = record.reconnections.load();
                try {
                    const std::string status = m_dispatcher.BuildServerStatus();
                    if (!status.empty()) Deliver(ClientMessage(status, 1));
                } catch (const platform::ForcedUnwind&) {
                    throw;
                } catch (const std::exception& e) {
                    LogLoopFailure(m_logger, e.what());
                } catch (...) {
                    LogLoopFailure(m_logger, nullptr);
                }
                record.reconnectionsTold.store(begun);
                latch.Set();
            }

            if (signalled == kLatch && latch.IsSet()) {
                // The reconnection is over. Its later attempts belong to the one
                // told; one that begins during the pause is told next.
                CConnectionData& record = m_dispatcher.SessionRecord();
                const uint32_t attempts = record.reconnections.load();
                std::this_thread::sleep_for(kAfterRecovery);
                record.reconnectionsTold.store(attempts);
                latch.Reset();
                if (m_dispatcher.IsReady()) m_dispatcher.SendServerStatus();
            }

            if (signalled == kQueue || latch.IsSet()) {
                // Until the queue is found empty. Whatever makes the loop leave
                // messages behind is seen again by the next look for work.
                for (;;) {
                    // Left to the drain above, which knows where to end.
                    if (m_stopFlag.load()) break;
                    // A reconnection began and is not reported yet: report it first.
                    if (recovery.IsSet() && !latch.IsSet()) break;
                    if (hand.Done()) {
                        GatherBriefly();
                        if (m_queue.TakeBatch(hand) == 0) break;
                    }
                    DeliverFromHand(hand);
                }
            }

            if (recovery.IsSet() && latch.IsSet()) std::this_thread::sleep_for(kRecoveryPoll);
        } catch (const platform::ForcedUnwind&) {
            throw;
        } catch (const std::exception& e) {
            LogLoopFailure(m_logger, e.what());
            std::this_thread::sleep_for(kAfterLoopFailure);
        } catch (...) {
            LogLoopFailure(m_logger, nullptr);
            std::this_thread::sleep_for(kAfterLoopFailure);
        }
    }
}

QXA_CATCHES_FORCED_UNWIND void CallbackChannel::Deliver(const ClientMessage& message) {
    // A host that ended delivery, or may be gone, is not called.
    if (!IsDelivering()) return;
    // One reading of the registration per message, so the call and the log agree.
    const Registration registration = GetRegistration();
    const uint32_t mode = registration.mode;
    const Callback callback = registration.callback;
    const CallbackEx callbackEx = registration.callbackEx;
    try {
        char* copy = ToClientString(message.text);
        if (!copy) throw std::bad_alloc();
        // Timed only for the log line, so only when the level keeps it.
        const xclog::SeverityLevel level = xclog::MessageKindSeverity(message.kind);
        const bool logged = xclog::TrafficLogged(level);
        const auto start = logged ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        // Once handed over, the copy is the client's, whatever the callback does.
        if (mode == 0 && callback)
            callback(copy);
        else if (mode != 0 && callbackEx)
            callbackEx(copy, registration.userData);
        else
            FreeClientString(copy);
        if (logged) {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const long long micros = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000;
            xclog::LogTraffic(level, 'O', "[" + std::to_string(micros) + "u] " + message.text);
        }
    } catch (const platform::ForcedUnwind&) {
        throw;
    } catch (const std::exception& e) {
        LogDeliveryFailure(m_logger, e.what(), mode, callback, callbackEx);
    } catch (...) {
        LogDeliveryFailure(m_logger, nullptr, mode, callback, callbackEx);
    }
}

}  // namespace qxa

// The callback thread "clbk": the only thread that calls the client's callback.
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/TextBoundary.h"
#include "dispatcher/SrvDsp.h"
#include "platform/ThreadId.h"
#include "platform/ThreadName.h"
#include "platform/WaitAny.h"

namespace qxa {

namespace {

constexpr auto kRecoveryPoll = std::chrono::milliseconds(200);
constexpr auto kAfterRecovery = std::chrono::milliseconds(500);
// After a failure of the loop itself, so that a failure that repeats cannot spin.
constexpr auto kAfterLoopFailure = std::chrono::milliseconds(50);

const void* Address(CSrvDsp::Callback f) { return reinterpret_cast<const void*>(f); }
const void* Address(CSrvDsp::CallbackEx f) { return reinterpret_cast<const void*>(f); }

std::string CallbackNames(uint32_t mode, CSrvDsp::Callback callback, CSrvDsp::CallbackEx callbackEx) {
    std::ostringstream out;
    out << "exFlag(" << mode << "), pCF(" << Address(callback) << "), pCFEX(" << Address(callbackEx) << ")";
    return out.str();
}

// The failure line names the registration that was in force.
void LogDeliveryFailure(xclog::Logger& logger, const char* what, uint32_t mode, CSrvDsp::Callback callback,
                        CSrvDsp::CallbackEx callbackEx) noexcept {
    try {
        const std::string head = what ? std::string("Exception in client callback function: ") + what + ". "
                                      : std::string("Non standard exception in client callback function. ");
        xclog::WriteQuietly(logger, xclog::error, head + CallbackNames(mode, callback, callbackEx));
    } catch (...) {
    }
}

}  // namespace

bool CSrvDsp::StartCallbackThread() {
    std::lock_guard<std::mutex> guard(m_callbackThreadMutex);
    if (m_callbackThread.joinable()) return true;
    try {
        m_callbackThread = std::thread(&CSrvDsp::CallbackThreadProc, this);
    } catch (const std::system_error&) {
        return false;
    }
    m_callbackThreadStdId.store(m_callbackThread.get_id());
    // Messages queued while no thread ran (their signal was reset by the last
    // shutdown) are delivered now, not with the next push.
    if (!m_callbackQueue.IsEmpty()) m_callbackQueueEvent.Set();
    return true;
}

bool CSrvDsp::IsCallbackThread() const { return m_callbackThreadStdId.load() == std::this_thread::get_id(); }

bool CSrvDsp::IsCallbackThreadRunning() {
    std::lock_guard<std::mutex> guard(m_callbackThreadMutex);
    return m_callbackThread.joinable();
}

bool CSrvDsp::Shutdown() {
    if (IsCallbackThread()) {
        xclog::WriteQuietly(m_logger, xclog::error, "Shutdown refused: called on the callback thread");
        return false;
    }
    std::lock_guard<std::mutex> guard(m_callbackThreadMutex);
    xclog::WriteQuietly(m_logger, xclog::info, "Shutdown...");
    m_stopFlag.store(true);
    m_callbackQueueEvent.Set();
    // The notes document is saved here once the notes are part of the library.
    if (m_callbackThread.joinable()) {
        xclog::WriteQuietly(m_logger, xclog::info, "Waiting for callback thread...");
        m_callbackThread.join();
        m_callbackThreadStdId.store(std::thread::id());
        m_callbackThreadId.store(0);
    }
    m_callbackQueueEvent.Reset();
    m_stopFlag.store(false);
    xclog::WriteQuietly(m_logger, xclog::info, "Shutdown OK");
    return true;
}

void CSrvDsp::CallbackThreadProc(CSrvDsp* self) {
    try {
        platform::SetCurrentThreadName("clbk");
        self->m_callbackThreadStdId.store(std::this_thread::get_id());
        self->m_callbackThreadId.store(platform::CurrentThreadId());
        self->RunCallbackLoop();
    } catch (const std::exception& e) {
        xclog::WriteQuietly(self->m_logger, xclog::fatal, std::string("exception in ICT: ") + e.what());
    } catch (...) {
        xclog::WriteQuietly(self->m_logger, xclog::fatal, "Non-standard exception in ICT");
    }
}

void CSrvDsp::DrainForStop() {
    ClientMessage message;
    while (m_callbackQueue.Pop(message)) DeliverToClient(message);
}

void CSrvDsp::RunCallbackLoop() {
    // Signalled: the current reconnection has been reported to the client.
    platform::Event latch(platform::EventMode::ManualReset, false);
    platform::Event& recovery = m_sessionRecord.recoveryEvent;
    platform::Waitable* const events[] = {&recovery, &latch, &m_callbackQueueEvent};
    enum { kRecovery = 0, kLatch = 1, kQueue = 2 };

    for (;;) {
        // One failure costs at most the message or the step at hand: delivery goes on.
        try {
            const int signalled = platform::WaitAny(events, -1);
            if (signalled < 0) throw std::runtime_error("the wait for the callback events failed");

            if (m_stopFlag.load()) {
                DrainForStop();
                return;
            }

            if (signalled == kRecovery && !latch.IsSet()) {
                // Reported ahead of everything queued. A failed status must not hold
                // the queue back for the whole reconnection: it counts as reported.
                try {
                    const std::string status = BuildServerStatus();
                    if (!status.empty()) DeliverToClient(ClientMessage(status, 1));
                } catch (const std::exception& e) {
                    xclog::WriteQuietly(m_logger, xclog::fatal, std::string("exception in ICT: ") + e.what());
                } catch (...) {
                    xclog::WriteQuietly(m_logger, xclog::fatal, "Non-standard exception in ICT");
                }
                latch.Set();
            }

            if (signalled == kLatch && latch.IsSet()) {
                // The reconnection is over.
                std::this_thread::sleep_for(kAfterRecovery);
                latch.Reset();
                if (IsReady()) SendServerStatus();
            }

            if (signalled == kQueue || latch.IsSet()) {
                ClientMessage message;
                while (!m_callbackQueue.IsEmpty()) {
                    if (recovery.IsSet() && !latch.IsSet()) {
                        // A reconnection began and is not reported yet: report it first.
                        m_callbackQueueEvent.Set();
                        break;
                    }
                    if (!m_callbackQueue.Pop(message)) break;
                    DeliverToClient(message);
                }
            }

            if (recovery.IsSet() && latch.IsSet()) std::this_thread::sleep_for(kRecoveryPoll);
        } catch (const std::exception& e) {
            xclog::WriteQuietly(m_logger, xclog::fatal, std::string("exception in ICT: ") + e.what());
            std::this_thread::sleep_for(kAfterLoopFailure);
        } catch (...) {
            xclog::WriteQuietly(m_logger, xclog::fatal, "Non-standard exception in ICT");
            std::this_thread::sleep_for(kAfterLoopFailure);
        }
    }
}

void CSrvDsp::DeliverToClient(const ClientMessage& message) noexcept {
    // One reading of the registration per message, so the call and the log agree.
    const uint32_t mode = m_callbackMode.load();
    const Callback callback = m_callback.load();
    const CallbackEx callbackEx = m_callbackEx.load();
    try {
        char* copy = ToClientString(message.text);
        if (!copy) throw std::bad_alloc();
        const auto start = std::chrono::steady_clock::now();
        // Once handed over, the copy is the client's, whatever the callback does.
        if (mode == 0 && callback)
            callback(copy);
        else if (mode != 0 && callbackEx)
            callbackEx(copy, m_callbackUserData.load());
        else
            FreeClientString(copy);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const long long micros = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000;
        xclog::LogTraffic(xclog::MessageKindSeverity(message.kind), 'O',
                          "[" + std::to_string(micros) + "u] " + message.text);
    } catch (const std::exception& e) {
        LogDeliveryFailure(m_logger, e.what(), mode, callback, callbackEx);
    } catch (...) {
        LogDeliveryFailure(m_logger, nullptr, mode, callback, callbackEx);
    }
}

}  // namespace qxa

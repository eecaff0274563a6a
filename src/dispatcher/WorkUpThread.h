#pragma once
// The connection's WorkUp thread ("main"): runs the state pump, owns the queue the
// posted commands arrive in, and is joined, never killed. Start returns once the
// thread has made its queue, so that nothing posted after the start is lost.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <thread>

#include "dispatcher/WorkUpThreadHost.h"
#include "platform/Event.h"
#include "platform/Mutex.h"
#include "platform/ThreadMessageQueue.h"

namespace qxa {

class WorkUpThread final : public IWorkUpThreadHost {
public:
    // Told on the new thread the id its queue is addressed by once the queue exists,
    // and 0 just before the queue goes (the thread ends).
    using QueueHook = std::function<void(uint32_t threadId)>;

    explicit WorkUpThread(QueueHook onQueue = {});
    // Joins a thread still running: the owner ends the connection first.
    ~WorkUpThread() override;
    WorkUpThread(const WorkUpThread&) = delete;
    WorkUpThread& operator=(const WorkUpThread&) = delete;

    // False when a thread is still to be joined or the thread cannot be made. An
    // exception that leaves the body is logged and ends the thread.
    bool Start(std::function<void()> body) override;
    bool HasThread() const override;
    // False, doing nothing, on the thread itself (it cannot wait for its own end).
    bool Join(std::chrono::milliseconds limit) override;
    uint64_t RunId() const override;
    bool JoinRun(uint64_t run, std::chrono::milliseconds limit) override;

    // The running thread's id (its queue's address), 0 when none runs.
    uint32_t ThreadId() const { return m_threadId.load(); }
    bool IsWorkUpThread() const;

    // The calling thread's queue when it is a WorkUp thread, else null.
    static platform::ThreadMessageQueue* QueueOfThisThread();

private:
    void Proc(const std::function<void()>& body, uint64_t runId);

    const QueueHook m_onQueue;
    mutable platform::Mutex m_mutex;  // Start, Join and HasThread from command threads
    std::thread m_thread QXA_GUARDED_BY(m_mutex);
    // The number of the thread started last, and of the last one whose body has
    // returned: a wait for one run is never taken over by the next. The end has a
    // lock of its own, so that a wait holds nothing that Start or Join needs.
    uint64_t m_run QXA_GUARDED_BY(m_mutex) = 0;
    platform::Mutex m_endMutex;
    uint64_t m_endedRun QXA_GUARDED_BY(m_endMutex) = 0;
    std::condition_variable m_endedChanged;
    std::atomic<uint32_t> m_threadId{0};
    std::atomic<bool> m_queueMade{false};
    platform::Event m_ready{platform::EventMode::ManualReset, false};
};

}  // namespace qxa

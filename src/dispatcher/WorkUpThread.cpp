/*
 * Runs one body at a time on a thread of its own and lets other threads wait for a particular run
 * to end. Start numbers the run, launches Proc and blocks until Proc has signalled whether its
 * queue exists; Proc then runs the body, withdraws the queue and records the run as ended. JoinRun
 * waits for that record under m_endMutex, and takes m_mutex again only to join. An ended thread
 * still counts as held until it is joined, and Start refuses meanwhile.
 */
#include "dispatcher/WorkUpThread.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "common/Log.h"
#include "platform/ThreadName.h"

namespace qxa {

namespace {

// Points into Proc's stack, so Proc clears it before the queue is destroyed.
thread_local platform::ThreadMessageQueue* t_queue = nullptr;

using xclog::LogQuietly;

}  // namespace

WorkUpThread::WorkUpThread(QueueHook onQueue) : m_onQueue(std::move(onQueue)) {}

WorkUpThread::~WorkUpThread() {
    platform::MutexLock lock(m_mutex);
    if (!m_thread.joinable()) return;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();  // the thread ends by itself right after
        return;
    }
    m_thread.join();
}

platform::ThreadMessageQueue* WorkUpThread::QueueOfThisThread() { return t_queue; }

bool WorkUpThread::IsWorkUpThread() const {
    platform::MutexLock lock(m_mutex);
    return m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
}

bool WorkUpThread::HasThread() const {
    platform::MutexLock lock(m_mutex);
    return m_thread.joinable();
}

uint64_t WorkUpThread::RunId() const {
    platform::MutexLock lock(m_mutex);
    return m_run;
}

bool WorkUpThread::Start(std::function<void()> body) {
    platform::MutexLock lock(m_mutex);
    if (m_thread.joinable()) return false;
    // The event is manual-reset: left set by an earlier run, it would let the wait below pass
    // before the new queue exists.
    m_ready.Reset();
    m_queueMade.store(false);
    const uint64_t run = m_run + 1;
    try {
        m_thread = std::thread([this, run, work = std::move(body)] { Proc(work, run); });
    } catch (const std::exception& e) {
        LogQuietly(xclog::fatal, std::string("WorkUp thread not started: ") + e.what());
        return false;
    }
    // Taken only once the thread exists, so a failed creation leaves RunId unchanged.
    m_run = run;
    // The thread does nothing that can block before it is ready.
    m_ready.Wait(-1);
    if (m_queueMade.load()) return true;
    m_thread.join();
    return false;
}

bool WorkUpThread::Join(std::chrono::milliseconds limit) { return JoinRun(RunId(), limit); }

bool WorkUpThread::JoinRun(uint64_t run, std::chrono::milliseconds limit) {
    {
        platform::MutexLock lock(m_mutex);
        // A later run exists only once this one was joined.
        if (run != m_run || !m_thread.joinable()) return true;
        if (m_thread.get_id() == std::this_thread::get_id()) return false;
    }
    {
        // Runs end in the order they start, so the mark only grows.
        platform::UniqueLock lock(m_endMutex);
        const auto ended = [&]() QXA_NO_THREAD_SAFETY_ANALYSIS { return m_endedRun >= run; };
        if (limit.count() < 0)
            m_endedChanged.wait(lock.Native(), ended);
        else if (!m_endedChanged.wait_for(lock.Native(), limit, ended))
            return false;
    }
    // Example: while this caller waited for run 3, another joined it and started run 4; m_run is
    // now 4, and the new thread is left alone.
    platform::MutexLock lock(m_mutex);
    // Another waiter, or the next connect, may have joined it meanwhile.
    if (m_run == run && m_thread.joinable()) m_thread.join();
    return true;
}

void WorkUpThread::Proc(const std::function<void()>& body, uint64_t runId) {
    platform::SetCurrentThreadName("main");
    std::optional<platform::ThreadMessageQueue> queue;
    try {
        queue.emplace();
        t_queue = &*queue;
        m_threadId.store(queue->OwnerThreadId());
        // Start still holds m_mutex here, so a hook that calls HasThread or RunId would deadlock.
        if (m_onQueue) m_onQueue(queue->OwnerThreadId());
        // Set last: if the hook throws, the body is skipped and Start returns false.
        m_queueMade.store(true);
    } catch (const std::exception& e) {
        LogQuietly(xclog::fatal, std::string("WorkUp thread has no queue: ") + e.what());
    } catch (...) {
        LogQuietly(xclog::fatal, "WorkUp thread has no queue");
    }
    const bool run = m_queueMade.load();
    m_ready.Set();
    if (run) {
        try {
            body();
        } catch (const std::exception& e) {
            LogQuietly(xclog::fatal, std::string("WorkUp thread exception: ") + e.what());
        } catch (...) {
            LogQuietly(xclog::fatal, "WorkUp thread non-standard exception");
        }
    }
    // An exception escaping here would end the process, and waiters need the end mark below.
    try {
        if (m_onQueue) m_onQueue(0);
    } catch (...) {
        LogQuietly(xclog::error, "WorkUp thread: the end of its queue was not told");
    }
    m_threadId.store(0);
    t_queue = nullptr;
    queue.reset();
    {
        platform::MutexLock lock(m_endMutex);
        m_endedRun = runId;
    }
    m_endedChanged.notify_all();
}

}  // namespace qxa

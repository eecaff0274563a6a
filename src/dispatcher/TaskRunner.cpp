#include "dispatcher/TaskRunner.h"

#include <chrono>
#include <exception>

#include "common/Log.h"

namespace qxa {

namespace xc {

namespace {

using SystemTime =
    std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<int64_t, std::ratio<1, 10000000>>>;

SystemTime ToTimePoint(int64_t due) { return SystemTime(SystemTime::duration(due)); }

}  // namespace

TaskRunnerThread::TaskRunnerThread(std::string name) : m_name(std::move(name)) {}

TaskRunnerThread::~TaskRunnerThread() { Stop(); }

int64_t TaskRunnerThread::Now() {
    return std::chrono::time_point_cast<SystemTime::duration>(std::chrono::system_clock::now())
        .time_since_epoch()
        .count();
}

void TaskRunnerThread::Start() {
    platform::MutexLock control(m_controlMutex);
    {
        platform::MutexLock lock(m_mutex);
        if (m_running) return;
        // Running from here on, so that a task posted as soon as Start returns is kept.
        m_running = true;
        m_stopRequested = false;
    }
    try {
        m_thread = std::thread([this] { Loop(); });
    } catch (...) {
        platform::MutexLock lock(m_mutex);
        m_running = false;
        throw;
    }
}

void TaskRunnerThread::Stop() {
    platform::MutexLock control(m_controlMutex);
    {
        platform::MutexLock lock(m_mutex);
        if (!m_running) return;
        m_stopRequested = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    platform::MutexLock lock(m_mutex);
    m_stopRequested = false;
}

bool TaskRunnerThread::IsRunning() const {
    platform::MutexLock lock(m_mutex);
    return m_running;
}

void TaskRunnerThread::Post(Task task) {
    {
        platform::MutexLock lock(m_mutex);
        if (!m_running || m_stopRequested) return;
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_all();
}

void TaskRunnerThread::PostDelayed(Task task, int64_t due) {
    {
        platform::MutexLock lock(m_mutex);
        if (!m_running || m_stopRequested) return;
        m_delayed.push(Delayed{due, m_nextOrder++, std::move(task)});
    }
    m_wake.notify_all();
}

void TaskRunnerThread::RunTask(const Task& task) noexcept {
    // A task handles its own failures; one that does not must not end the process.
    try {
        task();
    } catch (const std::exception& e) {
        xclog::Log(xclog::error, m_name + ": task failed: " + e.what());
    } catch (...) {
        try {
            xclog::Log(xclog::error, m_name + ": task failed: unknown exception");
        } catch (...) {
        }
    }
}

void TaskRunnerThread::Loop() {
    for (;;) {
        Task immediate;
        Task delayed;
        // Declared before the lock, so that they are destroyed after it is released.
        std::deque<Task> droppedQueue;
        DelayedHeap droppedDelayed;
        {
            platform::UniqueLock lock(m_mutex);
            for (;;) {
                if (m_stopRequested) break;
                if (!m_queue.empty()) break;
                if (m_delayed.empty()) {
                    m_wake.wait(lock.Native());
                    continue;
                }
                const int64_t due = m_delayed.top().due;
                if (Now() >= due) break;
                // A new post, an earlier task or a stop wakes the wait before the due time.
                m_wake.wait_until(lock.Native(), ToTimePoint(due));
            }
            if (m_stopRequested) {
                // Pending work is dropped, outside the lock (a task's destructor may post).
                m_running = false;
                droppedQueue.swap(m_queue);
                droppedDelayed.swap(m_delayed);
                m_nextOrder = 0;
                return;
            }
            if (!m_queue.empty()) {
                immediate = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (!m_delayed.empty() && Now() >= m_delayed.top().due) {
                delayed = std::move(const_cast<Delayed&>(m_delayed.top()).task);
                m_delayed.pop();
            }
        }
        if (immediate) RunTask(immediate);
        if (delayed) RunTask(delayed);
    }
}

}  // namespace xc

}  // namespace qxa

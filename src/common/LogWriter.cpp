/*
 * Runs one background thread that sleeps until records are queued, drains them, pauses briefly and
 * looks again. Wake and Stop set a flag under the mutex and then signal the condition variable Run
 * waits on. Run raises m_idle before it checks for work and lowers it after the wait, so Notify
 * takes the mutex only around a sleep.
 */
#include "common/LogWriter.h"

#include <utility>

#include "platform/ThreadName.h"

namespace qxa {

namespace xclog {

LogWriter::LogWriter(std::function<void()> drain, std::function<bool()> pending, const char* name)
    : m_drain(std::move(drain)), m_pending(std::move(pending)), m_name(name) {}

LogWriter::~LogWriter() { Stop(); }

void LogWriter::Start() {
    if (m_thread.joinable()) return;
    {
        platform::MutexLock lock(m_mutex);
        // A previous Stop leaves this flag true; without the reset the new thread would return at
        // once.
        m_stop = false;
        m_woken = false;
    }
    m_thread = std::thread([this] { Run(); });
}

void LogWriter::Stop() {
    if (!m_thread.joinable()) return;
    {
        platform::MutexLock lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    m_idle.store(false);
}

void LogWriter::Wake() noexcept {
    {
        platform::MutexLock lock(m_mutex);
        m_woken = true;
    }
    m_changed.notify_one();
}

void LogWriter::Run() {
    platform::SetCurrentThreadName(m_name);
    for (;;) {
        {
            platform::UniqueLock lock(m_mutex);
            m_idle.store(true, std::memory_order_seq_cst);
            while (!m_stop && !m_woken && !m_pending()) m_changed.wait(lock.Native());
            m_idle.store(false, std::memory_order_relaxed);
            if (m_stop) return;
            m_woken = false;
        }
        m_drain();
        // Gathers: records queued meanwhile go out together. A stop cuts it short.
        platform::UniqueLock lock(m_mutex);
        // The deadline is fixed once, so a wake-up does not lengthen the gathering.
        const auto until = std::chrono::steady_clock::now() + kGatherPeriod;
        while (!m_stop && m_changed.wait_until(lock.Native(), until) != std::cv_status::timeout) {
        }
    }
}

}  // namespace xclog

}  // namespace qxa

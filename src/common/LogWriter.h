#pragma once
// The thread that writes a log's queued records to its file, so that the thread
// that logs only formats a record into memory: the library's logs have one, and so
// has each asynchronous file logger. It drains at once when it
// is woken from its sleep; after a drain it gathers what comes for a moment
// (kGatherPeriod) and drains that in one write, so that a busy log costs one
// system call per period, not one per record, and no record waits much longer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>

#include "platform/Mutex.h"

namespace qxa {

namespace xclog {

class LogWriter {
public:
    static constexpr std::chrono::microseconds kGatherPeriod{1000};

    // drain: writes what is queued; pending: whether anything is; name: the thread's.
    LogWriter(std::function<void()> drain, std::function<bool()> pending, const char* name = "xclog");
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Starts the thread unless it runs.
    void Start();
    // Ends and joins the thread; what it left queued is the caller's to drain.
    void Stop();
    // After a record was queued: wakes the thread if it sleeps for want of work.
    void Notify() noexcept {
        // The record's size was stored in sequential order too, and the thread stores
        // m_idle before its last look at the queue: either it sees the record or we
        // see it idle.
        if (m_idle.load(std::memory_order_seq_cst)) Wake();
    }

private:
    void Wake() noexcept;
    void Run();

    const std::function<void()> m_drain;
    const std::function<bool()> m_pending;
    const char* const m_name;
    std::atomic<bool> m_idle{false};
    platform::Mutex m_mutex;
    std::condition_variable m_changed;
    bool m_woken QXA_GUARDED_BY(m_mutex) = false;
    bool m_stop QXA_GUARDED_BY(m_mutex) = false;
    // Started and stopped by one caller at a time (the logs' lifecycle lock).
    std::thread m_thread;
};

}  // namespace xclog

}  // namespace qxa

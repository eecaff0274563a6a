#pragma once
// A worker thread for the dispatcher's small tasks, run as soon as possible (Post) or at
// a point on the system clock (PostDelayed). It runs only between Start and Stop: a task
// posted while it is stopped is dropped, and a stop drops what is still pending.
//
// Each pass of the worker runs at most one immediate and one due delayed task, so the
// two kinds alternate while both wait. Delayed tasks with the same due time run in the
// order they were posted.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

namespace xc {

class TaskRunnerThread {
public:
    using Task = std::function<void()>;

    // The name is the runner's, for its log lines; the thread gets no name from it.
    explicit TaskRunnerThread(std::string name);
    virtual ~TaskRunnerThread();
    TaskRunnerThread(const TaskRunnerThread&) = delete;
    TaskRunnerThread& operator=(const TaskRunnerThread&) = delete;

    // Starting a running runner, or stopping a stopped one, does nothing. Stop returns
    // once the task that runs has ended; not to be called from a task.
    void Start();
    void Stop();
    bool IsRunning() const;

    void Post(Task task);
    // due: an absolute point on the system clock, in 100 ns since 1970-01-01 UTC.
    void PostDelayed(Task task, int64_t due);

    // The system clock now, on the scale of PostDelayed.
    static int64_t Now();
    const std::string& Name() const { return m_name; }

private:
    struct Delayed {
        int64_t due;
        uint64_t order;  // keeps tasks of one due time in their order
        Task task;
    };
    struct LaterFirst {
        bool operator()(const Delayed& a, const Delayed& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };
    using DelayedHeap = std::priority_queue<Delayed, std::vector<Delayed>, LaterFirst>;

    void Loop();
    void RunTask(const Task& task) noexcept;

    const std::string m_name;
    // Serialises Start and Stop; taken before m_mutex.
    platform::Mutex m_controlMutex;
    std::thread m_thread QXA_GUARDED_BY(m_controlMutex);

    mutable platform::Mutex m_mutex;
    std::condition_variable m_wake;  // work posted or a stop requested
    bool m_running QXA_GUARDED_BY(m_mutex) = false;
    bool m_stopRequested QXA_GUARDED_BY(m_mutex) = false;
    std::deque<Task> m_queue QXA_GUARDED_BY(m_mutex);
    DelayedHeap m_delayed QXA_GUARDED_BY(m_mutex);
    uint64_t m_nextOrder QXA_GUARDED_BY(m_mutex) = 0;
};

}  // namespace xc

}  // namespace qxa

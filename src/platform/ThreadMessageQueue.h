#pragma once
// A first-in-first-out queue of small messages owned by the thread that
// receives them, with an event that is signalled while messages wait. Other threads post to it directly or by the
// owner's thread id.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/Event.h"
#include "platform/Mutex.h"

namespace qxa {

namespace platform {

struct ThreadMessage {
    uint32_t id = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

class ThreadMessageQueue {
public:
    // Like the kernel's per-thread limit: a post to a full queue fails.
    static constexpr std::size_t kMaxMessages = 10000;

    // Made on the receiving thread and registered under its thread id.
    // Throws std::logic_error when that thread has a queue already, and
    // std::system_error when the event cannot be made.
    ThreadMessageQueue();
    // Unregisters; messages still queued are dropped.
    ~ThreadMessageQueue();

    ThreadMessageQueue(const ThreadMessageQueue&) = delete;
    ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

    uint32_t OwnerThreadId() const noexcept { return m_owner; }

    // Any thread. False when the queue is full.
    bool Post(const ThreadMessage& message) noexcept;

    // Takes the oldest message without waiting; false when there is none.
    bool Take(ThreadMessage& out) noexcept;

    bool IsEmpty() const noexcept;

    // Manual-reset: signalled while the queue holds messages.
    Event& NotEmptyEvent() noexcept { return m_notEmpty; }

    // Posts to the queue of the thread with that id; false when the thread
    // has no queue (not made yet, or gone) or the queue is full.
    static bool PostToThread(uint32_t threadId, const ThreadMessage& message) noexcept;

private:
    const uint32_t m_owner;
    mutable Mutex m_mutex;
    std::deque<ThreadMessage> m_queue QXA_GUARDED_BY(m_mutex);
    Event m_notEmpty{EventMode::ManualReset};
};

}  // namespace platform

}  // namespace qxa

#include "platform/ThreadMessageQueue.h"

#include <stdexcept>
#include <unordered_map>

#include "platform/ThreadId.h"

namespace qxa {

namespace platform {

namespace {

// The thread-id directory that posting by thread id goes through. A post holds
// its lock while it appends, so a queue cannot be destroyed under a post.
struct QueueDirectory {
    Mutex mutex;
    std::unordered_map<uint32_t, ThreadMessageQueue*> queues QXA_GUARDED_BY(mutex);
};

QueueDirectory& Directory() {
    static QueueDirectory directory;
    return directory;
}

}  // namespace

ThreadMessageQueue::ThreadMessageQueue() : m_owner(CurrentThreadId()) {
    QueueDirectory& dir = Directory();
    MutexLock lock(dir.mutex);
    if (!dir.queues.emplace(m_owner, this).second) {
        throw std::logic_error("this thread has a message queue already");
    }
}

ThreadMessageQueue::~ThreadMessageQueue() {
    QueueDirectory& dir = Directory();
    MutexLock lock(dir.mutex);
    dir.queues.erase(m_owner);
}

bool ThreadMessageQueue::Post(const ThreadMessage& message) noexcept {
    MutexLock lock(m_mutex);
    if (m_queue.size() >= kMaxMessages) return false;
    try {
        m_queue.push_back(message);
    } catch (...) {
        return false;
    }
    // Set under the lock so that Take cannot reset it after this append.
    m_notEmpty.Set();
    return true;
}

bool ThreadMessageQueue::Take(ThreadMessage& out) noexcept {
    MutexLock lock(m_mutex);
    if (m_queue.empty()) {
        m_notEmpty.Reset();
        return false;
    }
    out = m_queue.front();
    m_queue.pop_front();
    if (m_queue.empty()) m_notEmpty.Reset();
    return true;
}

bool ThreadMessageQueue::IsEmpty() const noexcept {
    MutexLock lock(m_mutex);
    return m_queue.empty();
}

bool ThreadMessageQueue::PostToThread(uint32_t threadId, const ThreadMessage& message) noexcept {
    QueueDirectory& dir = Directory();
    MutexLock lock(dir.mutex);
    const auto it = dir.queues.find(threadId);
    return it != dir.queues.end() && it->second->Post(message);
}

}  // namespace platform

}  // namespace qxa

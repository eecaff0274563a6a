#include "common/CallbackQueue.h"

#include "platform/CriticalSection.h"

namespace qxa {

bool CallbackQueue::Push(const ClientMessage& message) { return Push(ClientMessage(message)); }

bool CallbackQueue::Push(ClientMessage&& message) {
    platform::CriticalSectionLock guard(m_lock);
    const bool wasEmpty = m_queue.empty();
    const size_t size = message.text.size();
    m_queue.push_back(std::move(message));
    m_bytes += size;
    return wasEmpty;
}

bool CallbackQueue::Pop(ClientMessage& message) {
    platform::CriticalSectionLock guard(m_lock);
    if (m_queue.empty()) return false;
    // Moving a text cannot fail, so the head is never lost halfway.
    message = std::move(m_queue.front());
    m_bytes -= message.text.size();
    m_queue.pop_front();
    return true;
}

bool CallbackQueue::IsEmpty() {
    platform::CriticalSectionLock guard(m_lock);
    return m_queue.empty();
}

size_t CallbackQueue::Count() {
    platform::CriticalSectionLock guard(m_lock);
    return m_queue.size();
}

void CallbackQueue::GetStats(size_t& count, uint64_t& bytes) {
    platform::CriticalSectionLock guard(m_lock);
    count = m_queue.size();
    bytes = m_bytes;
}

}  // namespace qxa

#include "common/CallbackQueue.h"

#include <iterator>
#include <memory>

namespace qxa {

bool CallbackQueue::Push(const ClientMessage& message) { return Push(ClientMessage(message)); }

namespace {

// The pushing thread's vector for the texts of a delivered batch: they are freed outside
// the lock, and the vector, emptied but with its room, goes back with the next push.
// The queue's vectors then circulate between the threads instead of being allocated
// and freed at every message.
constexpr size_t kKeptSpentRoom = 256;  // messages; a larger vector is let go

// The slot is trivially destructible, so that a push from the thread's last destructors
// (or the process's, on the main thread) still reads it: once the owner has freed the
// vector, such a push uses a vector of its own.
struct SpentSlot {
    std::vector<ClientMessage>* spent = nullptr;
};
thread_local SpentSlot t_spentSlot;

struct SpentOwner {
    SpentOwner() : spent(std::make_unique<std::vector<ClientMessage>>()) { t_spentSlot.spent = spent.get(); }
    ~SpentOwner() { t_spentSlot.spent = nullptr; }
    SpentOwner(const SpentOwner&) = delete;
    SpentOwner& operator=(const SpentOwner&) = delete;
    std::unique_ptr<std::vector<ClientMessage>> spent;
};

}  // namespace

bool CallbackQueue::Push(ClientMessage&& message) {
    const size_t size = message.text.size();
    if (!t_spentSlot.spent) {
        // The first push of the thread makes its vector.
        thread_local SpentOwner owner;
    }
    std::vector<ClientMessage> ownSpent;  // once the thread's vector is gone
    std::vector<ClientMessage>& spent = t_spentSlot.spent ? *t_spentSlot.spent : ownSpent;  // empty
    bool wake = false;
    size_t queued = 0;
    {
        platform::BriefMutexLock guard(m_lock);
        m_queue.push_back(std::move(message));
        m_bytes += size;
        queued = QueuedLocked();
        wake = m_consumerWaits;
        m_consumerWaits = false;
        if (!m_spent.empty()) spent.swap(m_spent);
    }
    // Told once the lock is let go, so that a consumer looking for work does not come
    // for the lock while this push still holds it. A late store can leave the count
    // above the queue's, never at zero over a message; a take that finds less sets
    // it right.
    m_size.store(queued, std::memory_order_release);
    spent.clear();
    if (spent.capacity() > kKeptSpentRoom) std::vector<ClientMessage>().swap(spent);
    return wake;
}

void CallbackQueue::Taken() {
    if (m_head == m_queue.size()) {
        m_queue.clear();
        m_head = 0;
    } else if (m_head > kMaxBatch && m_head > m_queue.size() / 2) {
        // A long backlog taken a batch at a time: the taken front is let go now and then.
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
    m_size.store(QueuedLocked(), std::memory_order_release);
}

bool CallbackQueue::Pop(ClientMessage& message) {
    platform::BriefMutexLock guard(m_lock);
    if (QueuedLocked() == 0) return false;
    // Moving a text cannot fail, so the head is never lost halfway.
    message = std::move(m_queue[m_head++]);
    m_bytes -= message.text.size();
    Taken();
    return true;
}

size_t CallbackQueue::TakeBatch(Hand& hand, size_t most) {
    if (most > kMaxBatch) most = kMaxBatch;
    std::vector<ClientMessage> spent;  // the last batch, when the pushers have not collected the one before
    platform::BriefMutexLock guard(m_lock);
    // The last batch goes back in the same hold.
    if (m_spent.empty())
        m_spent.swap(hand.messages);
    else
        spent.swap(hand.messages);
    hand.next = 0;
    const size_t queued = QueuedLocked();
    if (queued == 0 || most == 0) {
        m_size.store(queued, std::memory_order_release);
        return 0;
    }
    if (m_head == 0 && queued <= most) {
        // The whole queue: the hand's empty vector, with its room, becomes the queue.
        hand.messages.swap(m_queue);
    } else {
        const size_t count = queued < most ? queued : most;
        const auto first = m_queue.begin() + static_cast<std::ptrdiff_t>(m_head);
        hand.messages.assign(std::make_move_iterator(first),
                             std::make_move_iterator(first + static_cast<std::ptrdiff_t>(count)));
        m_head += count;
    }
    hand.next = 0;
    uint64_t bytes = 0;
    for (const ClientMessage& message : hand.messages) bytes += message.text.size();
    m_bytes -= bytes;
    Taken();
    // Only the consumer changes the hand besides a drop, which holds this lock too.
    m_handGeneration = Generation(m_hand.load(std::memory_order_relaxed));
    m_hand.store((m_handGeneration << kGenerationShift) | (uint64_t(hand.messages.size()) << kCountShift) | bytes,
                 std::memory_order_release);
    return hand.messages.size();
}

bool CallbackQueue::TakeFromHand(Hand& hand) noexcept {
    const uint32_t dropBefore = m_dropBefore.load(std::memory_order_acquire);
    while (!hand.Done()) {
        const ClientMessage& front = hand.Front();
        const uint64_t one = (uint64_t(1) << kCountShift) | front.text.size();
        uint64_t word = m_hand.load(std::memory_order_acquire);
        do {
            if (Generation(word) != m_handGeneration || HandCount(word) == 0) {
                hand.messages.clear();
                hand.next = 0;
                return false;
            }
        } while (!m_hand.compare_exchange_weak(word, word - one, std::memory_order_acq_rel, std::memory_order_acquire));
        if (front.connection == 0 || front.connection >= dropBefore) return true;
        ++hand.next;  // of a connection dropped since the hand was taken
    }
    return false;
}

size_t CallbackQueue::DropAll() {
    std::vector<ClientMessage> dropped;  // freed outside the lock
    platform::BriefMutexLock guard(m_lock);
    const size_t count = QueuedLocked();
    dropped.swap(m_queue);
    m_head = 0;
    m_bytes = 0;
    m_size.store(0, std::memory_order_release);
    // A new generation: the consumer's next take from its hand finds it dropped.
    const uint64_t word = m_hand.load(std::memory_order_acquire);
    const uint64_t next = ((Generation(word) + 1) & 0xFF) << kGenerationShift;
    return count + static_cast<size_t>(HandCount(m_hand.exchange(next, std::memory_order_acq_rel)));
}

size_t CallbackQueue::DropConnections(uint32_t before) {
    std::vector<ClientMessage> kept;
    std::vector<ClientMessage> dropped;  // freed outside the lock
    platform::BriefMutexLock guard(m_lock);
    m_dropBefore.store(before, std::memory_order_release);
    const size_t queued = QueuedLocked();
    kept.reserve(queued);
    uint64_t bytes = 0;
    for (size_t i = m_head; i < m_queue.size(); ++i) {
        ClientMessage& message = m_queue[i];
        if (message.connection == 0 || message.connection >= before) {
            bytes += message.text.size();
            kept.push_back(std::move(message));
        }
    }
    dropped.swap(m_queue);
    m_queue.swap(kept);
    m_head = 0;
    m_bytes = bytes;
    m_size.store(m_queue.size(), std::memory_order_release);
    return queued - m_queue.size();
}

bool CallbackQueue::PrepareToWait() {
    platform::BriefMutexLock guard(m_lock);
    if (QueuedLocked() != 0) return false;
    m_consumerWaits = true;
    return true;
}

bool CallbackQueue::IsEmpty() {
    platform::BriefMutexLock guard(m_lock);
    return QueuedLocked() == 0 && HandCount(m_hand.load(std::memory_order_acquire)) == 0;
}

size_t CallbackQueue::Count() {
    platform::BriefMutexLock guard(m_lock);
    return QueuedLocked() + static_cast<size_t>(HandCount(m_hand.load(std::memory_order_acquire)));
}

size_t CallbackQueue::CountOutsideHand() {
    platform::BriefMutexLock guard(m_lock);
    return QueuedLocked();
}

void CallbackQueue::GetStats(size_t& count, uint64_t& bytes) {
    platform::BriefMutexLock guard(m_lock);
    const uint64_t hand = m_hand.load(std::memory_order_acquire);
    count = QueuedLocked() + static_cast<size_t>(HandCount(hand));
    bytes = m_bytes + HandBytes(hand);
}

}  // namespace qxa

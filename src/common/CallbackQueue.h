#pragma once
// The messages for the client on their way from the builders to the callback thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

// One complete XML message for the client (Windows-1251). The kind only chooses the
// severity of the delivery log line: 0 plain messages, 1 server status and connection
// messages, 2 orders, 3 trades, 4 clients, 5 positions, 6 client limits, 7 unions.
struct ClientMessage {
    ClientMessage() = default;
    explicit ClientMessage(std::string messageText, uint16_t messageKind = 0)
        : text(std::move(messageText)), kind(messageKind) {}
    explicit ClientMessage(uint16_t messageKind) : kind(messageKind) {}

    std::string text;
    uint16_t kind = 0;
    // The connection the message belongs to (numbered by the channel from 1), 0 for
    // one pushed between connections.
    uint32_t connection = 0;
};

inline std::ostream& operator<<(std::ostream& out, const ClientMessage& message) { return out << message.text; }

// First in, first out, between any number of producers and the one callback thread.
// The lock is never held while a message is delivered.
//
// The consumer takes messages a batch at a time (one lock for many messages) into
// its hand. Until it takes each one out of the hand for delivery, a message still
// counts as queued, and a drop discards it as it discards the queue. A delivered
// batch goes back to the queue, and the next push frees its texts: on the thread
// that made them, as a rule, which keeps the allocator from locking between the two.
class CallbackQueue {
public:
    // The consumer's hand: the batch and the index of the next message to deliver.
    struct Hand {
        std::vector<ClientMessage> messages;
        size_t next = 0;
        bool Done() const { return next == messages.size(); }
        size_t Left() const { return messages.size() - next; }
        ClientMessage& Front() { return messages[next]; }
    };

    // Both answer whether the consumer must be signalled: it said it would wait
    // (PrepareToWait) and nothing has been pushed since.
    bool Push(const ClientMessage& message);
    bool Push(ClientMessage&& message);
    // Takes the head; false on an empty queue, which is then left as it was.
    bool Pop(ClientMessage& message);

    // Hands the last batch back (it must be done) and moves up to `most` messages
    // from the head into the hand; answers how many.
    size_t TakeBatch(Hand& hand, size_t most = kMaxBatch);
    // The hand's next message is about to be delivered: true, and it no longer
    // counts; false when a drop has discarded the hand since it was taken (the hand
    // is then emptied here) or the rest of the hand belongs to dropped connections
    // (passed over). False leaves the hand done.
    bool TakeFromHand(Hand& hand) noexcept;
    // Drops the queue and whatever is in the consumer's hand; answers how many.
    size_t DropAll();
    // Drops the messages of the connections numbered below `before` (those of no
    // connection stay): from the queue at once, answering how many; from the
    // consumer's hand as it comes to them (TakeFromHand passes them over).
    size_t DropConnections(uint32_t before);

    // The consumer found nothing to do: true when the queue is empty, and the next
    // push then signals; false when there is something to take.
    bool PrepareToWait();
    // Without the lock, for a consumer that looks again before it waits: a hint, which
    // for a moment after a take may say more than is queued (the next take corrects
    // it), but never says none while a message waits.
    bool HasMessages() const noexcept { return Size() != 0; }
    size_t Size() const noexcept { return m_size.load(std::memory_order_acquire); }

    bool IsEmpty();
    size_t Count();
    // Of the queue alone, the hand not counted.
    size_t CountOutsideHand();
    // The count and the bytes of text, read together, the hand's included.
    void GetStats(size_t& count, uint64_t& bytes);

    static constexpr size_t kMaxBatch = 4096;

private:
    // The hand in one word, so that a reader sees its count and bytes of one moment
    // and a drop and a take cannot both have the same message: the drop generation
    // in the top 8 bits, the count in the next 16 and the bytes in the low 40.
    static constexpr int kCountShift = 40;
    static constexpr int kGenerationShift = 56;
    static constexpr uint64_t kBytesMask = (uint64_t(1) << kCountShift) - 1;
    static constexpr uint64_t kCountMask = (uint64_t(1) << (kGenerationShift - kCountShift)) - 1;
    static uint64_t HandCount(uint64_t word) { return (word >> kCountShift) & kCountMask; }
    static uint64_t HandBytes(uint64_t word) { return word & kBytesMask; }
    static uint64_t Generation(uint64_t word) { return word >> kGenerationShift; }

    size_t QueuedLocked() const QXA_REQUIRES(m_lock) { return m_queue.size() - m_head; }
    void Taken() QXA_REQUIRES(m_lock);

    alignas(64) platform::BriefMutex m_lock;  // a leaf: held for a few instructions
    uint64_t m_bytes QXA_GUARDED_BY(m_lock) = 0;
    // The messages from m_head on are queued; those before it are taken.
    std::vector<ClientMessage> m_queue QXA_GUARDED_BY(m_lock);
    size_t m_head QXA_GUARDED_BY(m_lock) = 0;
    std::vector<ClientMessage> m_spent QXA_GUARDED_BY(m_lock);  // delivered, to be freed
    bool m_consumerWaits QXA_GUARDED_BY(m_lock) = false;
    // Each on a cache line of its own: the consumer reads them while it looks for
    // work, and must not pull the lock's line away from the pushers as it does.
    alignas(64) std::atomic<size_t> m_size{0};  // of the queue, for HasMessages
    alignas(64) std::atomic<uint64_t> m_hand{0};
    uint64_t m_handGeneration = 0;  // the consumer's: the generation its hand was taken in
    // The messages of connections below this number are dropped (DropConnections).
    std::atomic<uint32_t> m_dropBefore{0};
};

}  // namespace qxa

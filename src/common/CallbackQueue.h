#pragma once
// The messages for the client on their way from the builders to the callback thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>

#include "platform/CriticalSection.h"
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
};

inline std::ostream& operator<<(std::ostream& out, const ClientMessage& message) { return out << message.text; }

// First in, first out, between any number of producers and the one callback thread.
// The lock is never held while a message is delivered.
class CallbackQueue {
public:
    // Both answer whether the queue was empty before: the consumer needs waking
    // only then.
    bool Push(const ClientMessage& message);
    bool Push(ClientMessage&& message);
    // Takes the head; false on an empty queue, which is then left as it was.
    bool Pop(ClientMessage& message);
    bool IsEmpty();
    size_t Count();
    // The count and the bytes of text, read together.
    void GetStats(size_t& count, uint64_t& bytes);

private:
    platform::CriticalSection m_lock;  // held for a few instructions, never with a time-out
    uint64_t m_bytes QXA_GUARDED_BY(m_lock) = 0;
    std::deque<ClientMessage> m_queue QXA_GUARDED_BY(m_lock);
};

}  // namespace qxa

#pragma once
// The server's messages of the session, in order of arrival; a batch names them
// by their position. No lock of its own: the cache holds it under its lock.
//
// The store keeps at most kMaxMessages: a server may send any number, and the
// store is read only by the output of the poll that brought them. Past the
// bound the oldest kTrimCount go at once, with one log line; the messages kept
// keep their positions.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "model/ServerMessage.h"

namespace qxa {

class CServerMessageStore {
public:
    static constexpr std::size_t kMaxMessages = 10000;
    static constexpr std::size_t kTrimCount = kMaxMessages / 4;

    // Appends the message (a reader's own is moved in); its position (the count of
    // messages added before it since Clear). -1, the message not kept, once the
    // positions of 32 bits are used up.
    int32_t AddMessage(CServerMessage message);
    // A copy of the message at the position: false, out untouched, for a
    // position below 0, not reached yet or of a message trimmed.
    bool GetMessageAt(int32_t index, CServerMessage* out) const;
    // The messages held.
    size_t GetMessageCount() const { return m_messages.size(); }
    void Clear() {
        m_messages.clear();
        m_first = 0;
        m_positionsUsedUp = false;
    }

private:
    std::deque<CServerMessage> m_messages;
    int64_t m_first = 0;  // the position of the oldest held
    bool m_positionsUsedUp = false;
};

}  // namespace qxa

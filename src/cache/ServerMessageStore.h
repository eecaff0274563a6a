#pragma once
// The server's messages of the session, in order of arrival; a batch names them
// by their position. No lock of its own: the cache holds it under its lock.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/ServerMessage.h"

namespace qxa {

class CServerMessageStore {
public:
    // Appends a copy of the message; its position in the list (the list's size - 1).
    int32_t AddMessage(const CServerMessage& message);
    // A copy of the message at the position: false, out untouched, for a
    // position below 0 or not below the list's size.
    bool GetMessageAt(int32_t index, CServerMessage* out) const;
    size_t GetMessageCount() const { return m_messages.size(); }
    void Clear() { m_messages.clear(); }

private:
    std::vector<CServerMessage> m_messages;
};

}  // namespace qxa

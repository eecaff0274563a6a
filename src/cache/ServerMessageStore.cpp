/*
 * Messages are only appended or cleared all together, so a position handed out keeps naming the
 * same message until the list is cleared.
 */
#include "cache/ServerMessageStore.h"

namespace qxa {

int32_t CServerMessageStore::AddMessage(const CServerMessage& message) {
    m_messages.push_back(message);
    return static_cast<int32_t>(m_messages.size() - 1);
}

bool CServerMessageStore::GetMessageAt(int32_t index, CServerMessage* out) const {
    if (index < 0 || static_cast<size_t>(index) >= m_messages.size() || !out) return false;
    *out = m_messages[static_cast<size_t>(index)];
    return true;
}

}  // namespace qxa

/*
 * Numbers messages by adding the position of the oldest one held to the deque's size, so trimming
 * the front does not renumber the rest.
 */
#include "cache/stores/ServerMessageStore.h"

#include <limits>
#include <utility>

#include "common/Log.h"

namespace qxa {

int32_t CServerMessageStore::AddMessage(CServerMessage message) {
    const int64_t position = m_first + static_cast<int64_t>(m_messages.size());
    if (position > std::numeric_limits<int32_t>::max()) {
        if (!m_positionsUsedUp) {
            XCLOG(xclog::warning) << "Server messages: positions used up, no more messages kept in this session";
            m_positionsUsedUp = true;
        }
        return -1;
    }
    // The position computed above survives the trim: with 10000 held from 0 the new message is
    // 10000; afterwards m_first is 2500, 7500 remain, and it lands at offset 7500.
    if (m_messages.size() >= kMaxMessages) {
        m_messages.erase(m_messages.begin(), m_messages.begin() + kTrimCount);
        m_first += kTrimCount;
        XCLOG(xclog::warning) << "Server messages: " << kTrimCount << " oldest dropped, " << m_messages.size()
                              << " kept";
    }
    m_messages.push_back(std::move(message));
    return static_cast<int32_t>(position);
}

bool CServerMessageStore::GetMessageAt(int32_t index, CServerMessage* out) const {
    // m_first is never negative, so this also turns away negative indexes before the unsigned
    // cast.
    if (!out || index < m_first) return false;
    const auto offset = static_cast<size_t>(index - m_first);
    if (offset >= m_messages.size()) return false;
    *out = m_messages[offset];
    return true;
}

}  // namespace qxa

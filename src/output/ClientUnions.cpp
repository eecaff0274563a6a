/*
 * Remembers the union of each counted client and turns a change of it into matching calls on the
 * caller's reference counter.
 */
#include "output/ClientUnions.h"

namespace qxa {

ClientUnions::Move ClientUnions::MoveClient(IdRefCounter& counts, uint32_t clientId, uint32_t unionId) {
    uint32_t old = 0;
    {
        platform::MutexLock lock(m_mutex);
        const auto it = m_unionOf.find(clientId);
        if (it != m_unionOf.end()) old = it->second;
        // Also covers a client not in the map that joins no union: both ids are 0.
        if (old == unionId) return {};
        if (unionId == 0) {
            m_unionOf.erase(clientId);
        } else {
            m_unionOf[clientId] = unionId;
        }
    }
    // Client 7 moving from union 3 to 5 releases 3, then adds a reference to 5.
    Move move;
    if (old != 0) {
        move.left = old;
        move.leftCount = counts.Release(old);
    }
    if (unionId != 0) {
        move.joined = unionId;
        move.joinedCount = counts.AddRef(unionId);
    }
    return move;
}

void ClientUnions::Clear() {
    platform::MutexLock lock(m_mutex);
    m_unionOf.clear();
}

}  // namespace qxa

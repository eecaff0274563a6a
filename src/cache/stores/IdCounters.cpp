/*
 * Counts changes per client in a map that takes no new ids once kMaxClients are held, while the
 * ids already in it go on counting.
 */
#include "cache/stores/IdCounters.h"

#include "common/Log.h"

namespace qxa {

uint32_t CIdCounters::IncIdCounter(uint32_t client) {
    const auto it = m_counts.find(client);
    if (it != m_counts.end()) return ++it->second;
    if (m_counts.size() >= kMaxClients) {
        // The flag limits the warning to one line until Clear resets it.
        if (!m_refused) {
            XCLOG(xclog::warning) << "Change counters: " << kMaxClients << " clients counted, client " << client
                                  << " and later new ones are not";
            m_refused = true;
        }
        return 0;
    }
    m_counts.emplace(client, 1);
    return 1;
}

uint32_t CIdCounters::GetIdCounter(uint32_t client) const {
    const auto it = m_counts.find(client);
    return it == m_counts.end() ? 0 : it->second;
}

}  // namespace qxa

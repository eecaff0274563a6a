/*
 * Looks a client's count up with find, so that asking about an uncounted client adds no entry.
 */
#include "cache/IdCounters.h"

namespace qxa {

uint32_t CIdCounters::GetIdCounter(uint32_t client) const {
    const auto it = m_counts.find(client);
    return it == m_counts.end() ? 0 : it->second;
}

}  // namespace qxa

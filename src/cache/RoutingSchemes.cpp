/*
 * Keeps each group's scheme list under one mutex. Lists go in whole and answers come out as
 * copies, so a caller keeps no reference into the map after the lock is released.
 */
#include "cache/RoutingSchemes.h"

#include <cstring>

namespace qxa {

void CRoutingSchemes::Put(uint32_t group, const CRoutingSchemeList& schemes) {
    platform::MutexLock lock(m_mutex);
    m_groups[group] = schemes;
}

bool CRoutingSchemes::Get(uint32_t group, CRoutingSchemeList& out) const {
    platform::MutexLock lock(m_mutex);
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return false;
    out = it->second;
    return true;
}

bool CRoutingSchemes::FindText(uint32_t group, uint8_t scheme, std::array<char, 13>& out) const {
    platform::MutexLock lock(m_mutex);
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return false;
    for (const CRoutingScheme& entry : it->second) {
        if (entry.id != scheme) continue;
        out = entry.text;
        // A stored text may fill all 13 bytes; zeroing the last one guarantees a terminated string
        // of at most 12 characters.
        out.back() = 0;
        return true;
    }
    return false;
}

uint8_t CRoutingSchemes::FindId(uint32_t group, const char* text) const {
    if (!text) return 0;
    platform::MutexLock lock(m_mutex);
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return 0;
    // The comparison stops at 13 bytes, so a longer text could match on its start alone; the
    // length test turns it away.
    for (const CRoutingScheme& entry : it->second)
        if (std::strncmp(entry.text.data(), text, entry.text.size()) == 0 && strnlen(text, 13) < 13) return entry.id;
    return 0;
}

size_t CRoutingSchemes::GroupCount() const {
    platform::MutexLock lock(m_mutex);
    return m_groups.size();
}

void CRoutingSchemes::Clear() {
    platform::MutexLock lock(m_mutex);
    m_groups.clear();
}

}  // namespace qxa

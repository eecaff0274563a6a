/*
 * Keeps one list of schemes per group and translates between a scheme's id and its text, with the
 * automatic scheme answered before any group is looked up.
 */
#include "cache/stores/RoutingSchemes.h"

#include <cstring>

namespace qxa {

bool CRoutingSchemes::PutRoutingScheme(uint32_t group, const CRoutingSchemeList& schemes) {
    // An empty list still makes the group known: GetRoutingSchemes then returns true with no
    // entries.
    m_groups[group] = schemes;
    return true;
}

bool CRoutingSchemes::GetRoutingSchemes(uint32_t group, CRoutingSchemeList& out) const {
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return false;
    out = it->second;
    return true;
}

bool CRoutingSchemes::GetGroupRoutingText(uint32_t group, uint8_t scheme, std::array<char, 13>& out) const {
    if (scheme == kAutoRouting) {
        out.fill(0);
        std::memcpy(out.data(), "AUTO", 4);
        return true;
    }
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return false;
    for (const CRoutingScheme& entry : it->second) {
        if (entry.id != scheme) continue;
        out = entry.text;
        // Guarantees a terminated string: at most 12 characters of the entry reach the caller.
        out.back() = 0;
        return true;
    }
    return false;
}

uint8_t CRoutingSchemes::GetGroupRoutingId(uint32_t group, const char* text) const {
    if (!text) return 0;
    if (std::strcmp(text, "Auto") == 0) return kAutoRouting;
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return 0;
    // The length test rejects a text of 13 or more characters, which could otherwise match a full
    // entry on its first 13.
    for (const CRoutingScheme& entry : it->second)
        if (std::strncmp(entry.text.data(), text, entry.text.size()) == 0 && strnlen(text, 13) < 13) return entry.id;
    return 0;
}

}  // namespace qxa

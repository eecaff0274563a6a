/*
 * Keeps the route list of each scheme behind one reader-writer lock: storing and clearing take the
 * write guard, and lookups search under a read guard. Results leave as copies, so a caller may go
 * on using an entry after a later Put has replaced the list. A scheme id that is not in the map
 * gives false or 0, not an empty list.
 */
#include "model/RoutingSchemes.h"

#include "model/FixedChars.h"

namespace qxa {

void CRoutingSchemes::Put(uint8_t schemeId, const std::vector<CRoutingEntry>& entries) {
    CWriteGuard guard(m_lock);
    m_schemes[schemeId] = entries;
}

bool CRoutingSchemes::Get(uint8_t schemeId, std::vector<CRoutingEntry>& out) const {
    CReadGuard guard(m_lock);
    const auto found = m_schemes.find(schemeId);
    if (found == m_schemes.end()) return false;
    out = found->second;
    return true;
}

bool CRoutingSchemes::FindRoute(uint8_t schemeId, uint8_t routeId, CRoutingEntry& out) const {
    CReadGuard guard(m_lock);
    const auto found = m_schemes.find(schemeId);
    if (found == m_schemes.end()) return false;
    for (const CRoutingEntry& entry : found->second) {
        if (entry.routeId == routeId) {
            out = entry;
            return true;
        }
    }
    return false;
}

uint8_t CRoutingSchemes::FindRouteByText(uint8_t schemeId, std::string_view code) const {
    CReadGuard guard(m_lock);
    const auto found = m_schemes.find(schemeId);
    if (found == m_schemes.end()) return 0;
    for (const CRoutingEntry& entry : found->second)
        if (FixedCharsView(entry.code) == code) return entry.routeId;
    return 0;
}

bool CRoutingSchemes::GetRouteText(uint8_t schemeId, uint8_t routeId, std::string& out) const {
    out.clear();
    if (routeId == kRouteAuto) {
        out = kRouteAutoText;
        return true;
    }
    // No guard is taken here, because FindRoute takes the read guard itself; the text is then made
    // from the local copy.
    CRoutingEntry entry;
    if (!FindRoute(schemeId, routeId, entry)) return false;
    out = FixedCharsView(entry.code);
    return true;
}

void CRoutingSchemes::Clear() {
    CWriteGuard guard(m_lock);
    m_schemes.clear();
}

}  // namespace qxa

/*
 * Copies what messages show of a security on a board into a map, so that Get needs no cache. Add
 * fills the map first; Get only reads it.
 */
#include "output/MarketBoards.h"

#include "cache/stores/CacheStores.h"
#include "common/XmlEscape.h"

namespace qxa {

const MarketBoard& MarketBoards::Add(const CacheStores& s, uint16_t secid, uint16_t board) {
    // Security 1 on board 2 has the key 65538. A repeated pair returns the first copy without
    // refreshing it.
    auto [it, added] = m_boards.try_emplace(Key(secid, board));
    if (!added) return it->second;
    MarketBoard& out = it->second;
    out.boardCode = XmlEscape(s.lists.GetBoardCode(board));
    // For an unknown security the board code is kept and the other fields stay at their defaults.
    if (const CSecurity* security = s.securities.Get(secid)) {
        out.known = true;
        out.kind = security->m_bySecType;
        out.decimals = security->GetBoardDecimals(board);
        out.zoneOffset = security->m_timeOffset;
        out.secCode = XmlEscape(security->DisplayCode());
    }
    return out;
}

const MarketBoard& MarketBoards::Get(uint16_t secid, uint16_t board) const {
    // Static because the function returns a reference that must outlive the call.
    static const MarketBoard kUnknown;
    const auto it = m_boards.find(Key(secid, board));
    return it == m_boards.end() ? kUnknown : it->second;
}

}  // namespace qxa

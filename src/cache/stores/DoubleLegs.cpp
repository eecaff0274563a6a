/*
 * Stores each double-leg group as three map entries, one per member, so that FindOthers needs a
 * single lookup whichever member the caller has.
 */
#include "cache/stores/DoubleLegs.h"

namespace qxa {

void CDoubleLegs::PutDoubleleg(uint16_t secid, uint16_t board, uint16_t firstSecid, uint16_t firstBoard,
                               uint16_t secondSecid, uint16_t secondBoard) {
    // The place is part of the key, so an instrument can be the composite of one group and a leg
    // of another without the entries colliding.
    const CLegInstrument composite{secid, board, kLegComposite};
    const CLegInstrument first{firstSecid, firstBoard, kLegFirst};
    const CLegInstrument second{secondSecid, secondBoard, kLegSecond};
    m_entries[composite] = {first, second};
    m_entries[first] = {composite, second};
    m_entries[second] = {composite, first};
}

std::optional<std::array<CLegInstrument, 2>> CDoubleLegs::FindOthers(uint16_t secid, uint16_t board,
                                                                     uint8_t place) const {
    const auto it = m_entries.find(CLegInstrument{secid, board, place});
    if (it == m_entries.end()) return std::nullopt;
    return it->second;
}

}  // namespace qxa

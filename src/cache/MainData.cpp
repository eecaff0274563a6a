/*
 * Keeps two bit masks per client, one of marks and one of markets.
 */
#include "cache/MainData.h"

namespace qxa {

uint8_t CMainData::MarkClient(uint32_t client, uint8_t mask) {
    uint8_t& mark = m_ClientMarks[client];
    // Copied before the OR so the caller can tell which bits are new: mark 1 with mask 3 returns 1
    // and leaves 3.
    const uint8_t previous = mark;
    mark = static_cast<uint8_t>(mark | mask);
    return previous;
}

// Market 3 sets bit 2; kAllMarkets or any higher number replaces the mask instead of being
// shifted.
void CMainData::MarkClientMarket(uint32_t client, uint32_t market) {
    uint32_t& mask = m_ClientMarkets[client];
    if (market >= kAllMarkets) {
        mask = kAllMarkets;
        return;
    }
    // Unsigned arithmetic: market 0 wraps to bit 31.
    mask |= uint32_t{1} << ((market - 1) % 32);
}

}  // namespace qxa

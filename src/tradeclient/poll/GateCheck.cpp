/*
 * Compares two readings of the pipe status and picks the first flagged market that a newly set bit
 * opens and that has securities.
 */
#include "tradeclient/poll/GateCheck.h"

#include <algorithm>

namespace qxa {

std::optional<uint8_t> FindOpenedGate(const std::vector<CMarket>& markets, uint32_t pipeAtStart, uint32_t pipeNow,
                                      const std::function<bool(uint8_t market)>& hasNoSecurityFrom) {
    const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(markets.size()), kGateMarkets);
    uint32_t mask = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (markets[i].pipeFlag) mask |= 1u << i;
    // Bits already on drop out: from 0x1 to 0x20001 leaves bit 17, opening market 17 and, shifted,
    // market 1, if flagged.
    const uint32_t turnedOn = pipeNow & ~pipeAtStart;
    // The two halves both speak for markets 0 to 15; the wider mask keeps 16 to 18.
    const uint32_t opened = (turnedOn | (turnedOn >> 16)) & mask;
    for (uint32_t i = 0; i < count; ++i) {
        if ((opened & (1u << i)) && !hasNoSecurityFrom(static_cast<uint8_t>(i))) return static_cast<uint8_t>(i);
    }
    return std::nullopt;
}

}  // namespace qxa

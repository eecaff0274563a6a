#pragma once
// The positions message of one client from the cache: its security positions,
// then its money positions, inside one "positions" element (kind 5).
#include <cstdint>
#include <string>
#include <vector>

#include "output/PositionSettings.h"

namespace qxa {

class CTSCache;
class IOutputHost;

struct ClientPositionsText {
    bool clientKnown = false;
    // The sec_position and money_position lines; empty when there is nothing to show.
    std::string body;
    // Securities of the lines that the cache does not know.
    std::vector<uint16_t> unknownSecurities;
};

// Nothing while position reports are off; nothing but clientKnown false for a
// client the cache does not hold.
ClientPositionsText WriteClientPositions(const CTSCache& cache, uint32_t clientId, const PositionSettings& settings,
                                         bool withEquity);

// Pushes the client's positions as "<positions>...</positions>" with kind 5, or
// "<error>Trade on unknown client.</error>" (kind 0) for a client the cache does
// not hold; nothing for a client with nothing to show. The unknown securities
// are left in the cache's pending securities for the next poll to inquire.
void SendPositionsOfClient(IOutputHost& host, CTSCache& cache, uint32_t clientId, const PositionSettings& settings,
                           bool withEquity);

}  // namespace qxa

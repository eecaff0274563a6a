#pragma once
// A security's subscription counts per board: quotations, quotes (order book)
// and all trades. A board is in a map only while its count is at least 1.
#include <cstdint>
#include <map>

namespace qxa {

struct CSecBoardCounters {
    std::map<uint16_t, int32_t> quotations;
    std::map<uint16_t, int32_t> quotes;
    std::map<uint16_t, int32_t> allTrades;

    // Adds a non-zero delta to the board's count; a count below 1 leaves the map,
    // and a negative delta for an absent board changes nothing.
    static void Add(std::map<uint16_t, int32_t>& counts, uint16_t board, int32_t delta);
};

}  // namespace qxa

#pragma once
// What the quotes, all-trades and ticks messages show of a security on a board,
// copied from the cache in one visit per message, so that a message of many
// thousand lines takes the cache's lock once and keeps nothing of the cache.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace qxa {

struct CacheStores;

struct MarketBoard {
    bool known = false;      // the cache holds the security
    uint8_t kind = 0;        // the security's kind
    uint8_t decimals = 0;    // of the board's pit, else the security's default
    int32_t zoneOffset = 0;  // the security's, seconds
    std::string secCode;     // escaped; twelve question marks for a security without a code
    std::string boardCode;   // escaped, from the board list; empty for a board it does not hold
};

class MarketBoards {
public:
    // Copies the security's board once; call with the cache's lock held (inside Read).
    const MarketBoard& Add(const CacheStores& s, uint16_t secid, uint16_t board);
    // A pair that was not added reads as an unknown security on an unknown board.
    const MarketBoard& Get(uint16_t secid, uint16_t board) const;

private:
    static uint32_t Key(uint16_t secid, uint16_t board) { return uint32_t{secid} << 16 | board; }
    std::unordered_map<uint32_t, MarketBoard> m_boards;
};

// Futures and options always show their open interest.
inline bool IsDerivativesKind(uint8_t kind) { return kind == 4 || kind == 5; }

}  // namespace qxa

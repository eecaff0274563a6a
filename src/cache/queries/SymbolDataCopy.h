#pragma once
// A copy of a board's market data by security id, for a reader that keeps it
// past the cache's lock. The caller holds the cache's lock (CTSCache::Read).
#include <cstdint>
#include <map>

#include "cache/securities/QuoteEntry.h"

namespace qxa {

struct CacheStores;

// The board's quote table (CSecurity::UpdateSymbolData in mode 1) into `out`:
// the entries copied, 0 for a security the cache does not hold.
int32_t UpdateSymbolData(const CacheStores& stores, uint16_t secid, uint16_t board,
                         std::map<uint32_t, CQuoteEntry>& out);

}  // namespace qxa

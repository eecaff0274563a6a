#pragma once
// A board's book or values when they changed since the version a reader keeps,
// and whether they did: for readers that poll the cache instead of taking the
// poll's batch.
#include <cstdint>
#include <vector>

#include "cache/securities/QuoteEntry.h"

namespace qxa {

struct CacheStores;

inline constexpr uint8_t kSymbolValues = 0;
inline constexpr uint8_t kSymbolBook = 1;

// Mode 1: the book (the quote table, or the merged line book of quotes type 2)
// when the board's book version differs from `version`; mode 0: the best bid and
// offer from the values when the values version differs. The lines by price,
// lowest first; the new version and the board's decimals. The number of lines
// copied; 0 when nothing changed, or the security or the board is not there.
int32_t GetSymbolUpdate(const CacheStores& stores, uint16_t secid, std::vector<CQuoteEntry>& lines, uint32_t& version,
                        uint8_t& decimals, uint16_t board, uint8_t mode);
// Whether the board's book version differs from `version`.
bool IsBookChanged(const CacheStores& stores, uint16_t secid, uint32_t version, uint16_t board);
// The same with the book version for a security whose quotes type is not 0, and
// the values version for the others.
bool IsSymbolChanged(const CacheStores& stores, uint16_t secid, uint32_t version, uint16_t board);

}  // namespace qxa

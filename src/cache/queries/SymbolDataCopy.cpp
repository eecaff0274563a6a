/*
 * Leaves the copying to the security, asking for its quote table, and answers 0 without touching
 * `out` when the id is not held.
 */
#include "cache/queries/SymbolDataCopy.h"

#include "cache/stores/CacheStores.h"

namespace qxa {

int32_t UpdateSymbolData(const CacheStores& stores, uint16_t secid, uint16_t board,
                         std::map<uint32_t, CQuoteEntry>& out) {
    const CSecurity* security = stores.securities.Get(secid);
    return security ? security->UpdateSymbolData(out, board, kQuotesFromTable) : 0;
}

}  // namespace qxa

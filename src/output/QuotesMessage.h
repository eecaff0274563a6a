#pragma once
// The `quotes` message: the changes of the order books a poll brought, one
// `quote` per changed price level, for every security and board of the batch's
// market data in ascending order:
//   <quotes><quote secid="N"><board>B</board><seccode>S</seccode><price>P</price>
//   <yield>Y</yield><buy>Q</buy>|<sell>Q</sell></quote>...</quotes>
// A quantity of -1 says that the level is gone. The quote table gives its
// levels as the server sent them (a side left unchanged is not written); the
// line book gives each removed level with -1, then each new or changed one
// with its quantity, each with the line's source.
#include <cstdint>
#include <map>
#include <string>

#include "cache/securities/SymbolMap.h"
#include "output/MarketBoards.h"

namespace qxa {

class CTSCache;

// Collects the boards the market data names (call inside the cache's Read).
void AddQuoteBoards(const CacheStores& s, const std::map<uint16_t, CSymbolMap>& marketData, MarketBoards& boards);

// The whole message, or empty when no board carries a change (nothing is sent).
// A security the cache does not hold shows no seccode and no price: there are no
// decimals to write the price with.
std::string WriteQuotesMessage(const std::map<uint16_t, CSymbolMap>& marketData, const MarketBoards& boards);
std::string WriteQuotesMessage(const std::map<uint16_t, CSymbolMap>& marketData, const CTSCache& cache);

}  // namespace qxa

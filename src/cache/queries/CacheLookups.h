#pragma once
// Single-value look-ups and copies of the cache's records: board types by id,
// a market's flag, whether a security's market is one the rules single out, a
// security's theoretical price, a board's quote table and the keys of the
// securities by their subscriptions. They take the stores, not the cache: the
// caller holds the cache's lock (CTSCache::Read) and what they return is a copy.
//
// The whole board-type list, the parameter columns and a server message at a
// position are read through their stores (CReferenceLists::BoardTypes,
// CReferenceLists::SymbolColumns, CServerMessageStore::GetMessageAt): a Read
// that returns them hands out a copy.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cache/stores/CacheStores.h"

namespace qxa {

// The name (or the short code) of the board type of that id; false, `out`
// untouched, when no board type has it.
bool GetBoardTypeName(const CacheStores& stores, uint8_t typeId, std::string& out);
bool GetBoardTypeCode(const CacheStores& stores, uint8_t typeId, std::string& out);

// The third of the market's four flag bytes; 0 when no market has that id.
uint8_t GetMarketFlag3(const CacheStores& stores, uint8_t market);

// A security of market 1, 7 or 14, but not one of market 14 whose class letter
// is among the server's letters.
bool CheckSecurityMarket(const CacheStores& stores, const CSecurityData& security);

// The time that means now.
inline constexpr uint64_t kTimeNow = ~uint64_t(0);
// The security's theoretical price at time t (CSecurity::GetTheoreticalPrice
// with the price model); 100 for a security not held.
int32_t GetTheoreticalPrice(const CacheStores& stores, uint16_t secid, uint64_t t, OptionPriceFn price);

// A copy of the quote table of the security's board (65280 the primary, 65534
// the first pit); nullopt when the security is not held or the board has no
// market data.
std::optional<std::map<uint32_t, CQuoteEntry>> CopyQuoteTable(const CacheStores& stores, uint16_t secid,
                                                              uint16_t board);

// Subscription kinds of GetSecurityKeys' mask.
inline constexpr int32_t kKeysQuotations = 1;
inline constexpr int32_t kKeysQuotes = 2;
inline constexpr int32_t kKeysAllTrades = 4;
// The market-and-code keys in key order: with mask 0 of every security; with
// a positive mask of those that have, on some board, a subscription of one of
// the mask's kinds; with a negative mask (its absolute value naming the kinds)
// of those that lack one of them on every board.
std::vector<CSecurityKey> GetSecurityKeys(const CacheStores& stores, int32_t mask);

}  // namespace qxa

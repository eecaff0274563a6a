#pragma once
// The operations on securities that span stores (the securities with the
// reference lists, the events and the session values). They take the stores,
// not the cache: the caller holds the cache's lock (CTSCache::Read or Write).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cache/stores/CacheStores.h"

namespace qxa {

// Stores a security from a securities record or an inquiry reply. A security
// announced again takes the record's data in place and starts without market
// data (kind 17 keeps what it had); then the indexes, the security event and
// the pending entry marked asked. False, nothing stored, for a record whose
// pits carry more decimals than kMaxDecimals (logged) or whose id is 65535.
bool PutSecurity(CacheStores& stores, const CSecurityData& record);
bool PutSecurity(CacheStores& stores, CSecurityData&& record);

// Walks the markets in slot order (a market name compares its first 10
// characters); with a board code the security must have a board of it.
std::optional<CSecurityData> GetSecurityByCode(const CacheStores& stores, std::string_view code,
                                               std::string_view marketName, std::string_view boardCode);
std::optional<CSecurityData> FindSecurityByBoardName(const CacheStores& stores, std::string_view boardName,
                                                     std::string_view shortName);

// Marks every board of every security unsubscribed, then each listed board
// (a secid in the low 16 bits, the board in the high 16) of a held security
// subscribed, creating its market data when missing.
void SetSubscribedBoards(CacheStores& stores, const std::vector<uint32_t>& boards);
// Creates the board's market data when missing; false when the security or
// its pit for the board is not held.
bool EnsureSymbolData(CacheStores& stores, uint16_t secid, uint16_t board);

// One security event (its client-facing record) per all-clients subscriber of
// its kind; none for a market-14 security of instrument byte 7. True when any.
bool QueueSecurityEvent(CacheStores& stores, const CSecurityData& security);
// The event of one subscriber, with the name of the security's zone; false when
// the security has no client-facing record (nothing is deferred).
bool PutSecurityEvent(CacheStores& stores, const CSecurityData& security, uint64_t pointer, int32_t id);

// A status parameter (CSecurityStore::kStatus...) or an attribute
// (CSecurityStore::kAttr...) of a held security; each but the rate queues the
// security event.
void SetSecStatus(CacheStores& stores, uint16_t secid, uint64_t parameter, uint32_t value);
void SetSecAttribute(CacheStores& stores, uint16_t secid, uint8_t code, uint32_t value);

// Stores the board's new column values (kNoValue: unchanged); a list shorter
// than the board's columns updates the columns it has. With a price model, a
// kind-17 security's theoretical price refreshes its rate (into *newRate).
// Returns the direction of the last price (1, -1, 0 unchanged).
int32_t UpdateSecParams(CacheStores& stores, uint16_t secid, const std::vector<int32_t>& values, uint16_t board,
                        OptionPriceFn refreshRate = nullptr, uint32_t* newRate = nullptr);

// The security's own bits for client -1 or a client the caller does not
// know; kRightsUnknown for a security not held. With a client, the client's
// rights (the template byte, when given, from its risk template). The rights
// of a client named by its id are in ClientRights.h.
uint32_t GetSecurityRights(const CacheStores& stores, uint16_t secid, const CRightsClient* client = nullptr,
                           const uint8_t* templateFlags = nullptr);
inline bool IsSecurityTradeable(const CacheStores& stores, uint16_t secid) {
    return GetSecurityRights(stores, secid) & kRightTradeable;
}
inline bool HasMarketPermit(const CacheStores& stores, uint16_t secid) {
    return GetSecurityRights(stores, secid) & kRightMarketOrders;
}

}  // namespace qxa

#pragma once
// The account a client acts through on a security, as the messages and the
// command answers name it: the client's own code (or name), or its union's when
// exactly one of the union's members may trade the security. Also the trading
// accounts of a market and the flat client-list records. They take the stores,
// not the cache: the caller holds the cache's lock.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"
#include "model/ClientRef.h"

namespace qxa {

inline constexpr uint16_t kNoSecurityGiven = 65535;

struct CAccountText {
    std::string text;
    bool isUnion = false;  // the text is the union's
};

// Needs both the security and the client held. The union's code (name) when the
// client has a union in the member table and, with `checkMarket`, exactly one
// of its members may trade the security; else the client's own.
std::optional<CAccountText> GetAccountText(const CacheStores& stores, uint16_t secid, uint32_t clientId, bool code,
                                           bool checkMarket);
// The union's code (name) when `check` is off or exactly one of its members may
// trade such a security; else `fallback` with isUnion false.
CAccountText GetUnionText(const CacheStores& stores, uint8_t secMarket, uint8_t secKind, uint32_t unionId,
                          std::string_view fallback, bool code, char classLetter, bool check);
// Empty for a client not held. Union-aware: the account text on the security
// when one is given and that gives it, else the code of the client's union in
// the member table, else the client's own.
std::string GetAccountCode(const CacheStores& stores, uint32_t clientId, bool unionAware,
                           uint16_t secid = kNoSecurityGiven);
std::string GetAccountName(const CacheStores& stores, uint32_t clientId, bool unionAware,
                           uint16_t secid = kNoSecurityGiven);
std::string GetAccountCodeById(const CacheStores& stores, uint32_t id, bool idIsUnion, bool unionAware);
// The trading clients (of subtype 0 or 1) that may trade such a security, all
// (clientId -1) or the one; with `unionAware` a client whose union may trade it
// through it is given as the union.
std::vector<CClientRef> GetTradingAccounts(const CacheStores& stores, uint8_t secMarket, uint8_t secKind,
                                           int64_t clientId, char classLetter, bool unionAware);

CClientInfo CopyToClientInfo(const CacheStores& stores, const CClient& client);
CClientInfoShort CopyToClientInfoShort(const CacheStores& stores, const CClient& client);

}  // namespace qxa

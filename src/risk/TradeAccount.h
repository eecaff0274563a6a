#pragma once
// The trading account of a security from a client code, a union code or both.
// The caller holds the cache's lock (CTSCache::Read).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"
#include "model/SecurityData.h"

namespace qxa {

inline constexpr int64_t kTradeAccountFailed = -2005;

// A client code as the client records hold it: at most 12 characters and a
// terminating zero.
using ClientCodeBuffer = std::array<char, kClientCodeMax + 1>;

// The client id of the account, or kTradeAccountFailed with the text of error
// 12 to 19 in `error` (when given; "{code} " and the text in the library's
// language). A client code names the client, which must be allowed the
// security and, with a union code, be that union's one account for it. A
// union code alone names its one account for the security, whose code is then
// written into `clientCode` when given (an empty buffer); without a buffer to
// tell the caller which account it is, one account is as ambiguous as two.
int64_t ResolveTradeAccount(const CacheStores& stores, const CSecurityData& security, ClientCodeBuffer* clientCode,
                            std::string_view unionCode, std::string* error);

}  // namespace qxa

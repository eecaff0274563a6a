#pragma once
// The opening balances of one security across clients, with the average
// price of each position, under the cache's read lock.
#include <cstdint>
#include <map>

#include "cache/stores/TSCache.h"

namespace qxa {

struct COpeningBalance {
    double price = 0.0;   // the position's average price
    int64_t opening = 0;  // the opening balance of register 8
    friend bool operator==(const COpeningBalance&, const COpeningBalance&) = default;
};

// Which clients are walked: the set only, every client, or every client but
// the set. The set is the client `id`, or with `byUnion` the members of the
// union `id`.
inline constexpr uint8_t kOpeningAllClients = 0;
inline constexpr uint8_t kOpeningSetOnly = 1;
inline constexpr uint8_t kOpeningAllButSet = 2;

// Each walked client whose position in the security has an average price
// that is not fixed and not 0 and an opening balance that is not 0 is put in
// `out` under its id. Whether any was put; false for a union without members
// or held by none, and for a mode not named above.
bool GetSecurityOpeningBalances(const CTSCache& cache, uint32_t id, uint8_t mode, uint16_t secId,
                                std::map<uint32_t, COpeningBalance>& out, bool byUnion);

}  // namespace qxa

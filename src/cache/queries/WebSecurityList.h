#pragma once
// The client-facing records of the securities of chosen markets, for an
// automation host. The caller holds the cache's lock (CTSCache::Read).
#include <cstdint>
#include <vector>

#include "cache/events/WebSecurity.h"
#include "cache/stores/CacheStores.h"

namespace qxa {

// Whether the kind mask (market bits) takes the security: on market 4 a future
// needs bit 16, an index is never taken and any other kind needs bit 32 (as an
// option); market 14 needs bit 8192 and never takes its special securities;
// every other market needs its own bit.
bool IsWebSecuritySelected(const CSecurityData& security, uint32_t kindMask);

// The records of the securities the mask takes, in market-and-code order,
// into `out` (emptied first); 0.
int32_t GetWebSecurities(const CacheStores& stores, uint32_t kindMask, std::vector<CWebSecurity>& out);

}  // namespace qxa

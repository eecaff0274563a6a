#pragma once
// The securities of a set of markets, copied out for an automation host.
#include <cstdint>
#include <vector>

#include "model/SecurityData.h"

namespace qxa {

struct CacheStores;

// 0 with a copy of every cached security (its own data, without its boards)
// whose market bit (MarketToBit of its market and type) is in `marketMask`,
// in security id order.
int32_t GetSecuritiesByMarkets(const CacheStores& stores, uint32_t marketMask, std::vector<CSecurityBase>& out);

}  // namespace qxa

#pragma once
// A whole-market subscription: every board of every security that has no
// subscription of any kind gets a pending change of +1 in each kind asked for.
#include <cstdint>

namespace qxa {

struct CacheStores;

// The pending entries appended, one per such security and board; true when any.
bool CollectSubscriptions(CacheStores& stores, bool quotes, bool quotations, bool allTrades);

}  // namespace qxa

#pragma once
// Candle subscription changes recorded against the held securities, to go out
// with the next full subscription run (SendPendingCandles). The caller holds
// the cache's lock (CTSCache::Write).
#include "cache/securities/PendingCandles.h"

namespace qxa {

struct CacheStores;

// The board's use count of the kind is read before its board resolves (from
// 65280 up: the primary board); then the change is merged (CPendingCandles::
// Merge). Nothing for a security not held or a board that does not resolve.
// True when the use count comes to 0.
bool RecordHistoryChange(CacheStores& stores, CPendingCandle item);

}  // namespace qxa

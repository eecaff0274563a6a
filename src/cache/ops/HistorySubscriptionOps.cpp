/*
 * Completes a candle change from its security, use count and board, then hands it to the pending
 * list, whose Merge decides the result; an early exit leaves that list untouched.
 */
#include "cache/ops/HistorySubscriptionOps.h"

#include "cache/stores/CacheStores.h"
#include "model/UniSec.h"

namespace qxa {

bool RecordHistoryChange(CacheStores& stores, CPendingCandle item) {
    const CSecurity* security = stores.securities.Get(item.secid);
    if (!security) return false;
    int32_t uses = security->Symbols().GetSubscriptionCount(item.board, item.kind);
    if (item.board >= CUniSec::kPrimaryBoard) item.board = security->GetPrimaryBoardId();
    if (item.board == kBoardNone) return false;
    return stores.pendingCandles.Merge(item, uses);
}

}  // namespace qxa

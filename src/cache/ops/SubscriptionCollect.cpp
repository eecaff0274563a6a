/*
 * Walks the pits of each security and merges a pending change for a board whose three subscription
 * counts are all 0. The counts themselves are not touched here.
 */
#include "cache/ops/SubscriptionCollect.h"

#include "cache/securities/Security.h"
#include "cache/stores/CacheStores.h"
#include "model/FixedChars.h"

namespace qxa {

bool CollectSubscriptions(CacheStores& stores, bool quotes, bool quotations, bool allTrades) {
    if (!quotes && !quotations && !allTrades) return false;
    bool appended = false;
    stores.securities.ForEachSecurity([&](const CSecurity& security) {
        for (const CPit& pit : security.Pits()) {
            const uint16_t board = pit.m_BoardID;
            // One count in any kind rules the board out: with quotes at 1 and trades at 0, a
            // request for trades adds nothing for it.
            if (security.GetQuotationsCount(board) != 0 || security.GetQuotesCount(board) != 0 ||
                security.GetAllTradesCount(board) != 0)
                continue;
            CUniSec change(security.m_wSymbol, security.m_byMarket, FixedCharsView(security.m_code),
                           FixedCharsView(pit.boardCode));
            change.boardId = board;
            change.quotes = quotes ? 1 : 0;
            change.quotations = quotations ? 1 : 0;
            change.allTrades = allTrades ? 1 : 0;
            stores.pendingSubscriptions.Merge(change);
            appended = true;
        }
    });
    return appended;
}

}  // namespace qxa

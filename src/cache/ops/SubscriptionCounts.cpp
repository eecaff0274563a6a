/*
 * Reads the subscription counts held by the securities, either as a snapshot or as requests for
 * boards without any. CollectUnsubscribed builds on UnsubscribedRequests and is the one function
 * here that writes, and it writes to the pending subscriptions, not to the counts.
 */
#include "cache/ops/SubscriptionCounts.h"

#include "cache/securities/Security.h"
#include "cache/stores/CacheStores.h"
#include "model/FixedChars.h"

namespace qxa {

std::vector<CSubscriptionCounts> GetSubscriptionCounts(const CacheStores& stores) {
    std::vector<CSubscriptionCounts> out;
    constexpr uint16_t kPrimary = CUniSec::kPrimaryBoard;
    for (const auto& [secid, security] : stores.securities.BySecid()) {
        if (!security->HasSubscriptions(kPrimary)) continue;
        // The board field carries the kPrimaryBoard constant used for the query, not the id of the
        // security's actual primary board.
        out.push_back({secid, security->GetQuotationsCount(kPrimary), security->GetQuotesCount(kPrimary),
                       security->GetAllTradesCount(kPrimary), kPrimary, 0});
    }
    return out;
}

std::vector<CSubscriptionRequest> UnsubscribedRequests(const CacheStores& stores, bool quotes, bool quotations,
                                                       bool allTrades) {
    std::vector<CSubscriptionRequest> out;
    for (const auto& [secid, security] : stores.securities.BySecid()) {
        for (const CPit& pit : security->Pits()) {
            const uint16_t board = pit.m_BoardID;
            if (security->HasSubscriptions(board)) continue;
            CSubscriptionRequest request{CUniSec(security->m_wSymbol, security->m_byMarket,
                                                 FixedCharsView(security->m_code), FixedCharsView(pit.boardCode))};
            request.key.boardId = board;
            // The && binds tighter than the ?:, so the flag is 1 only when the kind is asked for
            // and its count is 0.
            request.quotes = quotes && security->GetQuotesCount(board) == 0 ? 1 : 0;
            request.quotations = quotations && security->GetQuotationsCount(board) == 0 ? 1 : 0;
            request.allTrades = allTrades && security->GetAllTradesCount(board) == 0 ? 1 : 0;
            out.push_back(request);
        }
    }
    return out;
}

bool CollectUnsubscribed(CacheStores& stores, bool quotes, bool quotations, bool allTrades) {
    const std::vector<CSubscriptionRequest> requests = UnsubscribedRequests(stores, quotes, quotations, allTrades);
    for (const CSubscriptionRequest& r : requests) {
        CUniSec change = r.key;
        change.quotations = static_cast<int32_t>(r.quotations);
        change.quotes = static_cast<int32_t>(r.quotes);
        change.allTrades = static_cast<int32_t>(r.allTrades);
        stores.pendingSubscriptions.Merge(change);
    }
    // The result tells whether a board was found, not whether a flag was set: with no kind asked
    // for, one unsubscribed board still gives true.
    return !requests.empty();
}

}  // namespace qxa

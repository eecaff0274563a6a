/*
 * Moves kept transaction results out of the order store and copies client rows for a host. The
 * first changes both the store and the caller's id list, while the second only reads.
 */
#include "cache/queries/HostRecordQueries.h"

#include <limits>

#include "cache/queries/AccountTexts.h"

namespace qxa {

std::optional<std::vector<CTransactionResultCopy>> TakeTransactionResults(CacheStores& stores,
                                                                          std::vector<uint64_t>& ids) {
    // Stays unset until the first match, so a caller can tell "no result" without looking at a
    // vector.
    std::optional<std::vector<CTransactionResultCopy>> taken;
    std::vector<uint64_t> unmatched;
    for (const uint64_t id : ids) {
        // The results are kept by the 32-bit transaction id; a larger id names none.
        auto records = id <= std::numeric_limits<uint32_t>::max()
                           ? stores.orders.TakeRejects(static_cast<int32_t>(static_cast<uint32_t>(id)))
                           : std::vector<std::pair<RejectKey, CTransactionReject>>{};
        // An id listed twice matches once: its results are gone by the second time, so the repeat
        // stays in `ids`.
        if (records.empty()) {
            unmatched.push_back(id);
            continue;
        }
        if (!taken) taken.emplace();
        for (auto& [key, reject] : records) {
            CTransactionResultCopy copy;
            copy.transactionId = static_cast<uint32_t>(key.transactionId);
            copy.kind = key.kind;
            // The texts can be moved rather than copied because `records` is a local that is
            // dropped after this loop.
            copy.message = std::move(reject.message);
            copy.rejected = reject.rejected;
            copy.conditional = reject.conditional;
            copy.buy = reject.buy;
            copy.quantity = reject.quantity;
            copy.securityName = std::move(reject.securityName);
            taken->push_back(std::move(copy));
        }
    }
    // Replaced only now, since the loop above is still walking `ids`.
    ids = std::move(unmatched);
    return taken;
}

int32_t GetClientRows(const CacheStores& stores, int32_t /*unused*/, std::vector<CClientInfoShort>& out) {
    out.clear();
    for (const CClient& client : stores.clients.All()) out.push_back(CopyToClientInfoShort(stores, client));
    return static_cast<int32_t>(out.size());
}

}  // namespace qxa

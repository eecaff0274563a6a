/*
 * Collects one security's opening balances by walking either a given set of clients or the whole
 * client list. The mode and the set choose the clients, and Take filters each one's asset and
 * stores it. The entire walk runs in one cache read, so all balances come from the same state.
 */
#include "risk/OpeningBalances.h"

#include <optional>

#include "cache/ops/ClientOps.h"

namespace qxa {

namespace {

// Whether the client's position was put.
bool Take(const CacheStores& s, uint32_t clientId, uint16_t secId, std::map<uint32_t, COpeningBalance>& out) {
    const std::optional<CAsset> asset = s.assets.GetAsset(clientId, CAssetId::Security(secId));
    if (!asset || asset->priceFixed != 0 || asset->averagePrice == 0.0) return false;
    const int64_t opening = asset->GetOpeningBalance(kRegisterSum);
    if (opening == 0) return false;
    // Replaces an entry the client already has; `out` is not emptied here, so entries of other
    // clients stay.
    out.insert_or_assign(clientId, COpeningBalance{asset->averagePrice, opening});
    return true;
}

}  // namespace

bool GetSecurityOpeningBalances(const CTSCache& cache, uint32_t id, uint8_t mode, uint16_t secId,
                                std::map<uint32_t, COpeningBalance>& out, bool byUnion) {
    if (mode != kOpeningAllClients && mode != kOpeningSetOnly && mode != kOpeningAllButSet) return false;
    return cache.Read([&](const CacheStores& s) {
        CIdSet set;
        if (byUnion) {
            GetUnionMembers(s, id, set);
            // Ends the call in every mode: with an empty set, the all-but-set walk would otherwise
            // take every client.
            if (set.empty()) return false;
        } else {
            set.insert(id);
        }
        bool put = false;
        if (mode == kOpeningSetOnly) {
            for (const uint32_t clientId : set) put |= Take(s, clientId, secId, out);
        } else {
            for (const CClient& client : s.clients.All()) {
                if (mode == kOpeningAllButSet && IsInIdSet(set, client.m_id)) continue;
                put |= Take(s, client.m_id, secId, out);
            }
        }
        return put;
    });
}

}  // namespace qxa

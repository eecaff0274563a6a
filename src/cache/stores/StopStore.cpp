/*
 * Holds the stop orders in one map and keeps two indexes of ids beside it, by client and by
 * protected order. Insert and Remove update all three together, with IndexProtectedStop doing the
 * protection part for both. UpdateFlags and SetRefs change fields that no index depends on, so
 * they leave the indexes alone. A pointer from Find stays valid until that stop is removed or the
 * store is cleared.
 */
#include "cache/stores/StopStore.h"

#include <algorithm>

#include "cache/stores/OrderPredicates.h"

namespace qxa {

// Brings the protection index in line with one stop: its id is listed under linkedOrderNo only
// while it is stored with status 15. Repeating a call changes nothing, as an id is added only when
// absent. With stored false the id is taken out whatever the status.
void CStopStore::IndexProtectedStop(const CTradeStop& stop, bool stored) {
    const int64_t orderNo = stop.body.linkedOrderNo;
    if (orderNo < 1) return;
    const bool protecting = stored && stop.status == kStopProtecting;
    const auto entry = m_protected.find(orderNo);
    if (entry == m_protected.end()) {
        if (protecting) m_protected[orderNo].push_back(stop.transactionId);
        return;
    }
    auto& ids = entry->second;
    const auto at = std::find(ids.begin(), ids.end(), stop.transactionId);
    if (at != ids.end() && !protecting) {
        ids.erase(at);
        // Empty lists are dropped because HasProtectedStops tests only for the key.
        if (ids.empty()) m_protected.erase(entry);
    } else if (at == ids.end() && protecting) {
        ids.push_back(stop.transactionId);
    }
}

void CStopStore::Insert(const CTradeStop& stop) {
    const auto [it, added] = m_stops.try_emplace(stop.transactionId, stop);
    if (!added) return;
    m_byClient[static_cast<uint32_t>(stop.body.client)].insert(stop.transactionId);
    IndexProtectedStop(stop, true);
}

std::optional<CTradeStop> CStopStore::Remove(uint32_t transactionId) {
    const auto it = m_stops.find(transactionId);
    if (it == m_stops.end()) return std::nullopt;
    // The stop is kept past the erase, since its client and linked order number lead to its index
    // entries.
    CTradeStop removed = std::move(it->second);
    m_stops.erase(it);
    const auto client = m_byClient.find(static_cast<uint32_t>(removed.body.client));
    // The client's entry can already be gone after DropClientStopIndex.
    if (client != m_byClient.end()) {
        client->second.erase(transactionId);
        if (client->second.empty()) m_byClient.erase(client);
    }
    IndexProtectedStop(removed, false);
    return removed;
}

bool CStopStore::UpdateFlags(uint32_t transactionId, uint8_t setFlags, uint8_t clearFlags) {
    const auto it = m_stops.find(transactionId);
    if (it == m_stops.end()) return false;
    // Clearing comes first, so a bit in both masks ends up set: flags 5 with clear 4 and set 6
    // give 7.
    it->second.stateFlags = static_cast<uint8_t>((it->second.stateFlags & ~clearFlags) | setFlags);
    return true;
}

bool CStopStore::SetRefs(uint32_t transactionId, int32_t first, int32_t second) {
    const auto it = m_stops.find(transactionId);
    if (it == m_stops.end()) return false;
    // -1 leaves that reference as it is.
    if (first != -1) it->second.requestRef1 = static_cast<uint32_t>(first);
    if (second != -1) it->second.requestRef2 = static_cast<uint32_t>(second);
    return true;
}

const CTradeStop* CStopStore::Find(uint32_t transactionId) const {
    const auto it = m_stops.find(transactionId);
    return it == m_stops.end() ? nullptr : &it->second;
}

std::optional<CTradeStop> CStopStore::GetStopOrder(uint32_t transactionId) const {
    const CTradeStop* stop = Find(transactionId);
    return stop != nullptr ? std::optional<CTradeStop>(*stop) : std::nullopt;
}

std::vector<uint32_t> CStopStore::ClientStopIds(uint32_t client) const {
    const auto it = m_byClient.find(client);
    if (it == m_byClient.end()) return {};
    return {it->second.begin(), it->second.end()};
}

std::optional<std::vector<uint32_t>> CStopStore::GetProtectedStops(int64_t orderNo) const {
    const auto it = m_protected.find(orderNo);
    if (it == m_protected.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<std::pair<uint32_t, CTradeStop>>> CStopStore::GetActiveStopsByRef(uint32_t refNo) const {
    std::vector<std::pair<uint32_t, CTradeStop>> out;
    // Scans the whole map, as no index is kept by reference number; the result is in id order.
    for (const auto& [id, stop] : m_stops) {
        if (stop.refNo == refNo && IsStopListedActive(stop.status)) out.emplace_back(id, stop);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<uint32_t> CStopStore::AllIds() const {
    std::vector<uint32_t> out;
    out.reserve(m_stops.size());
    for (const auto& [id, stop] : m_stops) out.push_back(id);
    return out;
}

void CStopStore::Clear() {
    m_stops.clear();
    m_byClient.clear();
    m_protected.clear();
}

}  // namespace qxa

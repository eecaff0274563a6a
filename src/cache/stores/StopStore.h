#pragma once
// The cache's stop orders under their transaction ids, by client, and the stop
// orders that protect an order, by that order's number. No lock of its own: the
// cache holds it under its lock. Like the order store, its indexes name stop
// orders by transaction id and a stop goes in and out of all of them at once.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "model/TradeStop.h"

namespace qxa {

// The stop-loss protection-time state: the stops in it are indexed by the order they protect.
inline constexpr uint8_t kStopProtecting = 15;

class CStopStore {
public:
    // Stores the stop order under its own transaction id, which must not be held.
    void Insert(const CTradeStop& stop);
    std::optional<CTradeStop> Remove(uint32_t transactionId);
    bool UpdateFlags(uint32_t transactionId, uint8_t setFlags, uint8_t clearFlags);
    bool SetRefs(uint32_t transactionId, int32_t first, int32_t second);

    const CTradeStop* Find(uint32_t transactionId) const;
    std::optional<CTradeStop> GetStopOrder(uint32_t transactionId) const;
    bool Has(uint32_t transactionId) const { return Find(transactionId) != nullptr; }
    std::vector<uint32_t> ClientStopIds(uint32_t client) const;
    // Forgets the client's entry in the by-client index (its stops stay).
    void DropClientStopIndex(uint32_t client) { m_byClient.erase(client); }

    bool HasProtectedStops(int64_t orderNo) const { return m_protected.count(orderNo) != 0; }
    // A copy of the stop ids that protect the order; nullopt when none do.
    std::optional<std::vector<uint32_t>> GetProtectedStops(int64_t orderNo) const;
    // Copies of the stops of the reference number in a listed active state.
    std::optional<std::vector<std::pair<uint32_t, CTradeStop>>> GetActiveStopsByRef(uint32_t refNo) const;
    std::vector<uint32_t> AllIds() const;

    const std::map<uint32_t, CTradeStop>& All() const { return m_stops; }
    void Clear();

private:
    void IndexProtectedStop(const CTradeStop& stop, bool stored);

    std::map<uint32_t, CTradeStop> m_stops;
    std::map<uint32_t, std::set<uint32_t>> m_byClient;
    std::map<int64_t, std::vector<uint32_t>> m_protected;
};

}  // namespace qxa

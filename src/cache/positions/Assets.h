#pragma once
// The positions of every client: one per client and money account (keyed by
// the currency's dictionary index) and one per client and security, with the
// changes that wait for a security the cache does not know yet. No lock of its
// own: the cache holds it under its lock. The operations that value a change
// (orders, trades, position events) span stores and live in PositionOps.h,
// OrderPositions.h and TradePositions.h.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "cache/positions/Asset.h"
#include "cache/positions/AssetKey.h"
#include "cache/positions/PendingAssetOp.h"

namespace qxa {

class CAssets {
public:
    using Map = std::map<CAssetKey, CAsset>;
    // Changes waiting for their securities at most; a change beyond is
    // dropped with a log line.
    static constexpr std::size_t kMaxPending = 20000;

    // A copy of the position; none for no client (all bits set), an id out of
    // its map's range or no such position.
    std::optional<CAsset> GetAsset(uint32_t client, CAssetId id) const;
    // The stored position or an empty one, and whether it was stored.
    std::pair<CAsset, bool> Load(uint32_t client, CAssetId id) const;
    void Store(uint32_t client, CAssetId id, const CAsset& asset);
    bool Erase(uint32_t client, CAssetId id);
    // Stores the position unless it is empty; an empty one is erased.
    void StoreOrErase(uint32_t client, CAssetId id, const CAsset& asset);

    // The next position of a client, for listing them: start with id 255
    // (money) or 65535 (securities) and pass back each id returned; a client
    // of all bits set (-1) takes the first client's and is set to it. False at
    // the end of the client's positions.
    bool GetNextAsset(int32_t& client, uint16_t& id, CAsset& out, bool security) const;
    // The register-7 value of the security position; -1 without one.
    int64_t GetAssetValue(uint32_t client, uint16_t secId) const;
    // Adds the client's position (opening included) into `sum`; false when it has none.
    bool AddAssetTo(uint32_t client, uint16_t id, CAsset& sum, bool security) const;
    // Every position of the client in one map, ascending by id.
    std::vector<std::pair<uint16_t, CAsset>> ClientPositions(uint32_t client, bool security) const;
    // Erases the security positions `drop` picks; how many.
    template <class Pred>
    std::size_t EraseSecurityPositionsIf(Pred&& drop) {
        std::size_t count = 0;
        for (auto it = m_securities.begin(); it != m_securities.end();) {
            if (drop(it->first, it->second)) {
                it = m_securities.erase(it);
                ++count;
            } else {
                ++it;
            }
        }
        return count;
    }
    // The ids of the security positions of every client.
    std::vector<uint16_t> SecurityIds() const;
    const Map& Positions(bool security) const { return security ? m_securities : m_money; }
    std::size_t Count() const { return m_money.size() + m_securities.size(); }

    // Appends a change waiting for its security; false (the change dropped,
    // logged) when kMaxPending wait already.
    bool QueuePending(CPendingAssetOp op);
    // The waiting changes in order of arrival; the list is left empty.
    std::vector<CPendingAssetOp> TakePending();
    std::size_t PendingCount() const { return m_pending.size(); }
    // The client and security of each position change that waits, in order.
    std::vector<std::pair<uint32_t, uint16_t>> PendingPositionSecurities() const;
    // A position event for the security waits: a newer one must not be
    // overtaken by it.
    bool HasWaitingEvent(uint16_t secId) const { return m_waitingEvents.count(secId) != 0; }
    // Empties the list; how many changes it held.
    std::size_t ClearPending();

    void Clear();

private:
    Map& MapOf(bool security) { return security ? m_securities : m_money; }

    Map m_money;
    Map m_securities;
    std::vector<CPendingAssetOp> m_pending;
    std::map<uint16_t, std::size_t> m_waitingEvents;  // position events in m_pending by security
    std::size_t m_dropped = 0;
};

}  // namespace qxa

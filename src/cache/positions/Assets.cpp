/*
 * Keeps money and security positions in two ordered maps and, beside them, the list of changes
 * that wait for their security. Reads hand out copies, so a changed copy has no effect until it is
 * stored back. The listing methods rely on the key order, by client and then by id. The counts in
 * m_waitingEvents follow m_pending: QueuePending fills both, and they are emptied together.
 */
#include "cache/positions/Assets.h"

#include "common/Log.h"

namespace qxa {

namespace {

constexpr uint32_t kAnyClient = 0xFFFFFFFFu;

}  // namespace

std::optional<CAsset> CAssets::GetAsset(uint32_t client, CAssetId id) const {
    if (client == kAnyClient || !id.IsValid()) return std::nullopt;
    const Map& map = Positions(id.IsSecurity());
    const auto it = map.find({client, id.Id()});
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// Unlike GetAsset it checks neither client nor id, so a caller tests IsValid first where the id
// may name nothing. The flag tells a stored position that is empty from an absent one.
std::pair<CAsset, bool> CAssets::Load(uint32_t client, CAssetId id) const {
    const Map& map = Positions(id.IsSecurity());
    const auto it = map.find({client, id.Id()});
    if (it == map.end()) return {CAsset{}, false};
    return {it->second, true};
}

void CAssets::Store(uint32_t client, CAssetId id, const CAsset& asset) {
    MapOf(id.IsSecurity()).insert_or_assign(CAssetKey{client, id.Id()}, asset);
}

bool CAssets::Erase(uint32_t client, CAssetId id) { return MapOf(id.IsSecurity()).erase({client, id.Id()}) != 0; }

void CAssets::StoreOrErase(uint32_t client, CAssetId id, const CAsset& asset) {
    if (asset.IsEmpty())
        Erase(client, id);
    else
        Store(client, id, asset);
}

bool CAssets::GetNextAsset(int32_t& client, uint16_t& id, CAsset& out, bool security) const {
    const Map& map = Positions(security);
    const uint16_t limit = security ? 65535 : kMoneyIdLimit;
    Map::const_iterator it = map.begin();
    // An id below the limit continues a listing from that entry. If the entry has been erased
    // since, the scan restarts at the front and the id test below still finds the next larger one:
    // with 10, 20 and 30 listed up to 10, the call returns 20 even when 10 is gone.
    if (client >= 0 && id < limit) {
        it = map.find({static_cast<uint32_t>(client), id});
        if (it == map.end()) it = map.begin();
    } else if (client >= 0) {
        it = map.lower_bound({static_cast<uint32_t>(client), 0});
    }
    for (; it != map.end(); ++it) {
        if (client == -1) client = static_cast<int32_t>(it->first.client);
        const auto entryClient = static_cast<int32_t>(it->first.client);
        if (entryClient != client) {
            // Keys ascend by signed client, so past the wanted client nothing more can match.
            if (entryClient > client) return false;
            continue;
        }
        if (it->first.id > id || id >= limit) {
            id = it->first.id;
            out = it->second;
            return true;
        }
    }
    return false;
}

bool CAssets::AddAssetTo(uint32_t client, uint16_t id, CAsset& sum, bool security) const {
    const Map& map = Positions(security);
    const auto it = map.find({client, id});
    if (it == map.end()) return false;
    sum.Add(it->second, false);
    return true;
}

int64_t CAssets::GetAssetValue(uint32_t client, uint16_t secId) const {
    const auto it = m_securities.find({client, secId});
    return it == m_securities.end() ? -1 : it->second.register7Value;
}

std::vector<std::pair<uint16_t, CAsset>> CAssets::ClientPositions(uint32_t client, bool security) const {
    const Map& map = Positions(security);
    std::vector<std::pair<uint16_t, CAsset>> out;
    // Id 0 is the lowest key a client can have, so the walk starts at the client's first position.
    for (auto it = map.lower_bound({client, 0}); it != map.end() && it->first.client == client; ++it)
        out.emplace_back(it->first.id, it->second);
    return out;
}

std::vector<uint16_t> CAssets::SecurityIds() const {
    std::vector<uint16_t> out;
    out.reserve(m_securities.size());
    // Entries run by client, so an id comes back once for each client that holds it.
    for (const auto& entry : m_securities) out.push_back(entry.first.id);
    return out;
}

std::vector<std::pair<uint32_t, uint16_t>> CAssets::PendingPositionSecurities() const {
    std::vector<std::pair<uint32_t, uint16_t>> out;
    for (const CPendingAssetOp& op : m_pending) {
        if (const auto* change = std::get_if<CPendingPositionChange>(&op))
            if (change->id.IsSecurity()) out.emplace_back(change->client, change->id.Id());
    }
    return out;
}

bool CAssets::QueuePending(CPendingAssetOp op) {
    if (m_pending.size() >= kMaxPending) {
        // Logged the first time and then once in a thousand, not for each.
        if (m_dropped++ % 1000 == 0) {
            XCLOG(xclog::warning) << "Positions: " << kMaxPending << " changes wait for unknown securities; "
                                  << m_dropped << " dropped";
        }
        return false;
    }
    // Counted only once the change is sure of a place, and before the move below, which may leave
    // op without its contents.
    if (const auto* event = std::get_if<CPendingPositionChange>(&op)) ++m_waitingEvents[event->id.Id()];
    m_pending.push_back(std::move(op));
    return true;
}

std::vector<CPendingAssetOp> CAssets::TakePending() {
    // The counts go with the list, so HasWaitingEvent is false for every security until a position
    // change is queued again.
    m_waitingEvents.clear();
    return std::exchange(m_pending, {});
}

std::size_t CAssets::ClearPending() {
    const std::size_t count = m_pending.size();
    m_pending.clear();
    m_waitingEvents.clear();
    return count;
}

void CAssets::Clear() {
    m_money.clear();
    m_securities.clear();
    m_pending.clear();
    m_waitingEvents.clear();
    m_dropped = 0;
}

}  // namespace qxa

/*
 * Keeps ticks for pairs of secid and board that have subscribers. A subscription opens an entry,
 * AddTick accepts only ticks that the entry lets through, and removing the last subscription drops
 * the entry with its ticks.
 */
#include "cache/TickTable.h"

#include <algorithm>

namespace qxa {

bool CTickTable::AddTickSubscription(uint16_t secid, uint16_t board, uint64_t firstTradeNo) {
    // A repeat only raises the count, and its firstTradeNo is ignored. The method returns true for
    // such a repeat.
    const auto [it, added] = m_subscriptions.try_emplace({secid, board}, firstTradeNo);
    if (!added) it->second.Increment();
    return !added;
}

bool CTickTable::RemoveTickSubscription(uint16_t secid, uint16_t board) {
    const auto it = m_subscriptions.find({secid, board});
    if (it == m_subscriptions.end()) return false;
    // Only the last unsubscribe goes on to erase and return true.
    if (it->second.Decrement() > 0) return false;
    m_subscriptions.erase(it);
    if (m_subscriptions.empty()) {
        m_ticks.clear();
    } else {
        std::erase_if(m_ticks, [&](const CTickRecord& t) { return t.secid == secid && t.board == board; });
    }
    return true;
}

bool CTickTable::AddTick(const CTickRecord& tick) {
    const auto it = m_subscriptions.find({tick.secid, tick.board});
    // Negative numbers must stop here: cast to uint64_t, -1 would become the largest number.
    if (it == m_subscriptions.end() || tick.tradeNo < 0) return false;
    if (!it->second.Advance(static_cast<uint64_t>(tick.tradeNo))) return false;
    m_ticks.push_back(tick);
    return true;
}

// -1 means not subscribed.
int32_t CTickTable::GetTickSubscriptionCount(uint16_t secid, uint16_t board) const {
    const auto it = m_subscriptions.find({secid, board});
    return it == m_subscriptions.end() ? -1 : static_cast<int32_t>(it->second.count);
}

std::vector<CTickListItem> CTickTable::GetTicks(uint16_t secid, uint16_t board) const {
    std::vector<CTickListItem> out;
    for (const CTickRecord& t : m_ticks)
        if (t.secid == secid && t.board == board) out.emplace_back(t);
    return out;
}

std::vector<CTickTableEntry> CTickTable::Entries() const {
    std::vector<CTickTableEntry> out;
    out.reserve(m_subscriptions.size());
    for (const auto& [key, entry] : m_subscriptions) out.push_back({key.first, key.second, entry.lastTradeNo});
    return out;
}

void CTickTable::Clear() {
    m_subscriptions.clear();
    m_ticks.clear();
    m_filter = 0;
}

}  // namespace qxa

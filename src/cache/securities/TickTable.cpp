/*
 * Keeps two maps keyed by security and board: subscriptions with their newest ticks, and the pairs
 * a command asked for. A tick reaches the first through AddTick, which keeps it only for a pair
 * entered by AddTickSubscription, and the second through NoteTick, which moves the number to ask
 * from. Entries and Requested turn the maps into lists for the server. The two sides share no
 * data, and only Clear empties both.
 */
#include "cache/securities/TickTable.h"

#include <algorithm>
#include <utility>

namespace qxa {

bool CTickTable::AddTickSubscription(uint16_t secid, uint16_t board, uint64_t firstTradeNo) {
    // try_emplace leaves a held pair as it is, so a second subscriber's firstTradeNo is ignored
    // and the ticks kept so far stay.
    const auto [it, added] = m_pairs.try_emplace({secid, board}, PairTicks{CTickSubscription(firstTradeNo), {}, false});
    if (!added) it->second.subscription.Increment();
    return !added;
}

bool CTickTable::RemoveTickSubscription(uint16_t secid, uint16_t board) {
    const auto it = m_pairs.find({secid, board});
    if (it == m_pairs.end()) return false;
    if (it->second.subscription.Decrement() > 0) return false;
    m_pairs.erase(it);
    // A bound not yet taken goes with the pair; otherwise a later subscription of the same pair
    // would be reported for a bound it had not reached.
    std::erase(m_boundsReached, Pair{secid, board});
    return true;
}

bool CTickTable::AddTick(const CTickRecord& tick, std::size_t kept) {
    const auto it = m_pairs.find({tick.secid, tick.board});
    if (it == m_pairs.end() || tick.tradeNo < 0) return false;
    PairTicks& pair = it->second;
    // The number moves on before the tick is stored. After a subscription from trade 100, tick 100
    // is refused and 101 is kept.
    if (!pair.subscription.Advance(static_cast<uint64_t>(tick.tradeNo))) return false;
    pair.ticks.push_back(tick);
    while (pair.ticks.size() > kept) {
        pair.ticks.pop_front();
        // Once the bound is reached, each new tick drops an old one, but the flag lets the pair
        // into the list only the first time. With kept = 3 that is the fourth tick.
        if (!pair.boundReached) {
            pair.boundReached = true;
            m_boundsReached.push_back(it->first);
        }
    }
    return true;
}

std::size_t CTickTable::TickCount() const {
    std::size_t count = 0;
    for (const auto& [key, pair] : m_pairs) count += pair.ticks.size();
    return count;
}

// The flags in the pairs stay set, so emptying the list does not make a pair report again.
std::vector<CTickTable::Pair> CTickTable::TakeBoundsReached() { return std::exchange(m_boundsReached, {}); }

int32_t CTickTable::GetTickSubscriptionCount(uint16_t secid, uint16_t board) const {
    const auto it = m_pairs.find({secid, board});
    return it == m_pairs.end() ? -1 : static_cast<int32_t>(it->second.subscription.count);
}

std::vector<CTickListItem> CTickTable::GetTicks(uint16_t secid, uint16_t board) const {
    std::vector<CTickListItem> out;
    const auto it = m_pairs.find({secid, board});
    if (it == m_pairs.end()) return out;
    out.reserve(it->second.ticks.size());
    for (const CTickRecord& t : it->second.ticks) out.emplace_back(t);
    return out;
}

std::vector<CTickTableEntry> CTickTable::Entries() const {
    std::vector<CTickTableEntry> out;
    out.reserve(m_pairs.size());
    for (const auto& [key, pair] : m_pairs) out.push_back({key.first, key.second, pair.subscription.lastTradeNo});
    return out;
}

void CTickTable::NoteRequested(uint8_t filter, const std::vector<CTickTableEntry>& list) {
    // Assignment, not a maximum: a new command can move a pair back to an earlier trade. Pairs of
    // earlier commands stay and come under the new filter.
    for (const CTickTableEntry& e : list) m_requested[{e.secid, e.board}] = e.tradeNo;
    m_requestedFilter = filter;
}

void CTickTable::NoteTick(const CTickRecord& tick) {
    const auto it = m_requested.find({tick.secid, tick.board});
    if (it == m_requested.end() || tick.tradeNo < 0) return;
    // The server sends from the number asked on: the one after the newest seen.
    const uint64_t next = static_cast<uint64_t>(tick.tradeNo) + 1;
    // Asked from 100, tick 104 gives 105; a late tick 102 gives 103, and the 105 stays.
    it->second = std::max(it->second, next);
}

std::vector<CTickTableEntry> CTickTable::Requested() const {
    std::vector<CTickTableEntry> out;
    out.reserve(m_requested.size());
    for (const auto& [key, from] : m_requested) out.push_back({key.first, key.second, from});
    return out;
}

void CTickTable::Clear() {
    m_pairs.clear();
    m_boundsReached.clear();
    m_filter = 0;
    m_requested.clear();
    m_requestedFilter = 0;
}

}  // namespace qxa

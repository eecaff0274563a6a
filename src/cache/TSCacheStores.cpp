// The cache's small stores: routing schemes, pair rates, events, order counters.
#include <cstring>

#include "cache/TSCache.h"

namespace qxa {

bool CTSCache::PutRoutingScheme(uint32_t group, const CRoutingSchemeList& schemes) {
    m_routing.Put(group, schemes);
    return true;
}

void CTSCache::ClearRoutingSchemes() { m_routing.Clear(); }

bool CTSCache::GetRoutingSchemes(uint32_t group, CRoutingSchemeList& out) const { return m_routing.Get(group, out); }

// Automatic routing gets its text for any group, without a look in the store.
bool CTSCache::GetGroupRoutingText(uint32_t group, uint8_t scheme, std::array<char, 13>& out) const {
    if (scheme == kAutoRouting) {
        // Zeroing all 13 characters first leaves 9 zeros after the four letters, so the text is
        // terminated.
        out.fill(0);
        std::memcpy(out.data(), "AUTO", 4);
        return true;
    }
    return m_routing.FindText(group, scheme, out);
}

// The compare is exact in case. Null text skips it and goes straight to the store.
uint8_t CTSCache::GetGroupRoutingId(uint32_t group, const char* text) const {
    if (text && std::strcmp(text, "Auto") == 0) return kAutoRouting;
    return m_routing.FindId(group, text);
}

// Table 2 selects m_rates2 and any other number selects m_rates1, here and in FindPairRate, so a
// rate put under table 7 is also found under table 1.
void CTSCache::PutPairRate(uint32_t table, int32_t first, int32_t second, double rate) {
    CWriteGuard guard(m_lock);
    (table == 2 ? m_rates2 : m_rates1).Put(first, second, rate);
}

std::optional<double> CTSCache::FindPairRate(uint32_t table, int32_t first, int32_t second) const {
    CReadGuard guard(m_lock);
    return (table == 2 ? m_rates2 : m_rates1).Find(first, second);
}

// The event is taken by value and moved into the queue, so its body is not copied again under the
// lock.
void CTSCache::QueueEvent(CCacheEvent event) {
    CWriteGuard guard(m_lock);
    m_events.Queue(std::move(event));
}

void CTSCache::DeferEvent(uint32_t kind, uint64_t key) {
    CWriteGuard guard(m_lock);
    m_events.Defer(kind, key);
}

size_t CTSCache::GetQueuedEventCount() const {
    CReadGuard guard(m_lock);
    return m_events.QueuedCount();
}

size_t CTSCache::GetDeferredEventCount() const {
    CReadGuard guard(m_lock);
    return m_events.DeferredCount();
}

uint32_t CTSCache::GetOrderCount(uint8_t kind) const {
    CReadGuard guard(m_lock);
    return m_orderCounts.Get(kind);
}

}  // namespace qxa

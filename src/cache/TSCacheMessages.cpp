// The cache's server messages, EDP rates, per-client change counts and password results.
#include <cstring>
#include <limits>

#include "cache/TSCache.h"

namespace qxa {

int32_t CTSCache::AddMessage(const CServerMessage& message) {
    CWriteGuard guard(m_lock);
    m_messages.push_back(message);
    // Taken under the same lock as the append, so the position belongs to this message even when
    // two threads add at once. The first message gets 0, and counting starts there again after
    // Clear.
    return static_cast<int32_t>(m_messages.size() - 1);
}

bool CTSCache::GetMessageAt(int32_t index, CServerMessage* out) const {
    CReadGuard guard(m_lock);
    // With three messages, positions 0 to 2 pass and 3 fails; a null `out` also gives false.
    if (index < 0 || static_cast<size_t>(index) >= m_messages.size() || !out) return false;
    *out = m_messages[static_cast<size_t>(index)];
    return true;
}

size_t CTSCache::GetMessageCount() const {
    CReadGuard guard(m_lock);
    return m_messages.size();
}

void CTSCache::PutEdpRate(const CEdpRate& rate) {
    CWriteGuard guard(m_lock);
    m_edpRates.Put(rate);
}

std::optional<CEdpRate> CTSCache::GetEdpRecord(const char* code) const {
    CReadGuard guard(m_lock);
    // A null code is looked up as the empty text.
    return m_edpRates.Find(code ? code : "");
}

size_t CTSCache::GetUnresolvedEdpRateCount() const {
    CReadGuard guard(m_lock);
    return m_edpRates.UnresolvedCount();
}

uint32_t CTSCache::IncIdCounter(uint32_t client) {
    CWriteGuard guard(m_lock);
    // A client without a counter starts at 0, so its first call returns 1.
    return ++m_idCounters[client];
}

uint32_t CTSCache::GetIdCounter(uint32_t client) const {
    CReadGuard guard(m_lock);
    // Uses find rather than operator[], which would insert an entry while only the shared side is
    // held.
    const auto it = m_idCounters.find(client);
    return it == m_idCounters.end() ? 0 : it->second;
}

// The body is the result byte followed by the text without its terminator: result 1 with "ok"
// makes three bytes, a null text just one.
bool CTSCache::PutPasswordResultEvent(uint8_t result, const char* text, uint32_t kind) {
    CCacheEvent event;
    event.kind = kind;
    event.key = std::numeric_limits<uint64_t>::max();
    event.body.push_back(result);
    if (text) event.body.insert(event.body.end(), text, text + std::strlen(text));
    QueueEvent(std::move(event));
    return true;
}

}  // namespace qxa

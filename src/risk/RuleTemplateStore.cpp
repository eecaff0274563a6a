/*
 * Keeps rule templates by id behind one reader-writer lock; the queries go through WithTemplate
 * and copy their results out while the read lock is held. MarkStale flags templates, Put replaces
 * a template together with its flag, and EraseStale removes what is still flagged. Work that may
 * reach the cache is split: ids or keys are gathered under the read lock, the outside call runs
 * without it, and ResolvePending then applies what was found under the write lock.
 */
#include "risk/RuleTemplateStore.h"

#include <set>
#include <vector>

#include "model/FixedChars.h"
#include "risk/FoundSecurities.h"

namespace qxa {

// False stands both for an unknown id and for f finding nothing. f runs under the read lock, so it
// must not take this lock again or call the cache.
template <class F>
bool CRuleTemplateStore::WithTemplate(uint8_t id, F&& f) const {
    CReadGuard guard(m_lock);
    const auto it = m_templates.find(id);
    return it != m_templates.end() && f(it->second);
}

void CRuleTemplateStore::Clear() {
    CWriteGuard guard(m_lock);
    m_templates.clear();
}

bool CRuleTemplateStore::Has(uint8_t id) const { return Get(id, nullptr); }

bool CRuleTemplateStore::Get(uint8_t id, CRuleTemplate* out) const {
    return WithTemplate(id, [out](const CRuleTemplate& t) {
        if (out) *out = t;
        return true;
    });
}

void CRuleTemplateStore::Put(uint8_t id, const CRuleTemplate& rules) {
    CWriteGuard guard(m_lock);
    m_templates[id] = rules;
}

void CRuleTemplateStore::Erase(uint8_t id) {
    CWriteGuard guard(m_lock);
    m_templates.erase(id);
}

void CRuleTemplateStore::MarkStale(uint8_t id) {
    CWriteGuard guard(m_lock);
    if (id == 255) {
        for (auto& [key, t] : m_templates) t.m_stale = 1;
        return;
    }
    const auto it = m_templates.find(id);
    if (it != m_templates.end()) it->second.m_stale = 1;
}

uint8_t CRuleTemplateStore::GetStale(uint8_t id) const {
    CReadGuard guard(m_lock);
    const auto it = m_templates.find(id);
    return it == m_templates.end() ? 1 : it->second.m_stale;
}

void CRuleTemplateStore::EraseStale() {
    CWriteGuard guard(m_lock);
    std::erase_if(m_templates, [](const auto& item) { return item.second.m_stale != 0; });
}

bool CRuleTemplateStore::ResolvePending(const SecurityIdLookup& lookup) {
    if (!lookup) return false;
    // A set, so a key pending in several templates is gathered once.
    std::set<CRiskInstrumentKey> keys;
    {
        CReadGuard guard(m_lock);
        for (const auto& [id, t] : m_templates) {
            for (const auto& [key, entry] : t.m_pending) keys.insert(key);
        }
    }
    const CFoundSecurities found = Outside([&] { return CFoundSecurities(keys, lookup); });
    if (found.Empty()) return false;
    const SecurityIdLookup known = found.Lookup();
    // The map may have changed since the keys were gathered, so it is walked afresh and no
    // iterator is kept across the gap.
    CWriteGuard guard(m_lock);
    bool moved = false;
    // The call stands before the ||, or the first success would stop the remaining templates from
    // being resolved.
    for (auto& [id, t] : m_templates) moved = t.ResolvePending(known) || moved;
    return moved;
}

void CRuleTemplateStore::QueueTemplateEvents(const std::function<void(uint8_t id)>& queue) const {
    std::vector<uint8_t> ids;
    {
        CReadGuard guard(m_lock);
        for (const auto& [id, t] : m_templates) ids.push_back(id);
    }
    if (!queue) return;
    Outside([&] {
        // An id may have been erased by now, as the lock is no longer held.
        for (const uint8_t id : ids) queue(id);
    });
}

bool CRuleTemplateStore::GetMarket(uint8_t id, uint8_t market, CRuleSet& out) const {
    return WithTemplate(id, [&](const CRuleTemplate& t) { return t.GetMarket(market, out); });
}

bool CRuleTemplateStore::GetSecurity(uint8_t id, uint16_t secid, CRuleSecEntry& out) const {
    return WithTemplate(id, [&](const CRuleTemplate& t) { return t.GetSecurity(secid, out); });
}

bool CRuleTemplateStore::GetPending(uint8_t id, uint8_t market, const char* code, CRuleSecEntry& out) const {
    return WithTemplate(id, [&](const CRuleTemplate& t) { return t.GetPending(market, code, out); });
}

bool CRuleTemplateStore::GetNamed(uint8_t id, uint32_t namedId, CRuleNamedEntry& out) const {
    return WithTemplate(id, [&](const CRuleTemplate& t) { return t.GetNamed(namedId, out); });
}

bool CRuleTemplateStore::IsAllowed(uint8_t id, uint8_t market, uint16_t secid) const {
    return WithTemplate(id, [&](const CRuleTemplate& t) { return t.IsAllowed(market, secid); });
}

}  // namespace qxa

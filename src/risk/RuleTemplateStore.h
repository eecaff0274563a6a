#pragma once
// The rule templates by one-byte id, with the risk template store's stale
// marking (255 = every template) and pending resolution; unlike that store,
// stale templates are erased rather than emptied. Readers get copies.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "common/RWLock.h"
#include "platform/ThreadSafety.h"
#include "risk/RuleTemplate.h"
#include "risk/SecurityIdLookup.h"

namespace qxa {

class CRuleTemplateStore {
public:
    CRuleTemplateStore() = default;
    CRuleTemplateStore(const CRuleTemplateStore&) = delete;
    CRuleTemplateStore& operator=(const CRuleTemplateStore&) = delete;

    void Clear();
    bool Has(uint8_t id) const;
    bool Get(uint8_t id, CRuleTemplate* out = nullptr) const;
    void Put(uint8_t id, const CRuleTemplate& rules);
    void Erase(uint8_t id);
    // 255: every template.
    void MarkStale(uint8_t id);
    // 1 when the id is not stored.
    uint8_t GetStale(uint8_t id) const;
    void EraseStale();
    // The lookup runs with the store's lock released; true when any moved.
    bool ResolvePending(const SecurityIdLookup& lookup) QXA_EXCLUDES(m_lock);
    // `queue` for every stored id in ascending order, after the lock is released.
    void QueueTemplateEvents(const std::function<void(uint8_t id)>& queue) const QXA_EXCLUDES(m_lock);

    // The template operations on the template of the id; false when not stored.
    bool GetMarket(uint8_t id, uint8_t market, CRuleSet& out) const;
    bool GetSecurity(uint8_t id, uint16_t secid, CRuleSecEntry& out) const;
    bool GetPending(uint8_t id, uint8_t market, const char* code, CRuleSecEntry& out) const;
    bool GetNamed(uint8_t id, uint32_t namedId, CRuleNamedEntry& out) const;
    bool IsAllowed(uint8_t id, uint8_t market, uint16_t secid) const;

private:
    template <class F>
    bool WithTemplate(uint8_t id, F&& f) const;

    // Runs a call that may reach the cache (a lookup, the queueing): the
    // analysis refuses it where the store's lock is held.
    template <class F>
    decltype(auto) Outside(F&& f) const QXA_EXCLUDES(m_lock) {
        return std::forward<F>(f)();
    }

    // Taken after the cache's lock, never before it: nothing here calls into
    // the cache while holding it (lookups and queueing go through Outside).
    mutable CRWLock m_lock;
    std::map<uint8_t, CRuleTemplate> m_templates QXA_GUARDED_BY(m_lock);
};

}  // namespace qxa

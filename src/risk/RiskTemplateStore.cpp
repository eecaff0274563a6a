/*
 * Keeps a map of slots, each holding a template and the marks from which its state is computed on
 * demand. Deliveries replace a whole slot, announcements only set the stale mark, and the end of a
 * fetch turns slots still stale into empty templates. Resolution calls go through one helper that
 * withholds damaged templates, then work under the read lock and return values. Calls that may
 * reach the cache run outside the locked sections, because the cache's lock must be taken first.
 */
#include "risk/RiskTemplateStore.h"

#include <set>
#include <utility>

#include "common/Log.h"
#include "model/FixedChars.h"
#include "risk/FoundSecurities.h"
#include "model/SecurityData.h"

namespace qxa {

CRiskTemplateStore::~CRiskTemplateStore() { Clear(); }

// The order of the tests sets the precedence: a damaged slot reads as damaged whatever else is
// set, and an emptied one marked stale again still reads as emptied.
TemplateState CRiskTemplateStore::StateOf(const Slot& slot) {
    if (slot.damaged) return TemplateState::kDamaged;
    if (slot.emptied) return TemplateState::kEmptied;
    return slot.risk.m_stale ? TemplateState::kStale : TemplateState::kFresh;
}

// The pointer leads into the map, so it may be used only while the caller's lock is held. The
// state is set on every path, also when null is returned.
const CRiskTemplate* CRiskTemplateStore::Readable(uint8_t id, TemplateState& state) const {
    const auto it = m_templates.find(id);
    if (it == m_templates.end()) {
        state = TemplateState::kMissing;
        return nullptr;
    }
    state = StateOf(it->second);
    return it->second.damaged ? nullptr : &it->second.risk;
}

void CRiskTemplateStore::Clear() {
    CWriteGuard guard(m_lock);
    m_templates.clear();
}

bool CRiskTemplateStore::Has(uint8_t id) const { return Get(id, nullptr); }

bool CRiskTemplateStore::Get(uint8_t id, CRiskTemplate* out) const {
    CReadGuard guard(m_lock);
    TemplateState state;
    const CRiskTemplate* risk = Readable(id, state);
    if (!risk) return false;
    if (out) *out = *risk;
    return true;
}

CTemplateStatus CRiskTemplateStore::GetStatus(uint8_t id) const {
    CReadGuard guard(m_lock);
    CTemplateStatus status;
    const auto it = m_templates.find(id);
    if (it == m_templates.end()) return status;
    status.state = StateOf(it->second);
    status.name = it->second.risk.m_name;
    status.cause = it->second.cause;
    return status;
}

void CRiskTemplateStore::Put(uint8_t id, const CRiskTemplate& risk) {
    // The copy is made before locking, so readers wait only for the move. textBytes stays 0 here,
    // so this template does not count towards the bound.
    Slot slot;
    slot.risk = risk;
    CWriteGuard guard(m_lock);
    m_templates[id] = std::move(slot);
}

bool CRiskTemplateStore::PutWithinBound(uint8_t id, const CRiskTemplate& risk, size_t textBytes) {
    Slot slot;
    slot.risk = risk;
    slot.textBytes = textBytes;
    CWriteGuard guard(m_lock);
    size_t others = 0;
    for (const auto& [key, kept] : m_templates)
        if (key != id) others += kept.textBytes;
    // Testing the text alone first keeps the subtraction from wrapping below zero. With 60 MiB in
    // the others, a text of 5 MiB is refused, as 60 exceeds 64 - 5 = 59, while 4 MiB just fits.
    if (textBytes > kMaxTemplatesTextBytes || others > kMaxTemplatesTextBytes - textBytes) return false;
    m_templates[id] = std::move(slot);
    return true;
}

void CRiskTemplateStore::PutDamaged(uint8_t id, std::string_view cause) {
    XCLOG(xclog::error) << "Risk template " << static_cast<unsigned>(id) << " is damaged and not used: " << cause;
    Slot slot;
    slot.damaged = true;
    slot.cause = std::string(cause);
    CWriteGuard guard(m_lock);
    m_templates[id] = std::move(slot);
}

void CRiskTemplateStore::Remove(uint8_t id) {
    CWriteGuard guard(m_lock);
    if (id == kAllTemplates) {
        for (auto& [key, slot] : m_templates) slot.risk.m_stale = 1;
        return;
    }
    const auto it = m_templates.find(id);
    if (it != m_templates.end()) it->second.risk.m_stale = 1;
}

uint8_t CRiskTemplateStore::GetFlagByte(uint8_t id) const {
    CReadGuard guard(m_lock);
    const auto it = m_templates.find(id);
    if (it == m_templates.end() || it->second.damaged) return 1;
    return it->second.risk.m_stale ? 1 : 0;
}

void CRiskTemplateStore::RefreshFlagged() {
    CWriteGuard guard(m_lock);
    unsigned counter = 0;
    for (auto& [id, slot] : m_templates) {
        // A damaged template stays visible as damaged: emptying it would let
        // the built-in values pass for the server's.
        if (slot.damaged || !slot.risk.m_stale) continue;
        // A new slot also resets the stale mark and textBytes, so the id no longer asks to be
        // fetched and frees its share of the bound.
        Slot empty;
        empty.emptied = true;
        empty.risk.m_name = "Empty " + std::to_string(++counter);
        slot = std::move(empty);
    }
}

bool CRiskTemplateStore::ResolvePendingInstruments(const SecurityIdLookup& lookup) {
    if (!lookup) return false;
    // The keys first, under the store's lock; then the cache, without it.
    std::set<CRiskInstrumentKey> keys;
    {
        CReadGuard guard(m_lock);
        for (const auto& [id, slot] : m_templates) {
            for (const auto& [key, entry] : slot.risk.m_pending) keys.insert(key);
        }
    }
    if (keys.empty()) return false;
    const CFoundSecurities found = Outside([&] { return CFoundSecurities(keys, lookup); });
    if (found.Empty()) return false;
    const SecurityIdLookup known = found.Lookup();
    // Templates may have changed while the lock was free, so each one's own pending list is
    // searched again, with the answers already found.
    CWriteGuard guard(m_lock);
    bool moved = false;
    // The call stands left of ||, so every template is processed even after one has moved
    // something.
    for (auto& [id, slot] : m_templates) moved = slot.risk.ResolvePendingInstruments(known) || moved;
    return moved;
}

void CRiskTemplateStore::QueueTemplateEvents(const std::function<void(uint8_t id)>& queue) const {
    std::vector<uint8_t> ids;
    {
        CReadGuard guard(m_lock);
        for (const auto& [id, slot] : m_templates) ids.push_back(id);
    }
    if (!queue) return;
    // The ids are a copy, so a template may have been replaced or cleared by the time its id is
    // queued.
    Outside([&] {
        for (const uint8_t id : ids) queue(id);
    });
}

CInstrumentRisk CRiskTemplateStore::GetInstrumentFlagsOrDefault(uint8_t id, const CSecurityData& security,
                                                                const CRiskClient* client) const {
    CInstrumentRisk result;
    {
        CReadGuard guard(m_lock);
        const CRiskTemplate* risk = Readable(id, result.state);
        // The state is already filled in, so the caller learns it even when the template does not
        // govern the client.
        if (!client || client->m_riskControl == 0) {
            result.complete = true;
            return result;
        }
        // Without a readable template only the security's own state counts.
        const CRiskTemplate empty;
        result.complete = (risk ? *risk : empty).GetInstrumentFlags(&security, result.flags);
    }
    // Applied after resolution, so it overrides a shortable yes from the template.
    if (client->m_shortSale == 0) result.flags.Give(kFlagShortable, false);
    return result;
}

bool CRiskTemplateStore::GetInstrumentFlags(uint8_t id, const CSecurityData& security) const {
    CReadGuard guard(m_lock);
    TemplateState state;
    const CRiskTemplate* risk = Readable(id, state);
    if (!risk) return true;
    CRiskFlags flags;
    risk->GetInstrumentFlags(&security, flags);
    // A flag that no source gave counts as not tradeable, since Holds needs both bits.
    return !flags.Holds(kFlagTradeable);
}

CInstrumentRisk CRiskTemplateStore::GetInstrumentCoefficients(uint8_t id, const CSecurityData& security,
                                                              const CRiskClient* client) const {
    CInstrumentRisk result;
    CReadGuard guard(m_lock);
    if (const CRiskTemplate* risk = Readable(id, result.state)) {
        result.complete = risk->GetInstrumentCoefficients(&security, client, result.coefficients);
        return result;
    }
    // A missing client counts as a risk percentage of 0.
    result.coefficients.FromSecurity(security.m_baseCoefficient, client ? client->m_riskPercent : 0,
                                     SecurityWeightPercent(security), security.m_bySecType == kKindOption17);
    result.complete = true;
    return result;
}

CInstrumentRisk CRiskTemplateStore::GetInstrumentRisk(uint8_t id, const CSecurityData& security,
                                                      const CRiskClient* client) const {
    CInstrumentRisk result;
    CReadGuard guard(m_lock);
    const CRiskTemplate* risk = Readable(id, result.state);
    const CRiskTemplate empty;
    // An emptied slot is readable and uses its own stored empty template; the local one serves
    // missing and damaged ids.
    result.complete = (risk ? *risk : empty).GetInstrumentRisk(&security, client, result.flags, result.coefficients);
    return result;
}

}  // namespace qxa

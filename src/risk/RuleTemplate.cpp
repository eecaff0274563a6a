/*
 * Stores and answers the rules of one template, with lookups that copy an entry out and leave the
 * caller's object untouched when there is none. Securities without a known secid wait in m_pending
 * under market and code, and ResolvePending moves them to m_securities. IsAllowed reads only
 * m_securities and m_markets, so a pending rule has no effect on it until then.
 */
#include "risk/RuleTemplate.h"

#include "model/FixedChars.h"
#include "risk/FoundSecurities.h"

namespace qxa {

namespace {

CRiskInstrumentKey KeyOf(uint8_t market, const char* code) {
    CRiskInstrumentKey key;
    key.m_market = market;
    SetFixedChars(key.m_seccode, code ? std::string_view(code) : std::string_view());
    return key;
}

template <class Map, class Key, class Out>
bool CopyOut(const Map& map, const Key& key, Out& out) {
    const auto it = map.find(key);
    if (it == map.end()) return false;
    out = it->second;
    return true;
}

}  // namespace

CRuleSet::CRuleSet() { m_rates.fill(-1.0); }

CRuleSet::CRuleSet(const std::array<int32_t, kRuleRateCount>& values, uint16_t mask, uint8_t permission) {
    // With its bit clear, -5 means not set and gives -1.0; with the bit set it gives -0.0005. 2500
    // gives 0.25 either way.
    for (std::size_t i = 0; i < kRuleRateCount; ++i)
        m_rates[i] = ((mask & (1u << i)) || values[i] >= 0) ? values[i] * 0.0001 : -1.0;
    m_permission = (mask & kRulePermissionBit) ? permission : kRuleNotSet;
}

CRuleSet CRuleSet::WithUnitRates() {
    CRuleSet rules;
    for (std::size_t i = 0; i < kRuleRateCount; ++i) rules.m_rates[i] = (i >= 4 && i <= 7) ? 0.0 : 1.0;
    return rules;
}

void CRuleTemplate::PutPending(uint8_t market, const char* code, const CRuleSecEntry& entry) {
    m_pending[KeyOf(market, code)] = entry;
}

bool CRuleTemplate::GetMarket(uint8_t market, CRuleSet& out) const { return CopyOut(m_markets, market, out); }

bool CRuleTemplate::GetSecurity(uint16_t secid, CRuleSecEntry& out) const { return CopyOut(m_securities, secid, out); }

bool CRuleTemplate::GetPending(uint8_t market, const char* code, CRuleSecEntry& out) const {
    return CopyOut(m_pending, KeyOf(market, code), out);
}

bool CRuleTemplate::GetNamed(uint32_t id, CRuleNamedEntry& out) const { return CopyOut(m_named, id, out); }

uint32_t CRuleTemplate::FindIdByCode(std::string_view code) const {
    for (const auto& [id, entry] : m_named) {
        if (FixedCharsView(entry.m_code) == code) return id;
    }
    return 0;
}

uint32_t CRuleTemplate::AddNamed(const CRuleNamedEntry& entry) {
    if (const uint32_t known = FindIdByCode(FixedCharsView(entry.m_code))) return known;
    // Walks the ids in ascending order up to the first gap: with 1, 2 and 4 in use, id reaches 3
    // and the loop ends at 4.
    uint32_t id = 1;
    for (const auto& [used, named] : m_named) {
        if (used > id) break;
        if (used == id) ++id;
    }
    m_named[id] = entry;
    return id;
}

bool CRuleTemplate::IsAllowed(uint8_t market, uint16_t secid) const {
    const auto security = m_securities.find(secid);
    // A security whose permission is 255 falls through to its market, where 255 also counts as not
    // allowed.
    if (security != m_securities.end() && security->second.m_rules.m_permission != kRuleNotSet)
        return security->second.m_rules.m_permission == 0;
    const auto rules = m_markets.find(market);
    return rules != m_markets.end() && rules->second.m_permission == 0;
}

bool CRuleTemplate::ResolvePending(const SecurityIdLookup& lookup) {
    return MoveKnownInstruments(m_pending, lookup, [this](uint16_t secid, CRuleSecEntry entry) {
        // The secid found is written into the entry before it replaces one already stored for that
        // security.
        entry.m_secid = secid;
        m_securities[secid] = entry;
    });
}

}  // namespace qxa

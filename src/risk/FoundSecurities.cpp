/*
 * Asks the given lookup once per key at construction, keeps only the hits, and serves them through
 * a function of the same type.
 */
#include "risk/FoundSecurities.h"

#include "model/FixedChars.h"

namespace qxa {

CFoundSecurities::CFoundSecurities(const std::set<CRiskInstrumentKey>& keys, const SecurityIdLookup& lookup) {
    for (const CRiskInstrumentKey& key : keys) {
        if (const auto secid = lookup(key.m_market, FixedCharsView(key.m_seccode))) m_found.emplace(key, *secid);
    }
}

SecurityIdLookup CFoundSecurities::Lookup() const {
    return [this](uint8_t market, std::string_view code) -> std::optional<uint16_t> {
        // The stored key is rebuilt from market and code; a pair that was not found at
        // construction gives none, without another call to the original lookup.
        CRiskInstrumentKey key;
        key.m_market = market;
        SetFixedChars(key.m_seccode, code);
        const auto it = m_found.find(key);
        if (it == m_found.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace qxa

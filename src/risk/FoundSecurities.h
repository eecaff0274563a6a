#pragma once
// The securities that the waiting instruments of a store name, each looked up
// once while the store's lock is released (the cache's lookup takes the cache's
// lock), then answered from what was found while the store's lock is held.
#include <cstdint>
#include <map>
#include <set>

#include "risk/RiskTemplate.h"
#include "risk/SecurityIdLookup.h"

namespace qxa {

class CFoundSecurities {
public:
    CFoundSecurities(const std::set<CRiskInstrumentKey>& keys, const SecurityIdLookup& lookup);
    bool Empty() const { return m_found.empty(); }
    // Answers from the securities found; valid while this object lives.
    SecurityIdLookup Lookup() const;

private:
    std::map<CRiskInstrumentKey, uint16_t> m_found;
};

}  // namespace qxa

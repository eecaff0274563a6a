#pragma once
// The securities that the waiting instruments of a store name, each looked up
// once while the store's lock is released (the cache's lookup takes the cache's
// lock), then answered from what was found while the store's lock is held.
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "model/FixedChars.h"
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

// Moves each waiting entry whose security `lookup` knows out of `pending`,
// handing it to `place` with its secid; true when any moved.
template <class Entry, class Place>
bool MoveKnownInstruments(std::map<CRiskInstrumentKey, Entry>& pending, const SecurityIdLookup& lookup, Place&& place) {
    if (!lookup) return false;
    bool moved = false;
    for (auto it = pending.begin(); it != pending.end();) {
        const std::optional<uint16_t> secid = lookup(it->first.m_market, FixedCharsView(it->first.m_seccode));
        if (!secid) {
            ++it;
            continue;
        }
        place(*secid, it->second);
        it = pending.erase(it);
        moved = true;
    }
    return moved;
}

}  // namespace qxa

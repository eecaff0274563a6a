#pragma once
// A client's holdings grouped into combinations per underlying security: the
// candidate groups of each, resolved where they compete for the same legs, and
// what no combination covers.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "risk/PositionGroup.h"

namespace qxa {

class CSecurityStore;

struct PositionGroupingEntry {
    uint16_t secid = 0;
    int64_t Remaining = 0;  // quantity not covered by combinations
    std::vector<PositionGroup> Groups;
    // {security, quantity}; the security is null when the cache no longer holds it.
    std::vector<std::pair<const CSecurity*, uint32_t>> Remainders;
};

class PositionGrouping {
public:
    uint32_t ClientId = 0;                       // kept for the builder
    std::array<int64_t, 6> Amounts{};            // kept for the builder
    std::vector<PositionGroupingEntry> Entries;  // in insertion order

    void Reset();
    // An entry for the secid unless one exists.
    void AddPosition(uint16_t secid);
    // The largest Number among the entry's groups of that kind; 0 without one.
    uint32_t MaxGroupNumber(uint16_t secid, uint32_t kind) const;
    // Numbers the group after the kind's last and appends it to the secid's
    // entry; stored nowhere when there is no such entry.
    void AssignGroup(uint16_t secid, PositionGroup group);
    void AddRemainder(uint16_t secid, std::pair<const CSecurity*, uint32_t> remainder);
    // Lets the group of larger saving keep the legs it shares with later groups,
    // drops the groups left with no count, records what remains uncovered, and
    // renumbers. Runs under the cache's lock: `securities` is the cache's store.
    void MergeOverlaps(const CSecurityStore& securities);
    // Numbers every entry's groups 1, 2, 3 ... per kind in their order.
    void Renumber();

    PositionGroupingEntry* Find(uint16_t secid);
    const PositionGroupingEntry* Find(uint16_t secid) const;
};

}  // namespace qxa

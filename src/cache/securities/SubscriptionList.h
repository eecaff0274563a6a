#pragma once
// The market-data subscription changes recorded but not yet sent: one entry
// per security and board, each kind's latest wish (+1, -1 or 0). The trade
// client fills and drains it under its own lock.
//
// No lock of its own: the cache holds it under its lock.
#include <cstddef>
#include <vector>

#include "model/UniSec.h"

namespace qxa {

class CSubscriptionList {
public:
    // Merges a completed change (each change -1, 0 or +1) into the entry of its
    // key: each kind the change names takes its sign, and an entry left with
    // no change leaves the list; a new key with a change is appended.
    void Merge(const CUniSec& change);
    const std::vector<CUniSec>& Entries() const { return m_entries; }
    bool Empty() const { return m_entries.empty(); }
    // Drops the last n entries (those a pass has sent).
    void DropLast(std::size_t n);
    void Clear() { m_entries.clear(); }

private:
    std::vector<CUniSec> m_entries;
};

}  // namespace qxa

/*
 * Matches records by a two-byte tag plus either of two codes, where an empty code never counts as
 * a match, and normalises id lists.
 */
#include "automation/CodeKeys.h"

namespace qxa::automation {

bool SameCodeKey(const CodeKey& left, const CodeKey& right) {
    if (left.bytes != right.bytes) return false;
    if (!left.first.empty() && left.first == right.first) return true;
    return !left.second.empty() && left.second == right.second;
}

void SortUniqueIds(std::vector<uint16_t>& ids, std::set<uint16_t>& set) {
    set.insert(ids.begin(), ids.end());
    ids.assign(set.begin(), set.end());
}

}  // namespace qxa::automation

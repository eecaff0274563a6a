/*
 * Maps order kinds to groups and keeps one unsigned count per group, shared by the kinds in it.
 */
#include "cache/stores/OrderCounters.h"

namespace qxa {

int32_t COrderCounters::GroupOf(uint8_t kind) {
    switch (kind) {
        case 1:
        case 10:
        case 26: return 0;
        case 4: return 1;
        case 5:
        case 14:
        case 15:
        case 27: return 2;
        case 7:
        case 16:
        case 17:
        case 18: return 3;
        case 20: return 4;
        case 21: return 5;
        default: return -1;
    }
}

void COrderCounters::AddOrderKindCount(uint8_t kind, uint32_t delta) {
    const int32_t group = GroupOf(kind);
    // Uncounted kinds give -1 and must not reach the array. With a count of 3, a delta of
    // 4294967295 leaves 2.
    if (group >= 0) m_counts[group] += delta;  // unsigned: -1 wraps to a subtraction
}

uint32_t COrderCounters::GetOrderCount(uint8_t kind) const {
    const int32_t group = GroupOf(kind);
    return group >= 0 ? m_counts[group] : 0;
}

}  // namespace qxa

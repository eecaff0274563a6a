/*
 * Builds a combination from its amounts and numbers; its members are added afterwards through
 * AddMember.
 */
#include "risk/PositionGroup.h"

namespace qxa {

PositionGroup::PositionGroup(uint32_t kind, uint64_t baseAmount, uint64_t sumAmount, uint32_t count, uint32_t number)
    : Kind(kind), Count(count), Number(number), BaseAmount(baseAmount), SumAmount(sumAmount) {}

}  // namespace qxa

#pragma once
// Per-unit RegT requirements of one leg and of two legs offset as a pair.
#include <cstdint>

#include "risk/RegTPosition.h"

namespace qxa {

// What RegTBuildPairs pairs: the current positions, the positions after the sell
// orders, the short legs after sells against the buy orders.
enum RegTMode : int { kRegTCurrent = 0, kRegTAfterSell = 1, kRegTAgainstBuy = 2 };

// The requirement per unit of a leg held in the signed multiplied quantity q.
double RegTLegRequirement(const RegTPosition& p, int64_t q);
// Whether `first` in q1 and `second` in q2 form a pair in `mode`; `requirement`
// receives the pair's requirement per unit (0 when they do not).
bool RegTPairRequirement(const RegTPosition& first, const RegTPosition& second, int64_t q1, int64_t q2, int mode,
                         double& requirement);

}  // namespace qxa

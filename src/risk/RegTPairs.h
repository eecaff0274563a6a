#pragma once
// The pairs of one base asset and the pair passes of the three RegT scenarios.
#include <string>
#include <vector>

#include "risk/RegTPosition.h"

namespace qxa {

// Empties `pairs` and fills it with every pair of the group's legs in `mode`
// (RegTMode); both legs of a pair are marked Paired. The pairs point into
// `positions`, which must not grow while they are used.
void RegTBuildPairs(int mode, std::vector<RegTPosition>& positions, std::vector<RegTPair>& pairs);
// Sorts the pairs, largest saving first.
void RegTSortPairs(std::vector<RegTPair>& pairs);

// Scenario 1, the current positions: the pair requirement, with the close value
// of the short legs that the buy orders would close added to `closeValue`.
double RegTApplyPairs(std::vector<RegTPair>& pairs, double& closeValue);
// Scenario 2, after the sell orders: the pair requirement; the legs'
// RestAfterSell are reduced by the quantities paired. Dump level 2 writes the
// register lines into `lines` when given.
double RegTRegisterTotals(std::vector<RegTPair>& pairs, int dumpLevel, std::vector<std::string>* lines);
// Scenario 3, against the buy orders: the pair requirement; sets the second
// legs' CloseShortValue and reduces RestAfterSell and RestBuy.
double RegTApplyBuyPairs(std::vector<RegTPair>& pairs);

}  // namespace qxa

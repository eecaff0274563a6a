#pragma once
// The RegT margin requirement of one client's option and stock positions.
#include <string>
#include <vector>

#include "risk/RegTPosition.h"

namespace qxa {

// Numbers the positions (Id 1, 2, ...), pairs the short legs of each base asset
// against its other legs where that lowers the requirement, charges what is left
// leg by leg, in three scenarios (now, after the sell orders, after the buy
// orders); *maxReg is the sum over the base assets of the largest scenario.
// Dump level 1 writes the position lines, 2 everything, into `lines` when given.
// False, with *maxReg 0, for a negative order quantity or (dump level 2 with
// lines) duplicate codes.
bool RegTCalc(std::vector<RegTPosition>& positions, int dumpLevel, double* maxReg, std::vector<std::string>* lines);

}  // namespace qxa

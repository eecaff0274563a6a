#pragma once
// The text lines of the RegT dump ("RegT.txt").
#include <cstdint>
#include <string>
#include <vector>

#include "risk/RegTPosition.h"

namespace qxa {

// "%f" of a figure.
std::string RegTFixed(double value);
// One position: code, multiplier, prices, coefficients, quantities, base asset,
// kind, days and strike, cut at 255 characters.
std::string RegTPositionLine(const RegTPosition& p);
// The header (when there are pairs and it is not empty), then one line per pair.
void RegTPairDump(const std::vector<RegTPair>& pairs, const std::string& header, std::vector<std::string>& lines);
// Scenario 2 around one pair: before the reduction by q (t = q x Reg2nm) and after it.
std::string RegTRegisterLine(const RegTPair& p, double t, int64_t q);
std::string RegTRegisterRestLine(const RegTPair& p);

}  // namespace qxa

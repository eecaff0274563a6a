/*
 * Adds one set of position figures to another slot by slot, or tests a set for zero; subtraction
 * is the same loop with the multiplier negated, so both skip the same slots.
 */
#include "cache/AssetFigures.h"

namespace qxa {

namespace {

// Part of the test is a range: an index placed between kFigBuyReserve and kFigCondSell counts as
// trading too.
bool IsTrading(std::size_t i) { return i == kFigBought || i == kFigSold || (i >= kFigBuyReserve && i <= kFigCondSell); }

}  // namespace

void CAssetFigures::Add(const CAssetFigures& other, bool skipOpening, int32_t multiplier, bool skipTrading) {
    for (std::size_t i = 0; i < kFigureCount; ++i) {
        if (i == kFigOpening && skipOpening) continue;
        if (IsTrading(i) && skipTrading) continue;
        // With multiplier 2, a slot of 10 and an other of 3 give 16; Subtract passes -2 and gives
        // 4.
        f[i] += other.f[i] * multiplier;
    }
}

void CAssetFigures::Subtract(const CAssetFigures& other, bool skipOpening, int32_t multiplier, bool skipTrading) {
    Add(other, skipOpening, -multiplier, skipTrading);
}

bool CAssetFigures::IsZero(bool includeConditional) const {
    for (std::size_t i = 0; i < kFigureCount; ++i) {
        // Without includeConditional, a set with nonzero values in these two slots alone still
        // counts as zero.
        if ((i == kFigCondBuy || i == kFigCondSell) && !includeConditional) continue;
        if (f[i] != 0) return false;
    }
    return true;
}

}  // namespace qxa

/*
 * Adds, subtracts, converts and tests the ten figures of a register as one array. Subtract is Add
 * with the multiplier negated, so both follow the same skip rules and one undoes the other when
 * called with equal arguments.
 */
#include "cache/positions/AssetFigures.h"

#include <cmath>

namespace qxa {

namespace {

bool IsTrading(std::size_t i) { return i == kFigBought || i == kFigSold || (i >= kFigBuyReserve && i <= kFigCondSell); }

}  // namespace

void CAssetFigures::Add(const CAssetFigures& other, bool skipOpening, int32_t multiplier, bool skipTrading) {
    for (std::size_t i = 0; i < kFigureCount; ++i) {
        if (i == kFigOpening && skipOpening) continue;
        if (IsTrading(i) && skipTrading) continue;
        f[i] += other.f[i] * multiplier;
    }
}

void CAssetFigures::Subtract(const CAssetFigures& other, bool skipOpening, int32_t multiplier, bool skipTrading) {
    Add(other, skipOpening, -multiplier, skipTrading);
}

void CAssetFigures::Rescale(bool clearTrading, bool convert) {
    const auto hundredth = [](int64_t v) { return static_cast<int64_t>(std::llround(static_cast<double>(v) * 0.01)); };
    if (convert) {
        f[kFigOpening] = hundredth(f[kFigOpening]);
        f[kFigBalance] = hundredth(f[kFigBalance]);
    }
    if (clearTrading || convert) {
        // Bought, sold and figure 9 change sign before rounding, so 150 bought becomes -2 and 250
        // sold becomes -3; clearTrading wins over convert.
        for (const std::size_t i : {kFigBought, kFigSold, kFigMoneyIn}) f[i] = clearTrading ? 0 : hundredth(-f[i]);
    }
    // Figure 9 stays out of this loop: without either flag it keeps its value.
    for (std::size_t i = kFigBuyReserve; i <= kFigMoneyOut; ++i) f[i] = 0;
}

bool CAssetFigures::IsZero(bool includeConditional) const {
    for (std::size_t i = 0; i < kFigureCount; ++i) {
        if ((i == kFigCondBuy || i == kFigCondSell) && !includeConditional) continue;
        if (f[i] != 0) return false;
    }
    return true;
}

}  // namespace qxa

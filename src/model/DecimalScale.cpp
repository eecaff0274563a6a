/*
 * Scales prices by powers of ten taken from tables, with Slot checking each count before it
 * indexes them. Multiplying by `decimalsIn` comes first, then the inverse for `decimalsOut`;
 * ScaleRounded rounds to an integer between the two.
 */
#include "model/DecimalScale.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/Log.h"
#include "model/Pit.h"

namespace qxa {

namespace {

constexpr std::array<uint32_t, kMaxDecimals + 1> kPow10 = {1,      10,      100,      1000,      10000,
                                                           100000, 1000000, 10000000, 100000000, 1000000000};
constexpr std::array<double, kMaxDecimals + 1> kPow10Inverse = {1.0,  0.1,  0.01, 0.001, 1e-4,
                                                                1e-5, 1e-6, 1e-7, 1e-8,  1e-9};

size_t Slot(int32_t decimals) {
    if (decimals < 1) return 0;
    if (decimals > kMaxDecimals) throw std::out_of_range("price decimals beyond the scale tables");
    return static_cast<size_t>(decimals);
}

}  // namespace

uint32_t Pow10Int(int32_t decimals) { return kPow10[Slot(decimals)]; }

double Pow10Inverse(int32_t decimals) { return kPow10Inverse[Slot(decimals)]; }

double ScaleInteger(uint64_t value, int32_t decimalsIn, int32_t decimalsOut) {
    // The product is formed in unsigned 64-bit arithmetic and wraps if it exceeds that range. For
    // example, 1234 with 1 and 2 decimals gives 12340, then 123.4.
    return static_cast<double>(value * Pow10Int(decimalsIn)) * Pow10Inverse(decimalsOut);
}

double ScaleRounded(double value, int32_t decimalsIn, int32_t decimalsOut) {
    // With 1 decimal in and out, 1.25 becomes 12.5, rounds to 13 and gives 1.3.
    return static_cast<double>(RoundHalfAway(value * Pow10Int(decimalsIn))) * Pow10Inverse(decimalsOut);
}

int64_t RoundHalfAway(double value) {
    const double rounded = std::round(value);
    // 2^63 exactly: the first double past the 64-bit range.
    constexpr double kLimit = 9223372036854775808.0;
    // Checked before the cast, which is undefined for a value out of range. NaN fails both
    // comparisons and so reaches the fallback below, as the infinities do.
    if (rounded >= -kLimit && rounded < kLimit) return static_cast<int64_t>(rounded);
    const int64_t saturated = std::isnan(value) ? 0
                              : value > 0       ? std::numeric_limits<int64_t>::max()
                                                : std::numeric_limits<int64_t>::min();
    XCLOG(xclog::warning) << "RoundHalfAway: " << value << " is outside the 64-bit range, taken as " << saturated;
    return saturated;
}

}  // namespace qxa

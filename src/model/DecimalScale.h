#pragma once
// Powers of ten for price decimals 0..kMaxDecimals, as integers and as the
// doubles of their inverses. A count below 1 selects 10^0; a count above the
// tables is refused (std::out_of_range), never indexed: records with such
// boards are refused where they enter the cache.
#include <cstdint>

namespace qxa {

uint32_t Pow10Int(int32_t decimals);
double Pow10Inverse(int32_t decimals);
// (value x 10^in) as a double x 10^-out.
double ScaleInteger(uint64_t value, int32_t decimalsIn, int32_t decimalsOut);
// (value x 10^in rounded half away from zero) x 10^-out.
double ScaleRounded(double value, int32_t decimalsIn, int32_t decimalsOut);
// Rounds half away from zero. A value outside the 64-bit range takes the
// nearest end of it, NaN 0, each with a warning in the log.
int64_t RoundHalfAway(double value);

}  // namespace qxa

#pragma once
// A money figure truncated toward zero into 64 bits: beyond the range it is
// the range's end, and NaN is 0, never an undefined conversion.
#include <cmath>
#include <cstdint>
#include <limits>

namespace qxa {

inline int64_t TruncateAmount(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 exactly: the first double past the 64-bit range.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(value));
}

}  // namespace qxa

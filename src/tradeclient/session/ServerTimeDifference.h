#pragma once
// The difference between the server's clock and ours, in tenths of a second:
// the whole seconds the server is ahead plus half the round trip of the time
// request (the server read its clock about half-way through it).
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/Log.h"

namespace qxa {

// Rounded half away from zero: 3 s ahead with 100 ms gives 30.5 -> 31,
// 2 s behind with 100 ms gives -19.5 -> -20. A difference beyond 32 bits of
// tenths (a server clock some 6.8 years off) takes the nearest end of the
// range, with a warning, rather than wrapping round to the other sign.
inline int32_t ServerTimeDifferenceTenths(int64_t serverAheadSeconds, int32_t roundTripMs) {
    const double tenths = static_cast<double>(serverAheadSeconds) * 10.0 + static_cast<double>(roundTripMs) / 200.0;
    const double rounded = std::round(tenths);
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    if (rounded >= kLowest && rounded <= kHighest) return static_cast<int32_t>(rounded);
    const int32_t saturated = rounded > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    XCLOG(xclog::warning) << "Server time difference of " << serverAheadSeconds << " s is outside 32 bits of tenths, "
                          << "taken as " << saturated;
    return saturated;
}

}  // namespace qxa

#pragma once
// The difference between the server's clock and ours, in tenths of a second:
// the whole seconds the server is ahead plus half the round trip of the time
// request (the server read its clock about half-way through it).
#include <cmath>
#include <cstdint>

namespace qxa {

// Rounded half away from zero: 3 s ahead with 100 ms gives 30.5 -> 31,
// 2 s behind with 100 ms gives -19.5 -> -20.
inline int32_t ServerTimeDifferenceTenths(int32_t serverAheadSeconds, int32_t roundTripMs) {
    const double tenths = static_cast<double>(serverAheadSeconds) * 10.0 + static_cast<double>(roundTripMs) / 200.0;
    return static_cast<int32_t>(std::lround(tenths));
}

}  // namespace qxa

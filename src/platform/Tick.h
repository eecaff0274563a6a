#pragma once
// A monotonic clock in milliseconds since an unspecified start, unaffected by
// changes of the wall clock.
#include <cstdint>
#include <ctime>

namespace qxa {

namespace platform {

inline uint64_t MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// The 32-bit tick that wraps after about 49.7 days, where a protocol or a
// throttle counts in it; compare ticks by unsigned difference.
inline uint32_t TickCount32() { return static_cast<uint32_t>(MonotonicMilliseconds()); }

}  // namespace platform

}  // namespace qxa

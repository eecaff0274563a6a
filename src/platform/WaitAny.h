#pragma once
// Waits for the first of several events and timers: when several are
// signalled the lowest index wins, and only the winner is consumed (when it
// is auto-reset).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/Waitable.h"

namespace qxa {

namespace platform {

inline constexpr int kWaitTimeout = -1;  // nothing was signalled in time
inline constexpr int kWaitFailed = -2;   // bad arguments or the system wait failed
inline constexpr std::size_t kMaxWaitObjects = 64;

// Returns the index of the object that ended the wait, kWaitTimeout or
// kWaitFailed. A negative time-out waits without limit; 0 only looks.
// At most kMaxWaitObjects objects, none of them null.
int WaitAny(std::span<Waitable* const> objects, int64_t timeoutMs) noexcept;

inline int WaitAny(std::initializer_list<Waitable*> objects, int64_t timeoutMs) noexcept {
    return WaitAny(std::span<Waitable* const>(objects.begin(), objects.size()), timeoutMs);
}

}  // namespace platform

}  // namespace qxa

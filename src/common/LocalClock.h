#pragma once
// Milliseconds of the local wall clock since midnight, and the time elapsed
// since such a reading, across midnight too: the duration of a main data
// exchange is measured with them.
#include <cstdint>

namespace qxa {

inline constexpr uint32_t kMsPerDay = 86400000;

// hour x 3600000 + minute x 60000 + second x 1000 + milliseconds, local time.
uint32_t GetLocalTimeMs();
// The milliseconds from `start` (a GetLocalTimeMs value) to now; a reading
// below the start has passed midnight, and the whole days crossed are added.
uint32_t ElapsedSinceLocalMs(uint32_t start);
uint32_t ElapsedSinceLocalMs(uint32_t start, uint32_t now);

}  // namespace qxa

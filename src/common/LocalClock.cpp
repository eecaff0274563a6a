/*
 * Turns the system clock into a time of day and subtracts such readings, repairing a difference
 * that would go negative after midnight.
 */
#include "common/LocalClock.h"

#include <chrono>
#include <ctime>

namespace qxa {

uint32_t GetLocalTimeMs() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // A failed conversion answers 0, which looks the same as midnight.
    if (!localtime_r(&seconds, &local)) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return static_cast<uint32_t>(local.tm_hour) * 3600000u + static_cast<uint32_t>(local.tm_min) * 60000u +
           static_cast<uint32_t>(local.tm_sec) * 1000u + static_cast<uint32_t>(ms < 0 ? ms + 1000 : ms);
}

uint32_t ElapsedSinceLocalMs(uint32_t start) { return ElapsedSinceLocalMs(start, GetLocalTimeMs()); }

uint32_t ElapsedSinceLocalMs(uint32_t start, uint32_t now) {
    uint64_t reading = now;
    if (reading < start) {
        // Rounds up to enough whole days to pass the start: from 86399000 to 500 one day is added,
        // giving 86400500 - 86399000 = 1500 ms.
        const uint64_t days = (start - reading) / kMsPerDay + 1;
        reading += days * kMsPerDay;
    }
    return static_cast<uint32_t>(reading - start);
}

}  // namespace qxa

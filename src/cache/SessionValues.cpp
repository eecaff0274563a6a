/*
 * Maintains the session values that need computing: the flag letters, the zone offset and the
 * clock difference, which each new sample recomputes.
 */
#include "cache/SessionValues.h"

#include <cmath>
#include <cstring>

namespace qxa {

void CSessionValues::SetFlagLetters(const char* letters) {
    flagLetters.fill(0);
    // At most 15 letters are copied into 16 zeroed bytes, so a terminator remains.
    if (letters) std::memcpy(flagLetters.data(), letters, strnlen(letters, kFlagLettersMax));
}

bool CSessionValues::HasFlagLetter(char letter) const {
    if (letter == 0) return false;
    return std::memchr(flagLetters.data(), letter, strnlen(flagLetters.data(), kFlagLettersMax)) != nullptr;
}

void CSessionValues::SetTimeZone(const TimeZoneRecord& zone) {
    serverTimeZone = zone;
    TimeZoneRecord utc;
    std::optional<int32_t> difference;
    if (FindTimeZone("UTC", utc)) difference = TimeZoneDifference(&zone, &utc, 0);
    zoneOffset = difference.value_or(-1);
}

void CSessionValues::AddTimeDiffSample(int32_t tenths) {
    timeDiffKnown = 1;
    if (timeDiffSamples < kTimeDiffSamplesKept) ++timeDiffSamples;
    // Shifts from the oldest end so that no sample is overwritten before it is copied.
    for (int32_t i = timeDiffSamples - 1; i > 0; --i) timeDiffTenths[i] = timeDiffTenths[i - 1];
    timeDiffTenths[0] = tenths;
    ComputeTimeDiff();
}

bool CSessionValues::ComputeTimeDiff() {
    if (timeDiffKnown == 0) return false;
    int64_t sum = 0;
    int64_t weights = 0;
    for (int32_t i = 0; i < timeDiffSamples; ++i) {
        // With a single sample the weight cancels out: 25 tenths gives 75 / 3 = 25, then 2.5
        // rounds to 3 seconds.
        const int64_t weight = i == 0 ? 3 : i == 1 ? 2 : 1;
        sum += weight * timeDiffTenths[i];
        weights += weight;
    }
    const int64_t tenths = weights ? sum / weights : 0;
    timeDiff = static_cast<int32_t>(std::lround(static_cast<double>(tenths) / 10.0));  // half away from zero
    return true;
}

}  // namespace qxa

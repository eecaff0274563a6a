/*
 * Turns what the server reports about itself into values the session can use: a zone becomes an
 * offset for converting times, and clock samples become a difference in whole seconds. The
 * conversions use the offset of the last zone set, or 0 before there is one. KeepServerFacts has
 * to come after ClearSession, which resets the same fields.
 */
#include "cache/stores/SessionValues.h"

#include <cmath>
#include <cstring>

namespace qxa {

void CSessionValues::SetServerFlagLetters(const char* letters) {
    flagLetters.fill(0);
    // At most 15 letters are copied over the zeros, so the 16th byte stays 0 as the terminator.
    if (letters) std::memcpy(flagLetters.data(), letters, strnlen(letters, kFlagLettersMax));
}

bool CSessionValues::HasServerFlagLetter(char letter) const {
    if (letter == 0) return false;
    return std::memchr(flagLetters.data(), letter, strnlen(flagLetters.data(), kFlagLettersMax)) != nullptr;
}

void CSessionValues::SetServerTimeZone(const uint8_t* zone16) {
    TimeZoneRecord zone{};
    if (zone16) std::memcpy(&zone, zone16, sizeof zone);
    SetServerTimeZone(zone);
}

void CSessionValues::SetServerTimeZone(const TimeZoneRecord& zone) {
    serverTimeZone = zone;
    serverTimeZoneGiven = true;
    TimeZoneRecord utc;
    std::optional<int32_t> difference;
    if (FindTimeZone("UTC", utc)) difference = TimeZoneDifference(&zone, &utc, 0);
    zoneOffset = difference.value_or(-1);
}

bool CSessionValues::ServerTimeToUtc(uint32_t t, uint32_t* out) const {
    // Unsigned wrapping makes negative offsets work too: with -3600, subtracting the cast value
    // adds 3600 to t.
    if (out) *out = t - static_cast<uint32_t>(zoneOffset);
    return true;
}

bool CSessionValues::UtcToServerTime(uint32_t t, uint32_t* out) const {
    if (out) *out = t + static_cast<uint32_t>(zoneOffset);
    return true;
}

void CSessionValues::SetServerTimeDiff(int32_t tenths) {
    // Must be set before ComputeTimeDiff runs, which gives up while it is 0.
    timeDiffKnown = 1;
    if (timeDiffSamples < kTimeDiffSamplesKept) ++timeDiffSamples;
    for (int32_t i = timeDiffSamples - 1; i > 0; --i) timeDiffTenths[i] = timeDiffTenths[i - 1];
    timeDiffTenths[0] = tenths;
    ComputeTimeDiff();
}

bool CSessionValues::ComputeTimeDiff() {
    if (timeDiffKnown == 0) return false;
    int64_t sum = 0;
    int64_t weights = 0;
    for (int32_t i = 0; i < timeDiffSamples; ++i) {
        const int64_t weight = i == 0 ? 3 : i == 1 ? 2 : 1;
        sum += weight * timeDiffTenths[i];
        weights += weight;
    }
    // With one sample kept the weight cancels out: 25 tenths give 75 / 3 = 25, then 2.5 rounds to
    // 3 seconds; -25 gives -3.
    const int64_t tenths = weights ? sum / weights : 0;
    timeDiff = static_cast<int32_t>(std::lround(static_cast<double>(tenths) / 10.0));  // half away from zero
    return true;
}

uint32_t CSessionValues::GetServerTimeDiff(int32_t* seconds) {
    if (!ComputeTimeDiff()) return 0;
    if (seconds) *seconds = timeDiff;
    return 1;
}

bool CSessionValues::SetFortsSession(uint32_t number) {
    if (number == fortsSession) return false;
    fortsSession = number;
    return true;
}

void CSessionValues::ClearSession() {
    zoneOffset = 0;
    serverMode = 0;
    loginFlag1 = 0;
    loginFlag2 = 0;
    serverRights = 0;
    loginFlag4 = 0;
    serverBuild = 0;
    serverSysVersion = 0;
    serverProtocol = 0;
    timeDiffKnown = 0;
    timeDiff = 0;
    timeDiffSamples = 0;
    serverTimeZone = TimeZoneRecord{};
    serverTimeZoneGiven = false;
    fortsSession = 0;
    // One zero is enough, because HasServerFlagLetter looks no further than the first zero.
    flagLetters[0] = 0;
}

void CSessionValues::KeepServerFacts(const CSessionValues& ended) {
    serverSysVersion = ended.serverSysVersion;
    serverBuild = ended.serverBuild;
    serverTimeZone = ended.serverTimeZone;
    serverTimeZoneGiven = ended.serverTimeZoneGiven;
    zoneOffset = ended.zoneOffset;
}

}  // namespace qxa

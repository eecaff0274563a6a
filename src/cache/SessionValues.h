#pragma once
// The values that describe the server session rather than any record: what the
// login hands over, the server's time zone and the measured difference between
// the server's clock and ours.
//
// No lock of its own: the cache holds it under its lock (CTSCache).
#include <array>
#include <cstdint>

#include "common/TimeZone.h"

namespace qxa {

struct CSessionValues {
    static constexpr uint32_t kFlagLettersMax = 15;
    // Only the newest time-difference sample counts: a difference measured over
    // a slow exchange is not averaged into the next one.
    static constexpr int32_t kTimeDiffSamplesKept = 1;

    uint8_t serverMode = 0;  // a letter; 'm' is tested
    uint32_t serverRights = 0;
    uint8_t loginFlag1 = 0;
    uint8_t loginFlag2 = 0;
    uint8_t loginFlag3 = 0;  // the overnight flag
    uint8_t loginFlag4 = 0;
    uint32_t serverBuild = 0;
    uint32_t serverSysVersion = 0;
    uint32_t serverProtocol = 0;
    uint32_t loginExtValue = 0;
    std::array<char, kFlagLettersMax + 1> flagLetters{};
    TimeZoneRecord serverTimeZone{};
    int32_t zoneOffset = 0;  // seconds, server zone minus UTC
    uint32_t timeDiffKnown = 0;
    int32_t timeDiff = 0;  // seconds
    int32_t timeDiffSamples = 0;
    std::array<int32_t, 3> timeDiffTenths{};  // newest first
    uint32_t fortsSession = 0;

    void SetFlagLetters(const char* letters);
    bool HasFlagLetter(char letter) const;

    // The zone key and its offset to UTC now; -1 when the offset cannot be had.
    void SetTimeZone(const TimeZoneRecord& zone);

    // Takes a sample in tenths of a second and recomputes the difference.
    void AddTimeDiffSample(int32_t tenths);
    // Recomputes and stores the difference in seconds; false (nothing stored)
    // before the first sample.
    bool ComputeTimeDiff();
    int32_t LastTimeDiffSample() const { return timeDiffTenths[0]; }
};

}  // namespace qxa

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
    // Marks that new securities came; the end of the snapshot clears it.
    uint8_t newSecurityMark = 0;
    uint32_t serverBuild = 0;
    uint32_t serverSysVersion = 0;
    uint32_t serverProtocol = 0;
    uint32_t loginExtValue = 0;
    std::array<char, kFlagLettersMax + 1> flagLetters{};
    TimeZoneRecord serverTimeZone{};
    // The server gave the zone: the all-zero key is a zone of its own too.
    bool serverTimeZoneGiven = false;
    int32_t zoneOffset = 0;  // seconds, server zone minus UTC
    uint32_t timeDiffKnown = 0;
    int32_t timeDiff = 0;  // seconds
    int32_t timeDiffSamples = 0;
    std::array<int32_t, 3> timeDiffTenths{};  // newest first
    uint32_t fortsSession = 0;

    void SetServerMode(uint8_t mode, uint32_t rights) {
        serverMode = mode;
        serverRights = rights;
    }
    bool IsServerModeM() const { return serverMode == 'm'; }
    // At most 15 letters are kept.
    void SetServerFlagLetters(const char* letters);
    // False for the letter 0.
    bool HasServerFlagLetter(char letter) const;

    // The server's zone key of the time request (16 bytes, TimeZoneRecord; null
    // is the empty key) and its offset to UTC now, -1 when that cannot be had.
    void SetServerTimeZone(const uint8_t* zone16);
    void SetServerTimeZone(const TimeZoneRecord& zone);
    // t minus, respectively plus, the zone offset in 32-bit arithmetic; always true.
    bool ServerTimeToUtc(uint32_t t, uint32_t* out) const;
    bool UtcToServerTime(uint32_t t, uint32_t* out) const;

    // Takes a measured difference server minus local, in tenths of a second,
    // and recomputes the difference.
    void SetServerTimeDiff(int32_t tenths);
    // Recomputes the difference in whole seconds (rounded half away from zero)
    // and gives it in `seconds` when given; 0 and the output untouched before
    // the first sample, else 1.
    uint32_t GetServerTimeDiff(int32_t* seconds);
    int32_t GetLastTimeDiffSample() const { return timeDiffTenths[0]; }

    // True when the number changed.
    bool SetFortsSession(uint32_t number);

    // Empties what a session sets. Kept: the overnight flag, the login extension
    // value and the last time-difference sample (the next login or time
    // synchronisation sets them again).
    void ClearSession();
    // Takes over from an ended session what the server status tells of it: the
    // system version, the build and the zone.
    void KeepServerFacts(const CSessionValues& ended);

private:
    bool ComputeTimeDiff();
};

}  // namespace qxa

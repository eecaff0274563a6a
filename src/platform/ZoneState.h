#pragma once
// What the C library's tzset() sets for the zone in force: its names and offsets. A
// change of zone (TZ set again, then tzset) changes it, so a cache of local times kept
// under it follows the change without converting every time anew.
namespace qxa {

namespace platform {

struct ZoneState {
    const char* standardName = nullptr;
    const char* daylightName = nullptr;
    long secondsWest = 0;  // of the standard time
    int hasDaylight = 0;

    friend bool operator==(const ZoneState&, const ZoneState&) = default;
};

// Read without the C library's lock: a reading torn by a change made meanwhile differs
// from the one stored with the cache, and so only costs a conversion.
ZoneState CurrentZoneState() noexcept;

}  // namespace platform

}  // namespace qxa

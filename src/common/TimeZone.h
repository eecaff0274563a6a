#pragma once
// Time zones as the trading server sends them (a 16-byte record), the library's
// clocks and its compact time texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>

#pragma pack(push, 1)

namespace qxa {

// Little-endian, packed: the wire form, and the key under which zone names are kept.
struct TimeZoneRecord {
    int16_t bias = 0;           // minutes to add to local standard time to get UTC (UTC+3 is -180)
    int16_t standardBias = 0;   // added to bias outside daylight time
    int16_t daylightBias = 0;   // added to bias during daylight time
    uint8_t daylightMonth = 0;  // 0: no daylight time
    uint8_t daylightWeekday = 0;
    uint8_t daylightWeek = 0;  // 1..4 the n-th weekday of the month, 5 the last
    uint8_t daylightHour = 0;  // local standard time of the change
    uint8_t daylightMinute = 0;
    uint8_t standardMonth = 0;
    uint8_t standardWeekday = 0;
    uint8_t standardWeek = 0;
    uint8_t standardHour = 0;  // local daylight time of the change
    uint8_t standardMinute = 0;

    friend bool operator==(const TimeZoneRecord& a, const TimeZoneRecord& b) { return std::memcmp(&a, &b, 16) == 0; }
    friend bool operator<(const TimeZoneRecord& a, const TimeZoneRecord& b) { return std::memcmp(&a, &b, 16) < 0; }
};
#pragma pack(pop)
static_assert(sizeof(TimeZoneRecord) == 16);

// The record of a named zone, or of the machine's own zone when the name is
// null. Names: "UTC", "UTC+03:00", "UTC-03:30"; the system zone names the
// server uses ("Russian Standard Time", "Russian", "Tokyo"...), anything up to
// a "/" dropped; otherwise a POSIX TZ rule string ("EST5EDT,M3.2.0,M11.1.0").
bool FindTimeZone(const char* name, TimeZoneRecord& out);
// A POSIX TZ rule string alone.
bool ParsePosixTimeZone(const char* text, TimeZoneRecord& out);

// Local time of A minus local time of B at the instant (seconds since 1970
// UTC, 0 for now), in seconds; a null record is the machine's zone. nullopt
// when a record is unusable or the machine's zone cannot be read.
std::optional<int32_t> TimeZoneDifference(const TimeZoneRecord* a, const TimeZoneRecord* b, int64_t instant);
// The offset local - UTC of a zone at a UTC instant, in seconds.
std::optional<int32_t> ZoneOffsetAt(const TimeZoneRecord& zone, int64_t utcSeconds);

// The system name of the zone whose rules equal the record; a preferred name
// ("UTC", "Russian Standard Time", ...) wins over others. False when none
// matches or the name does not fit in `size` bytes.
bool ReadTimeZoneRegistry(const TimeZoneRecord& record, char* name, size_t size);

// The wall clock in microseconds since 1970 UTC.
int64_t NowMicroseconds();
// The millisecond counter (wraps after about 49.7 days).
uint32_t SysMilliseconds();

// Compact texts; `out` gets at most size - 1 characters and a terminator.
// Each answers the length of a full text. A time that cannot be broken down
// gives a placeholder of the same length.
// "240315-093006.000" (milliseconds rounded, carry into the second).
size_t FormatDateTimeCompact(int64_t microseconds, char* out, size_t size, bool local);
// "093006.000"
size_t FormatTimeHhmmssMs(int64_t microseconds, char* out, size_t size, bool local);
// "2024-03-15" (seconds truncated)
size_t FormatDate(int64_t microseconds, char* out, size_t size, bool local);
// "2024-03-15 09:30:06.000"
size_t FormatDateTimeIso(int64_t microseconds, char* out, size_t size, bool local);
// "20240315 09:30:06" with precision 0, ".000" with 3, ".000000" with 6.
size_t FormatSqlTime(int64_t microseconds, char* out, size_t size, bool local, int precision);

// Calendar helpers of the same module.

// Adds count units: "D"/"d" days, "H"/"h" hours, "m" minutes, "S"/"s"
// seconds, "W"/"w" weeks; "M" months and "Y"/"y" years move the UTC calendar
// month and keep the day, limited to the new month's length. Another unit
// leaves the time unchanged.
std::optional<int64_t> AddToTime(int64_t seconds, int64_t count, char unit);
// Seconds since 1970 of a calendar time (month 1..12); a negative field is
// taken from the current date and time, local or UTC by the flag.
std::optional<int64_t> MakeTime(int year, int month, int day, int hour, int minute, int second, bool local);
// One day on or back, weekday, day of year, month and year carried; false for
// a month outside 0..11.
bool NextDay(std::tm& date);
bool PrevDay(std::tm& date);
// Between UTC and the machine's local time, in seconds and in microseconds.
std::optional<int64_t> UtcToLocalSeconds(int64_t seconds);
std::optional<int64_t> LocalToUtcSeconds(int64_t seconds);
std::optional<int64_t> UtcToLocalMicroseconds(int64_t microseconds);
std::optional<int64_t> LocalToUtcMicroseconds(int64_t microseconds);
bool UtcBrokenDown(int64_t seconds, std::tm& out);
bool LocalBrokenDown(int64_t seconds, std::tm& out);
// A zone's local time (the machine's zone for a null record) to UTC fields;
// without local fields, the current UTC time.
bool ZoneLocalToUtc(const TimeZoneRecord* zone, const std::tm* local, std::tm& utc);

}  // namespace qxa

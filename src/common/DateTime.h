#pragma once
// Dates and times. Server times are "wall times": seconds since 1970 counted on
// the server's wall clock as if it were UTC, so that breaking them down with
// the UTC calendar gives the server's local date and time. All times are
// 64-bit.
//
// The functions that answer `const char*` without a caller's buffer write into
// a buffer of their own that the next call on the same thread overwrites.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>

#include "platform/WaitableTimer.h"

namespace qxa {

// The last time the server sent (a wall time); written by the main data request.
extern std::atomic<int64_t> LastServerTime;

// The current UTC time in seconds.
int64_t CurrentTimeAdjusted();
// The start of the day of the last server time.
uint64_t DayStart();
// A UTC instant broken down in the machine's zone, the fields counted as UTC.
std::optional<int64_t> LocalTimeRoundTrip(int64_t utcSeconds);
// The inverse, through the machine's zone; the Dst form searches across a
// daylight-saving change for the instant that gives the wall time back.
std::optional<int64_t> WallToUtcSeconds(int64_t wallSeconds);
std::optional<int64_t> WallToUtcSecondsDst(int64_t wallSeconds);

// The millisecond counter; the argument is ignored.
uint32_t TickCount(uint32_t unused = 0);
uint32_t TickCountNow();
// Milliseconds since `start`, correct across the counter's wrap.
int32_t TicksSince(uint32_t start);
bool IsWithinTenDays(uint32_t start);

// Arms the timer to fire after `firstDueMs` (0: at once) and then every
// `periodMs` (0: once). False for no timer or when the timer refuses.
bool SetPeriodicTimer(platform::WaitableTimer* timer, uint32_t firstDueMs, uint32_t periodMs);

// The date and time text of messages: "5/03/2024 9:05:07", or only "9:05:07"
// for a time of today (local) unless alwaysDate; "" for a time below 1.
const char* DateTimeText(int64_t time, uint32_t asDays, uint32_t noSeconds, uint32_t monthNames, int32_t noYear,
                         int32_t alwaysDate);
const char* TimeText(int64_t time);
// "05.03.2024 09:05:07" (the value broken down as UTC); "%d" of the value when
// it cannot be broken down (before 1970, after 9999).
const char* DateTimeToText(int64_t time, char* buffer = nullptr, size_t size = 20);
// The same, a time in 1970 as "09:05:07" only.
const char* DateTimeToTextShort(int64_t time, char* buffer = nullptr, size_t size = 20);
// "05.03.2024" of a day number.
const char* DaysToDateText(uint32_t days, char* buffer = nullptr, size_t size = 11);
// strftime into the buffer; the length written, 0 on failure.
size_t FormatTimeText(char* buffer, size_t size, const char* format, const std::tm* time);

// "dd.mm.yyyy" (with the given separator) -> the date's midnight as a wall
// time; 0 for an empty text, -1 for the empty date "00.00.0000" (with
// checkEmpty), -2 for a malformed or impossible date.
int64_t ParseDateText(const char* text, char separator, uint32_t wantDay, uint32_t wantMonth, int32_t wantYear,
                      int32_t checkEmpty);
// "hh:mm:ss", or with a date separator "dd/mm/yyyy hh:mm:ss" -> seconds (a
// wall time with a date); -1 for a malformed or impossible value, -2 for the
// empty date "00/00/0000".
int64_t ParseDateTimeText(const char* text, char timeSeparator, uint32_t wantHours, uint32_t wantMinutes,
                          int32_t wantSeconds, char dateSeparator);

// The start of the period of kind 1..6 (1, 5, 15, 60 minutes, a day, a week
// from Monday) that holds t, moved by n periods; any other kind returns t.
int64_t CandleStart(int64_t wallTime, uint8_t kind, int32_t n);
void SplitDayTime(int64_t wallTime, int64_t& dayStart, int64_t& secondsOfDay);

// 100-ns intervals since 1601 <-> seconds since 1970.
int64_t FileTimeToUnixSeconds(uint64_t fileTime);
void UnixSecondsToFileTime(int64_t seconds, uint64_t& fileTime);

// A certificate time text "Mmm dd hh:mm:ss yyyy" (the month name at 0, the
// day at 4, the hour at 7, the minute at 10, the second at 13, the year at 16)
// into calendar fields (tm_year from 1900, tm_mon from 0). No text or an empty
// one gives all fields 0 and true. An unknown month name, a text too short or
// a field out of range gives false.
bool ParseCertTimeText(const char* text, std::tm& out);

}  // namespace qxa

/*
 * Turns seconds since 1970 into calendar text and back, and does the day, candle and file-time
 * arithmetic around them. On output a value is broken down as UTC, put together as a string and
 * copied by one shared helper into the caller's buffer or a per-thread one. On input the text is
 * trimmed, its characters and number ranges are checked, and only then are seconds computed.
 * Failures come back as empty text, nullopt, zero, false or small negative codes, depending on the
 * function. The shared state is the atomic last server time, which fixes the start of the day, and
 * the per-thread result buffers.
 */
#include "common/DateTime.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/Calendar.h"
#include "common/MsvcInt.h"
#include "common/Log.h"
#include "common/ProcessSwitches.h"
#include "common/TimeZone.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

std::atomic<int64_t> LastServerTime{0};

namespace {

// The leading blank separates the name from the day number, which is written just before it: "5" +
// " Mar" + " " + "2024".
const char* const kMonthsEn[12] = {" Jan", " Feb", " Mar", " Apr", " May", " Jun",
                                   " Jul", " Aug", " Sep", " Oct", " Nov", " Dec"};
const std::string_view kMonthsRu[12] = {u8" Янв"_w1251, u8" Фев"_w1251, u8" Мар"_w1251, u8" Апр"_w1251,
                                        u8" Май"_w1251, u8" Июн"_w1251, u8" Июл"_w1251, u8" Авг"_w1251,
                                        u8" Сен"_w1251, u8" Окт"_w1251, u8" Ноя"_w1251, u8" Дек"_w1251};

// Copies s into the caller's buffer, or into own when there is none; size is then ignored in
// favour of ownSize. Text that does not fit is cut to size - 1 characters so that the terminator
// has room. With size 0 nothing is written, not even the terminator.
const char* Out(const std::string& s, char* buffer, size_t size, char* own, size_t ownSize) {
    if (!buffer) {
        buffer = own;
        size = ownSize;
    }
    if (size == 0) return buffer;
    const size_t n = s.size() < size - 1 ? s.size() : size - 1;
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return buffer;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    char buf[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so the length is capped at the
    // 127 characters that buf really holds.
    return n > 0 ? std::string(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1) : std::string();
}

// The UTC calendar for the texts: four-digit years from 1970 on.
bool Breakable(int64_t t, calendar::Civil& c) {
    // Callers print the raw number when this fails. The year limit below also keeps "%04d" at four
    // digits, on which the buffer sizes of the date texts rely.
    if (t < 0) return false;
    c = calendar::CivilFromSeconds(t);
    return c.year <= 9999;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The decimal number at the start of s; 0 when there is none, -1 when it does not fit.
int64_t Number(std::string_view s) {
    size_t digits = 0;
    const auto v = msvc::LeadingDigits(s, &digits);
    if (v) return *v;
    // A field without digits counts as 0 and one that is too large as -1. Ranges starting at 1
    // refuse both, while hours, minutes and seconds accept the 0: ":05" has hour 0.
    return digits == 0 && !(s.size() && s[0] >= '0' && s[0] <= '9') ? 0 : -1;
}

}  // namespace

int64_t CurrentTimeAdjusted() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec);
}

uint64_t DayStart() {
    const int64_t t = LastServerTime.load(std::memory_order_relaxed);
    // Until a server time has arrived the value is 0 and so is the answer. Otherwise the remainder
    // of the day is dropped: 1709629507 gives 1709596800.
    if (t <= 0) return 0;
    return uint64_t(t - t % 86400);
}

// The day-and-time names of the local-time conversions of the time-zone helpers.
std::optional<int64_t> LocalTimeRoundTrip(int64_t utcSeconds) { return UtcToLocalSeconds(utcSeconds); }

std::optional<int64_t> WallToUtcSeconds(int64_t wallSeconds) { return LocalToUtcSeconds(wallSeconds); }

// Tries up to five instants, one hour apart, around t minus the zone's offset, and returns the
// first whose local time is exactly t. With a constant offset of three hours the guesses t - 5 h
// and t - 4 h count too low and t - 3 h matches. If none matches, the plain t - d is the answer.
std::optional<int64_t> WallToUtcSecondsDst(int64_t t) {
    const auto local = LocalTimeRoundTrip(t);
    if (!local) return std::nullopt;
    // The offset is measured at t read as a UTC instant, so near a clock change it can be an hour
    // off; the search makes up for that.
    const int64_t d = *local - t;
    const calendar::Civil c = calendar::CivilFromSeconds(t);
    // From 26 October on the guesses run from late to early, so a wall time that occurs twice
    // resolves to its later instant; on other dates the earlier one is found first.
    const bool backwards = c.month == 10 && c.day >= 26;
    int previousSide = 0;
    for (int k = 0; k < 5; ++k) {
        const int h = backwards ? 2 - k : k - 2;
        const int64_t guess = t - d + int64_t(h) * 3600;
        const auto counted = LocalTimeRoundTrip(guess);
        if (!counted) continue;
        if (*counted == t) return guess;
        // When the counted time jumps from one side of t to the other, t lies in an hour the clock
        // skipped, and further guesses cannot hit it.
        const int side = *counted < t ? -1 : 1;
        if (previousSide != 0 && side != previousSide) break;  // overshot
        previousSide = side;
    }
    return t - d;
}

uint32_t TickCount(uint32_t) { return SysMilliseconds(); }
uint32_t TickCountNow() { return SysMilliseconds(); }
// Unsigned subtraction survives the wrap: start 4294967290 and a counter of 10 give 16. Spans
// beyond 2147483647 ms, about 24.8 days, come out negative.
int32_t TicksSince(uint32_t start) { return int32_t(TickCount() - start); }
// The cast turns a negative span into a huge one, so it fails the test. Exactly ten days,
// 864000000 ms, still passes.
bool IsWithinTenDays(uint32_t start) { return uint32_t(TicksSince(start)) < 864000001u; }

bool SetPeriodicTimer(platform::WaitableTimer* timer, uint32_t firstDueMs, uint32_t periodMs) {
    if (!timer) return false;
    return periodMs ? timer->SetPeriodic(firstDueMs, periodMs) : timer->SetOnce(firstDueMs);
}

const char* DateTimeText(int64_t time, uint32_t asDays, uint32_t noSeconds, uint32_t monthNames, int32_t noYear,
                         int32_t alwaysDate) {
    thread_local char result[64];
    result[0] = '\0';
    if (time < 1) return result;
    // A day number becomes that day's midnight: 19787 gives 1709596800. On overflow the text stays
    // empty.
    if (asDays && __builtin_mul_overflow(time, int64_t(86400), &time)) return result;  // 64-bit: no wrap in 2038
    calendar::Civil c;
    if (!Breakable(time, c)) return result;
    // The time is a wall time, so today must also be taken in local time before the dates are
    // compared. If the conversion fails, nothing counts as today and the date is shown.
    const auto today = LocalTimeRoundTrip(CurrentTimeAdjusted());
    const calendar::Civil now = calendar::CivilFromSeconds(today.value_or(0));
    const bool isToday = today && now.year == c.year && now.month == c.month && now.day == c.day;

    std::string text;
    bool datePart = false;
    // A value in 1970 is taken as a bare time of day and gets no date, even with alwaysDate: 32707
    // gives "9:05:07". With asDays such a value gives an empty text.
    if (c.year > 1970 && (alwaysDate || asDays || !isToday)) {
        datePart = true;
        text += std::to_string(c.day);
        if (!monthNames) {
            text += Printf("/%02d", c.month);
            if (!noYear) text += "/";
        } else {
            text += LanguageSwitch.load(std::memory_order_relaxed) == 0 ? kMonthsRu[c.month - 1]
                                                                        : std::string_view(kMonthsEn[c.month - 1]);
            text += " ";
        }
        if (!noYear) text += Printf("%04d", int(c.year));
    }
    if (!asDays) {
        if (datePart) text += " ";
        text += Printf("%d:%02d", c.hour, c.minute);
        if (!noSeconds) text += Printf(":%02d", c.second);
    }
    return Out(text, nullptr, 0, result, sizeof result);
}

const char* TimeText(int64_t time) { return DateTimeText(time, 0, 0, 0, 0, 1); }

const char* DateTimeToText(int64_t time, char* buffer, size_t size) {
    thread_local char own[32];
    calendar::Civil c;
    // An own buffer of 32 holds the longest 64-bit number, 20 characters with its sign; a caller's
    // buffer of 20 cuts that to 19.
    if (!Breakable(time, c)) return Out(std::to_string(time), buffer, size, own, sizeof own);
    return Out(Printf("%02d.%02d.%04d %02d:%02d:%02d", c.day, c.month, int(c.year), c.hour, c.minute, c.second), buffer,
               size, own, sizeof own);
}

const char* DateTimeToTextShort(int64_t time, char* buffer, size_t size) {
    thread_local char own[32];
    calendar::Civil c;
    if (Breakable(time, c) && c.year == 1970)
        return Out(Printf("%02d:%02d:%02d", c.hour, c.minute, c.second), buffer, size, own, sizeof own);
    // Passing tmp keeps DateTimeToText off its own per-thread buffer, so a pointer it returned
    // earlier still shows its old text.
    char tmp[32];
    DateTimeToText(time, tmp, sizeof tmp);
    return Out(tmp, buffer, size, own, sizeof own);
}

const char* DaysToDateText(uint32_t days, char* buffer, size_t size) {
    thread_local char own[16];
    calendar::Civil c;
    // The product is formed in 64 bits, where the largest day number still fits. Past year 9999
    // the day number itself is printed, not the seconds.
    if (!Breakable(int64_t(days) * 86400, c)) return Out(std::to_string(days), buffer, size, own, sizeof own);
    return Out(Printf("%02d.%02d.%04d", c.day, c.month, int(c.year)), buffer, size, own, sizeof own);
}

namespace {

// The conversions a time format may hold; "E" and "O" may stand before one of
// them, "#" before any.
constexpr std::string_view kTimeConversions = "aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";

bool IsValidTimeFormat(const char* format) {
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // The order is fixed: "%#Ec" is accepted, "%E#c" is not.
        if (*p == '#') ++p;
        if (*p == 'E' || *p == 'O') ++p;
        // Returning on the terminator also stops the loop from stepping past the end when the
        // format closes with a lone "%".
        if (*p == '\0' || kTimeConversions.find(*p) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

size_t FormatTimeText(char* buffer, size_t size, const char* format, const std::tm* time) {
    if (!buffer || size == 0 || !format || !time) return 0;
    buffer[0] = '\0';
    // A format the formatter cannot read is reported and gives nothing; the
    // caller goes on.
    if (!IsValidTimeFormat(format)) {
        xclog::LogQuietly(xclog::error, "strfime: Invalid parameter detected:(Unknown)");
        errno = EINVAL;
        return 0;
    }
    const size_t n = strftime(buffer, size, format, time);
    // After a return of 0 strftime leaves the buffer's contents unspecified, so it is emptied
    // again.
    if (n == 0) buffer[0] = '\0';
    return n;
}

// A date results only when day, month and year are all wanted: a skipped field stays 0, and the
// range check after the parsing turns that into -2.
int64_t ParseDateText(const char* text, char sep, uint32_t wantDay, uint32_t wantMonth, int32_t wantYear,
                      int32_t checkEmpty) {
    const std::string_view s = Trim(text ? text : "");
    if (s.empty()) return 0;
    // Characters after the tenth are not checked, so text behind a full date is tolerated.
    for (size_t i = 0; i < s.size() && i < 10; ++i)
        if (!(s[i] >= '0' && s[i] <= '9') && s[i] != sep) return -2;
    // This must precede the field checks, which would answer -2 for day 00.
    if (checkEmpty && s == std::string("00") + sep + "00" + sep + "0000") return -1;

    int64_t day = 0, month = 0, year = 0;
    const size_t first = s.find(sep);
    if (first != std::string_view::npos) {
        if (wantDay) {
            day = Number(s);
            if (day < 1 || day > 31) return -2;
        }
        const size_t second = s.find(sep, first + 1);
        if (wantMonth) {
            month = Number(s.substr(first + 1));
            if (month < 1 || month > 12) return -2;
        }
        if (second != std::string_view::npos && wantYear) {
            year = Number(s.substr(second + 1));
            if (year < 1970 || year > 2100) return -2;
        }
    }
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return -2;
    if (day > calendar::DaysInMonth(year, int(month))) return -2;  // 31.02 and the like

    std::tm parts{};
    parts.tm_year = int(year - 1900);
    parts.tm_mon = int(month - 1);
    parts.tm_mday = int(day);
    // -1 lets mktime work out whether daylight saving applies on that date.
    parts.tm_isdst = -1;
    const time_t midnight = mktime(&parts);
    std::tm check{};
    // mktime adjusts times it cannot represent, so the instant is read back; a result on another
    // day is refused.
    if (!localtime_r(&midnight, &check) || check.tm_year != int(year - 1900) || check.tm_mon != int(month - 1) ||
        check.tm_mday != int(day))
        return -2;
    // mktime gives a UTC instant, and this moves it to wall time. Three hours ahead of UTC,
    // "05.03.2024" is 1709586000 there and 1709596800 here.
    return LocalTimeRoundTrip(int64_t(midnight)).value_or(-2);
}

// The error codes differ from ParseDateText: here -1 means malformed and -2 the empty date. No
// machine zone is involved; the fields are counted directly as wall time. "05/03/2024 09:05:07"
// gives 1709596800 + 32400 + 300 + 7 = 1709629507.
int64_t ParseDateTimeText(const char* text, char timeSep, uint32_t wantHours, uint32_t wantMinutes, int32_t wantSeconds,
                          char dateSep) {
    const std::string_view s = Trim(text ? text : "");
    if (s.empty()) return 0;
    // A blank is allowed only at index 10, right after a date of ten characters, and only when a
    // date is expected.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool ok =
            (c >= '0' && c <= '9') || c == timeSep || (dateSep && c == dateSep) || (dateSep && c == ' ' && i == 10);
        if (!ok) return -1;
    }
    int64_t value = 0;
    std::string_view timePart = s;
    if (dateSep) {
        const std::string empty = std::string("00") + dateSep + "00" + dateSep + "0000";
        if (s.substr(0, 10) == empty) return -2;
        const size_t first = s.find(dateSep);
        if (first == std::string_view::npos) return -1;
        const size_t second = s.find(dateSep, first + 1);
        if (second == std::string_view::npos) return -1;
        const int64_t day = Number(s), month = Number(s.substr(first + 1)), year = Number(s.substr(second + 1));
        if (day < 1 || day > 31 || month < 1 || month > 12 || year < 2007 || year > 2100) return -1;
        if (day > calendar::DaysInMonth(year, int(month))) return -1;
        value = calendar::SecondsFromCivil(year, int(month), int(day));

        const size_t blank = s.find(' ');
        const size_t firstTimeSep = s.find(timeSep);
        if (blank == std::string_view::npos) {
            // A date and a time without a blank between them is malformed.
            return firstTimeSep == std::string_view::npos ? value : -1;
        }
        // A time separator before the blank would sit inside the date. It follows that the two
        // separators must be different characters.
        if (firstTimeSep != std::string_view::npos && blank > firstTimeSep) return -1;
        timePart = s.substr(blank + 1);
    }
    const size_t t1 = timePart.find(timeSep);
    // Without a time separator no time is read: the answer is the date's midnight, or 0 when no
    // date was expected.
    if (t1 == std::string_view::npos) return value;
    if (wantHours) {
        const int64_t h = Number(timePart);
        if (h < 0 || h > 23) return -1;
        value += h * 3600;
    }
    if (wantMinutes) {
        const int64_t m = Number(timePart.substr(t1 + 1));
        if (m < 0 || m > 59) return -1;
        value += m * 60;
    }
    if (wantSeconds) {
        const size_t t2 = timePart.find(timeSep, t1 + 1);
        // Wanted seconds are mandatory, so "09:05" is refused; when they are not wanted, whatever
        // follows the minutes is not looked at.
        if (t2 == std::string_view::npos) return -1;
        const int64_t sec = Number(timePart.substr(t2 + 1));
        if (sec < 0 || sec > 59) return -1;
        value += sec;
    }
    return value;
}

// Subtracts the time elapsed in the period, then adds n periods. For a week, 1709629507 leaves
// 464707 modulo 604800; less the shift that is 119107, so the start is 1709510400, a Monday. The
// inner modulo keeps the subtraction of shift from overflowing, and the outer one brings a
// negative difference, from Thursday to Sunday, back into the week.
int64_t CandleStart(int64_t t, uint8_t kind, int32_t n) {
    int64_t period = 0;
    int64_t shift = 0;  // weeks start on Monday, 345600 s after the epoch (a Thursday)
    switch (kind) {
        case 1: period = 60; break;
        case 2: period = 300; break;
        case 3: period = 900; break;
        case 4: period = 3600; break;
        case 5: period = 86400; break;
        case 6:
            period = 604800;
            shift = 345600;
            break;
        default: return t;
    }
    int64_t start = 0;
    // A start that would leave the 64-bit range is no period start: the time itself.
    if (__builtin_sub_overflow(t, calendar::FloorMod(calendar::FloorMod(t, period) - shift, period), &start) ||
        __builtin_add_overflow(start, int64_t(n) * period, &start))
        return t;
    return start;
}

// Keeps t == dayStart + secondsOfDay: 1709629507 splits into 1709596800 and 32707.
void SplitDayTime(int64_t t, int64_t& dayStart, int64_t& secondsOfDay) {
    secondsOfDay = calendar::FloorMod(t, 86400);
    dayStart = t - secondsOfDay;
}

namespace {
constexpr uint64_t kFileTimeEpoch = 116444736000000000ULL;  // 1970-01-01 in 100-ns units since 1601
}

// Fractions of a second are dropped toward 1970 on both sides, so half a second before the epoch
// gives 0.
int64_t FileTimeToUnixSeconds(uint64_t fileTime) {
    // Unsigned on each side of the epoch, so no file time can overflow.
    if (fileTime >= kFileTimeEpoch) return int64_t((fileTime - kFileTimeEpoch) / 10000000u);
    return -int64_t((kFileTimeEpoch - fileTime) / 10000000u);
}

void UnixSecondsToFileTime(int64_t seconds, uint64_t& fileTime) {
    // Modulo 2^64: a 64-bit file time wraps.
    fileTime = uint64_t(seconds) * 10000000u + kFileTimeEpoch;
}

// "Mar 05 09:05:07 2024" gives tm_mon 2, tm_mday 5 and tm_year 124. The fields are stored only
// after the checks have passed, so on false out stays zeroed; the weekday and day of the year are
// not computed.
bool ParseCertTimeText(const char* text, std::tm& out) {
    out = std::tm{};
    if (!text || !*text) return true;
    static const char* const kNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string_view s(text);
    // The year starts at index 16, so 17 characters is the least that gives each fixed position
    // something to read.
    if (s.size() < 17) return false;
    int month = -1;
    for (int i = 0; i < 12; ++i)
        if (s.compare(0, 3, kNames[i]) == 0) month = i;
    if (month < 0) return false;  // an unknown name is no month
    bool overflow = false;
    auto field = [&](size_t at) { return msvc::Atoi(text + at, &overflow); };
    const int day = field(4), hour = field(7), minute = field(10), second = field(13), year = field(16);
    // Second 60 is let through because a leap second is written that way.
    if (overflow || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 60 || year < 1900)
        return false;
    out.tm_mon = month;
    out.tm_mday = day;
    out.tm_hour = hour;
    out.tm_min = minute;
    out.tm_sec = second;
    out.tm_year = year - 1900;
    return true;
}

}  // namespace qxa

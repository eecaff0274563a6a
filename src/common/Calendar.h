#pragma once
// Proleptic Gregorian calendar arithmetic on 64-bit seconds: no time_t, no
// 2038 limit, no dependence on the machine's zone.
#include <cstdint>

namespace qxa {

namespace calendar {

struct Civil {
    int64_t year;
    int month;  // 1..12
    int day;    // 1..31
    int hour, minute, second;
    int weekday;  // 0 Sunday .. 6 Saturday
    int yearDay;  // 0..365
};

constexpr bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int DaysInMonth(int64_t y, int m) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[(m - 1) % 12];
}

constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// From the remainder, so that no value near the ends of the range overflows.
constexpr int64_t FloorMod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r != 0 && ((r < 0) != (b < 0)) ? r + b : r;
}

// Days since 1970-01-01 of a date (month 1..12).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr Civil CivilFromSeconds(int64_t t) {
    const int64_t days = FloorDiv(t, 86400);
    const int64_t secs = t - days * 86400;
    const int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    const int64_t y = yoe + era * 400 + (m <= 2);
    Civil c{};
    c.year = y;
    c.month = m;
    c.day = d;
    c.hour = int(secs / 3600);
    c.minute = int(secs / 60 % 60);
    c.second = int(secs % 60);
    c.weekday = int(FloorMod(days + 4, 7));  // 1970-01-01 was a Thursday
    c.yearDay = int(days - DaysFromCivil(y, 1, 1));
    return c;
}

constexpr int64_t SecondsFromCivil(int64_t y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return DaysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss;
}

}  // namespace calendar

}  // namespace qxa

/*
 * Turns date texts and system time records into calendar fields, and those into seconds through
 * mktime, which reads them in the process's local time zone.
 */
#include "crypto/CertTime.h"

#include <cstring>

namespace qxa {

namespace QCRYPTO {

namespace {

bool TwoDigits(const char* p, int& value) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
    value = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

}  // namespace

bool ParseMsgProDate(const char* text, std::tm& fields) {
    // Cleared first and filled only after every check, so a refused text leaves no partial date.
    fields = std::tm{};
    // The text must reach its last field before a field is read.
    if (!text || std::strlen(text) < 19) return false;
    int day = 0, month = 0, century = 0, year = 0, hour = 0, minute = 0, second = 0;
    // The year is read as two pairs: "2024" gives 20 and 24, and 20 * 100 + 24 - 1900 stores 124.
    if (!TwoDigits(text, day) || !TwoDigits(text + 3, month) || !TwoDigits(text + 6, century) ||
        !TwoDigits(text + 8, year) || !TwoDigits(text + 11, hour) || !TwoDigits(text + 14, minute) ||
        !TwoDigits(text + 17, second))
        return false;
    // Second 60 is let through as a leap second.
    if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 60) return false;
    fields.tm_mday = day;
    fields.tm_mon = month - 1;
    fields.tm_year = century * 100 + year - 1900;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return true;
}

// Takes a copy because mktime rewrites the fields it is given.
int64_t LocalCalendarTime(std::tm fields) {
    // Negative lets mktime work out whether summer time applies; 0 would put summer dates an hour
    // off.
    fields.tm_isdst = -1;
    const std::time_t t = std::mktime(&fields);
    return t == static_cast<std::time_t>(-1) ? -1 : static_cast<int64_t>(t);
}

int64_t CalendarTimeOf(const SystemTime& time) {
    std::tm fields{};
    fields.tm_year = time.wYear - 1900;
    fields.tm_mon = time.wMonth - 1;
    fields.tm_mday = time.wDay;
    fields.tm_hour = time.wHour;
    fields.tm_min = time.wMinute;
    fields.tm_sec = time.wSecond;
    return LocalCalendarTime(fields);
}

}  // namespace QCRYPTO

}  // namespace qxa

/*
 * Turns the SSL library's certificate date text into a std::tm, using neither locale nor time
 * zone. parseCertTime looks the month up by name, reads each number at its fixed column and checks
 * the separators between them. The parsed values are stored only after all checks have passed.
 */
#include "crypto/SslCertTime.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qxa {

namespace QCRYPTO {

namespace {

struct MonthName {
    const char* name;
    int month;  // 0 for January
};

// Sorted by name, for the bisecting search.
constexpr MonthName kMonths[] = {{"Apr", 3}, {"Aug", 7}, {"Dec", 11}, {"Feb", 1},  {"Jan", 0}, {"Jul", 6},
                                 {"Jun", 5}, {"Mar", 2}, {"May", 4},  {"Nov", 10}, {"Oct", 9}, {"Sep", 8}};

int MonthOf(const char* text) {
    const auto* end = std::end(kMonths);
    // Three characters are compared, so the text may go on after the month. lower_bound gives the
    // first name not below it: "Foo" lands on "Jan", hence the equality test that follows.
    const auto* it = std::lower_bound(std::begin(kMonths), end, text,
                                      [](const MonthName& m, const char* t) { return std::strncmp(m.name, t, 3) < 0; });
    return it != end && std::strncmp(it->name, text, 3) == 0 ? it->month : -1;
}

// Two digits at p; a blank may stand for a leading zero where allowed.
bool Digits(const char* p, int count, bool leadingBlank, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = p[i];
        // " 5" gives 5; two blanks fail at the second one.
        if (c == ' ' && leadingBlank && i == 0) continue;
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

bool parseCertTime(const char* text, std::tm& fields) {
    fields = std::tm{};
    // The full layout is 20 characters, so the fixed columns below stay inside the text. Anything
    // after the year is ignored.
    if (!text || std::strlen(text) < 20) return false;
    const int month = MonthOf(text);
    int day = 0, hour = 0, minute = 0, second = 0, year = 0;
    if (month < 0 || text[3] != ' ' || !Digits(text + 4, 2, true, day) || text[6] != ' ' ||
        !Digits(text + 7, 2, false, hour) || text[9] != ':' || !Digits(text + 10, 2, false, minute) ||
        text[12] != ':' || !Digits(text + 13, 2, false, second) || text[15] != ' ' ||
        !Digits(text + 16, 4, false, year))
        return false;
    // Second 60 admits a leap second.
    if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1900) return false;
    fields.tm_mon = month;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_year = year - 1900;
    return true;
}

}  // namespace QCRYPTO

}  // namespace qxa

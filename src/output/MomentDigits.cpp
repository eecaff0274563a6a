#include "output/MomentDigits.h"

#include "common/Calendar.h"
#include "common/DateTime.h"

namespace qxa {

namespace {

constexpr int64_t kDay = 86400;

// The calendar's range of the texts: four-digit years from 1970 on.
bool Breakable(int64_t t, calendar::Civil& c) {
    if (t < 0) return false;
    c = calendar::CivilFromSeconds(t);
    return c.year <= 9999;
}

// The texts are built in a small buffer and appended at once.
struct Digits {
    char text[32];
    size_t n = 0;

    void Char(char c) { text[n++] = c; }
    void Two(int v) {
        text[n++] = static_cast<char>('0' + v / 10);
        text[n++] = static_cast<char>('0' + v % 10);
    }
    // No leading zero (values below 100).
    void Plain(int v) {
        if (v >= 10) text[n++] = static_cast<char>('0' + v / 10);
        text[n++] = static_cast<char>('0' + v % 10);
    }
    void Four(int v) {
        Two(v / 100);
        Two(v % 100);
    }
};

}  // namespace

CLocalToday LocalToday() {
    const std::optional<int64_t> local = LocalTimeRoundTrip(CurrentTimeAdjusted());
    if (!local) return {};
    return CLocalToday{calendar::FloorDiv(*local, kDay)};
}

void AppendMessageDateText(std::string& out, int64_t time, const CLocalToday& today) {
    calendar::Civil c;
    if (time < 1 || !Breakable(time, c)) return;
    const bool isToday = today.dayNumber && *today.dayNumber == time / kDay;
    Digits d;
    if (c.year > 1970 && !isToday) {
        d.Plain(c.day);
        d.Char('/');
        d.Two(c.month);
        d.Char('/');
        d.Four(int(c.year));
        d.Char(' ');
    }
    d.Plain(c.hour);
    d.Char(':');
    d.Two(c.minute);
    d.Char(':');
    d.Two(c.second);
    out.append(d.text, d.n);
}

void AppendDateTimeText(std::string& out, int64_t time) {
    calendar::Civil c;
    if (!Breakable(time, c)) {
        out += std::to_string(time);
        return;
    }
    Digits d;
    d.Two(c.day);
    d.Char('.');
    d.Two(c.month);
    d.Char('.');
    d.Four(int(c.year));
    d.Char(' ');
    d.Two(c.hour);
    d.Char(':');
    d.Two(c.minute);
    d.Char(':');
    d.Two(c.second);
    out.append(d.text, d.n);
}

}  // namespace qxa

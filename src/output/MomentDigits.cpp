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

void Two(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

// No leading zero (values below 100).
void Plain(std::string& out, int v) {
    if (v >= 10) out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

void Four(std::string& out, int v) {
    Two(out, v / 100);
    Two(out, v % 100);
}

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
    if (c.year > 1970 && !isToday) {
        Plain(out, c.day);
        out += '/';
        Two(out, c.month);
        out += '/';
        Four(out, int(c.year));
        out += ' ';
    }
    Plain(out, c.hour);
    out += ':';
    Two(out, c.minute);
    out += ':';
    Two(out, c.second);
}

void AppendDateTimeText(std::string& out, int64_t time) {
    calendar::Civil c;
    if (!Breakable(time, c)) {
        out += std::to_string(time);
        return;
    }
    Two(out, c.day);
    out += '.';
    Two(out, c.month);
    out += '.';
    Four(out, int(c.year));
    out += ' ';
    Two(out, c.hour);
    out += ':';
    Two(out, c.minute);
    out += ':';
    Two(out, c.second);
}

}  // namespace qxa

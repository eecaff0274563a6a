/*
 * Turns zone names into records of biases and yearly change rules, evaluates such records at an
 * instant, and formats, shifts and converts times. FindTimeZone fills a record from the machine's
 * zone data, a UTC offset, the catalogue or a POSIX string; ZoneOffsetAt evaluates it, and
 * TimeZoneDifference and ZoneLocalToUtc build on that. Record biases are minutes to add to local
 * time to reach UTC, while computed offsets are seconds to add to UTC, so the two have opposite
 * signs. The text functions share one breakdown step and one truncating writer.
 */
#include "common/TimeZone.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "common/Calendar.h"
#include "platform/Tick.h"

namespace qxa {

namespace {

// A yearly change at a wall-clock time on the given weekday (0 is Sunday) of a month. Week 5 means
// the last such weekday, and month 0 means that there is no change.
struct Rule {
    uint8_t month, weekday, week, hour, minute;
};

// The system zone catalogue the server's names refer to, in the order the
// system lists it. Zones without daylight time carry the usual -60 daylight bias.
struct CatalogueZone {
    const char* name;
    // Minutes, with UTC = local + bias + the extra bias of the season: central Europe has -60 and
    // -60, so its summer time is 120 minutes ahead of UTC.
    int16_t bias, standardBias, daylightBias;
    Rule daylight, standard;
};

constexpr Rule kNone{0, 0, 0, 0, 0};
// Hours are in the wall time in force before the change: 01:00 standard in March and 02:00
// daylight in October are both 01:00 UTC.
constexpr Rule kEuStart1{3, 0, 5, 1, 0}, kEuEnd2{10, 0, 5, 2, 0};  // last Sunday of March/October, UK
constexpr Rule kEuStart2{3, 0, 5, 2, 0}, kEuEnd3{10, 0, 5, 3, 0};  // central Europe
constexpr Rule kEuStart3{3, 0, 5, 3, 0}, kEuEnd4{10, 0, 5, 4, 0};  // eastern Europe
constexpr Rule kUsStart{3, 0, 2, 2, 0}, kUsEnd{11, 0, 1, 2, 0};    // second Sunday of March, first of November
// Southern hemisphere: the start falls later in the year than the end, which sends ZoneOffsetAt
// down its wrapped case.
constexpr Rule kAuStart{10, 0, 1, 2, 0}, kAuEnd{4, 0, 1, 3, 0};

// The order matters to ReadTimeZoneRegistry, which falls back to the first match; FindTimeZone
// only compares names.
const CatalogueZone kCatalogue[] = {
    {"AUS Eastern Standard Time", -600, 0, -60, kAuStart, kAuEnd},
    {"Arab Standard Time", -180, 0, -60, kNone, kNone},
    {"Arabian Standard Time", -240, 0, -60, kNone, kNone},
    {"Belarus Standard Time", -180, 0, -60, kNone, kNone},
    {"Central Europe Standard Time", -60, 0, -60, kEuStart2, kEuEnd3},
    {"Central European Standard Time", -60, 0, -60, kEuStart2, kEuEnd3},
    {"Central Standard Time", 360, 0, -60, kUsStart, kUsEnd},
    {"China Standard Time", -480, 0, -60, kNone, kNone},
    {"Eastern Standard Time", 300, 0, -60, kUsStart, kUsEnd},
    {"Ekaterinburg Standard Time", -300, 0, -60, kNone, kNone},
    {"FLE Standard Time", -120, 0, -60, kEuStart3, kEuEnd4},
    {"GMT Standard Time", 0, 0, -60, kEuStart1, kEuEnd2},
    {"GTB Standard Time", -120, 0, -60, kEuStart3, kEuEnd4},
    {"Greenwich Standard Time", 0, 0, -60, kNone, kNone},
    {"Hawaiian Standard Time", 600, 0, -60, kNone, kNone},
    {"India Standard Time", -330, 0, -60, kNone, kNone},
    {"Kaliningrad Standard Time", -120, 0, -60, kNone, kNone},
    {"Korea Standard Time", -540, 0, -60, kNone, kNone},
    {"Mountain Standard Time", 420, 0, -60, kUsStart, kUsEnd},
    {"Pacific Standard Time", 480, 0, -60, kUsStart, kUsEnd},
    {"Romance Standard Time", -60, 0, -60, kEuStart2, kEuEnd3},
    {"Russian Standard Time", -180, 0, -60, kNone, kNone},
    {"Singapore Standard Time", -480, 0, -60, kNone, kNone},
    {"Tokyo Standard Time", -540, 0, -60, kNone, kNone},
    {"Turkey Standard Time", -180, 0, -60, kNone, kNone},
    {"UTC", 0, 0, 0, kNone, kNone},
    {"W. Europe Standard Time", -60, 0, -60, kEuStart2, kEuEnd3},
};

// Names that win in ReadTimeZoneRegistry when several zones share the same data: bias -180 without
// daylight time fits the Arab, Belarus, Russian and Turkey rows, and Russian is chosen. The
// spelling must equal the catalogue's exactly; the order here has no effect.
const char* const kPreferred[] = {"UTC",
                                  "Russian Standard Time",
                                  "Central Europe Standard Time",
                                  "GMT Standard Time",
                                  "Eastern Standard Time",
                                  "Central Standard Time",
                                  "Pacific Standard Time",
                                  "China Standard Time",
                                  "India Standard Time",
                                  "Tokyo Standard Time"};

TimeZoneRecord ToRecord(const CatalogueZone& z) {
    TimeZoneRecord r;
    r.bias = z.bias;
    r.standardBias = z.standardBias;
    r.daylightBias = z.daylightBias;
    r.daylightMonth = z.daylight.month;
    r.daylightWeekday = z.daylight.weekday;
    r.daylightWeek = z.daylight.week;
    r.daylightHour = z.daylight.hour;
    r.daylightMinute = z.daylight.minute;
    r.standardMonth = z.standard.month;
    r.standardWeekday = z.standard.weekday;
    r.standardWeek = z.standard.week;
    r.standardHour = z.standard.hour;
    r.standardMinute = z.standard.minute;
    return r;
}

bool EndsWithNoCase(const std::string& s, std::string_view tail) {
    // The length test comes first, since otherwise the pointer would lie before the start of the
    // string.
    return s.size() >= tail.size() &&
           platform::CompareNoCase(s.c_str() + s.size() - tail.size(), tail.data(), tail.size()) == 0;
}

// The catalogue key a server name stands for.
std::string CatalogueKey(std::string name) {
    // The longest catalogue name has 30 characters, so this cut leaves each full name whole.
    if (name.size() > 31) name.resize(31);
    // " Time" has to go first because the next two tests look at the end of what is left: "Eastern
    // Daylight Time" becomes "Eastern Daylight", then "Eastern", and finally "Eastern Standard
    // Time". The strict size tests keep a bare suffix from shrinking to nothing.
    if (name.size() > 5 && EndsWithNoCase(name, " Time")) name.resize(name.size() - 5);
    if (name.size() > 9 && EndsWithNoCase(name, " Standard")) name.resize(name.size() - 9);
    if (name.size() > 9 && EndsWithNoCase(name, " Daylight")) name.resize(name.size() - 9);
    if (name.find("UTC") == std::string::npos && name.find("Time") == std::string::npos) name += " Standard Time";
    return name;
}

// [+|-]hh[:mm[:ss]] in minutes (seconds read and ignored).
bool ReadOffset(std::string_view s, size_t& i, int& minutes) {
    // On failure `i` may already have moved, so callers must give up rather than try another
    // reading from there.
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    auto number = [&](int maxDigits, int& v) {
        v = 0;
        int n = 0;
        while (i < s.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s[i]))) {
            v = v * 10 + (s[i++] - '0');
            ++n;
        }
        return n > 0;
    };
    int hh = 0, mm = 0, ss = 0;
    // Two digits are the only limit on the hours, so the result stays within 5999 minutes either
    // way and fits the record's 16 bits. ReadRule applies its own narrower range.
    if (!number(2, hh)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!number(2, mm) || mm > 59) return false;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!number(2, ss) || ss > 59) return false;
        }
    }
    // The sign covers the minutes as well: "-3:30" gives -210, and "-0:30" gives -30, where a sign
    // kept on the hour alone would be lost.
    minutes = (hh * 60 + mm) * (negative ? -1 : 1);
    return true;
}

bool ReadUpperName(std::string_view s, size_t& i) {
    const size_t start = i;
    while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || s[i] == '_')) ++i;
    // An empty name is a failure; the first other character is left for the caller to read.
    return i > start;
}

// ",Mm.w.d[/time]"
bool ReadRule(std::string_view s, size_t& i, Rule& rule) {
    if (i + 1 >= s.size() || s[i] != ',' || s[i + 1] != 'M') return false;
    i += 2;
    int month = 0, n = 0;
    while (i < s.size() && n < 2 && std::isdigit(static_cast<unsigned char>(s[i]))) {
        month = month * 10 + (s[i++] - '0');
        ++n;
    }
    if (n == 0 || month < 1 || month > 12) return false;
    // The length is tested before the four characters ".w.d" are read; week and weekday are
    // exactly one digit each.
    if (i + 4 > s.size() || s[i] != '.' || !std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 2] != '.' ||
        !std::isdigit(static_cast<unsigned char>(s[i + 3])))
        return false;
    const int week = s[i + 1] - '0', weekday = s[i + 3] - '0';
    if (week > 5 || weekday > 6) return false;
    i += 4;
    // Without a "/time" part the change happens at 02:00, the POSIX default.
    int at = 120;
    if (i < s.size() && s[i] == '/') {
        ++i;
        if (!ReadOffset(s, i, at)) return false;
    }
    if (at < 0 || at >= 24 * 60) return false;  // the record holds a time of day
    rule = {uint8_t(month), uint8_t(weekday), uint8_t(week), uint8_t(at / 60), uint8_t(at % 60)};
    return true;
}

// The day of month a rule falls on in a year.
int RuleDay(int64_t year, const Rule& r) {
    // Finds the first matching weekday, then steps on by weeks. 1 March 2024 is a Friday (5), so
    // for the second Sunday 1 + (0 - 5 + 7) % 7 = 3, plus 7 gives the 10th. Adding 7 keeps the
    // remainder from going negative.
    const int first = calendar::CivilFromSeconds(calendar::SecondsFromCivil(year, r.month, 1)).weekday;
    int day = 1 + (r.weekday - first + 7) % 7;
    // Week 0, which ReadRule accepts, counts as the first week. A week past the month's end is
    // stepped back to the last such weekday: the fifth Sunday of October 2024 would be the 34th
    // and becomes the 27th.
    const int week = r.week < 1 ? 1 : r.week;
    day += (week - 1) * 7;
    const int dim = calendar::DaysInMonth(year, r.month);
    while (day > dim) day -= 7;
    return day;
}

bool ValidRule(uint8_t month, uint8_t weekday, uint8_t hour, uint8_t minute) {
    // The week is left out because RuleDay brings any week into the month; the other fields go
    // into calendar arithmetic as they are.
    return month >= 1 && month <= 12 && weekday <= 6 && hour <= 23 && minute <= 59;
}

// ---- the machine's own zone, from the C library's zone data -----------------

bool LocalOffset(int64_t t, long& gmtoff, bool& dst) {
    const time_t tt = time_t(t);
    tm parts{};
    if (!localtime_r(&tt, &parts)) return false;
    // Seconds east of UTC, the opposite sense of the record's bias.
    gmtoff = parts.tm_gmtoff;
    dst = parts.tm_isdst > 0;
    return true;
}

// Turns the wall-clock moment of one observed change into a rule that can be applied to other
// years.
Rule RuleOfLocal(int64_t localSeconds) {
    const calendar::Civil c = calendar::CivilFromSeconds(localSeconds);
    uint8_t week = uint8_t((c.day - 1) / 7 + 1);
    // A change on the 25th of October computes as week 4, but 25 + 7 exceeds 31, so it is stored
    // as week 5 and follows the last Sunday in later years.
    if (c.day + 7 > calendar::DaysInMonth(c.year, c.month)) week = 5;  // the last such weekday
    return {uint8_t(c.month), uint8_t(c.weekday), week, uint8_t(c.hour), uint8_t(c.minute)};
}

// Samples the C library's offset once a day over the current year, narrows each difference to the
// second, and makes rules of the first change into daylight time and the first one out of it.
bool MachineZone(TimeZoneRecord& out) {
    const int64_t now = int64_t(time(nullptr));
    long off0 = 0;
    bool dst0 = false;
    if (!LocalOffset(now, off0, dst0)) return false;
    // The year is that of local time, which near New Year can differ from the UTC year.
    const int64_t year = calendar::CivilFromSeconds(now + off0).year;
    // One day early, so that the first comparison of the loop already has a previous value.
    const int64_t from = calendar::SecondsFromCivil(year, 1, 1) - 86400;
    const int64_t to = calendar::SecondsFromCivil(year + 1, 1, 1);

    // Find this year's changes day by day, then to the second.
    struct Change {
        // The first second at which the new offset holds.
        int64_t at;
        long before, after;
        bool toDst;
    };
    Change changes[4];
    int count = 0;
    long prevOff = 0;
    bool prevDst = false;
    if (!LocalOffset(from, prevOff, prevDst)) return false;
    for (int64_t t = from + 86400; t <= to && count < 4; t += 86400) {
        long off = 0;
        bool dst = false;
        if (!LocalOffset(t, off, dst)) return false;
        // The flag is compared too, so a change that keeps the offset but switches daylight time
        // is still found.
        if (off != prevOff || dst != prevDst) {
            int64_t lo = t - 86400, hi = t;  // the change lies in (lo, hi]
            // Throughout, `lo` still has the old values and `hi` does not, so the loop ends with
            // `hi` on the first new second. A day takes about 17 halvings.
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                long o = 0;
                bool d = false;
                LocalOffset(mid, o, d);
                if (o == prevOff && d == prevDst)
                    lo = mid;
                else
                    hi = mid;
            }
            changes[count++] = {hi, prevOff, off, dst};
        }
        prevOff = off;
        prevDst = dst;
    }
    out = TimeZoneRecord{};
    const Change* start = nullptr;
    const Change* end = nullptr;
    for (int k = 0; k < count; ++k) {
        if (changes[k].toDst && !start) start = &changes[k];
        if (!changes[k].toDst && !end) end = &changes[k];
    }
    // Without a change in both directions the zone is written as a fixed one, with the month
    // fields left at their defaults.
    if (!start || !end) {
        // If daylight time is in force now, one hour is taken off to get the standard offset: 7200
        // with the flag set gives a bias of -60.
        out.bias = int16_t(-(dst0 ? off0 - 3600 : off0) / 60);
        out.daylightBias = -60;
        return true;
    }
    const long standard = start->before, daylight = start->after;
    out.bias = int16_t(-standard / 60);
    out.daylightBias = int16_t(-(daylight - standard) / 60);
    // Each change is expressed in the wall time that was in force before it, as in the catalogue.
    // For central Europe both changes come at 01:00 UTC, which gives 02:00 for the start and 03:00
    // for the end.
    const Rule ds = RuleOfLocal(start->at + standard);
    const Rule st = RuleOfLocal(end->at + daylight);
    out.daylightMonth = ds.month;
    out.daylightWeekday = ds.weekday;
    out.daylightWeek = ds.week;
    out.daylightHour = ds.hour;
    out.daylightMinute = ds.minute;
    out.standardMonth = st.month;
    out.standardWeekday = st.weekday;
    out.standardWeek = st.week;
    out.standardHour = st.hour;
    out.standardMinute = st.minute;
    return true;
}

// ---- texts ----------------------------------------------------------------------

bool BreakDown(int64_t seconds, bool local, calendar::Civil& c) {
    if (local) {
        const time_t tt = time_t(seconds);
        tm parts{};
        if (!localtime_r(&tt, &parts)) return false;
        // Only the offset is taken from the C library; the fields come from the same calendar code
        // for local time and UTC.
        seconds += parts.tm_gmtoff;
    }
    c = calendar::CivilFromSeconds(seconds);
    return c.year >= 0 && c.year <= 9999;  // the texts hold four-digit years
}

// Returns the full length even when the copy is cut, so a caller can detect truncation, or pass no
// buffer to learn the size. With size 5 and a text of 10, four characters and the NUL are stored
// and 10 is returned.
size_t Write(char* out, size_t size, const char* text, size_t length) {
    if (out && size) {
        const size_t n = length < size - 1 ? length : size - 1;
        std::memcpy(out, text, n);
        out[n] = '\0';
    }
    return length;
}

// The nearest multiple of `unit`, halves up, counted in units; never overflows.
int64_t RoundToUnits(int64_t value, int64_t unit) {
    // With unit 1000, 1500 gives 2 and -1500 gives -1. Adding half a unit before dividing could
    // overflow near the ends of the range, so the remainder is tested instead.
    return calendar::FloorDiv(value, unit) + (calendar::FloorMod(value, unit) * 2 >= unit ? 1 : 0);
}

// Rounds to milliseconds; the carry goes into the second.
bool BreakDownMs(int64_t us, bool local, calendar::Civil& c, int& ms) {
    // Rounding comes before the split: 1999600 us becomes 2000 ms, hence second 2 with 0 ms and
    // never a fraction of 1000.
    const int64_t totalMs = RoundToUnits(us, 1000);
    ms = int(calendar::FloorMod(totalMs, 1000));
    return BreakDown(calendar::FloorDiv(totalMs, 1000), local, c);
}

}  // namespace

// Accepts a name alone, a name with an offset, or both names with offset and two rules. `out` is
// written only on success, so a failed parse leaves the caller's record as it was.
bool ParsePosixTimeZone(const char* text, TimeZoneRecord& out) {
    if (!text) return false;
    const std::string_view s(text);
    size_t i = 0;
    if (i < s.size() && s[i] == '<') {
        const size_t close = s.find('>', 1);
        // Refuses an unclosed bracket and the empty name "<>".
        if (close == std::string_view::npos || close == 1) return false;
        for (size_t k = 1; k < close; ++k)
            if (!std::isprint(static_cast<unsigned char>(s[k]))) return false;
        i = close + 1;
    } else if (!ReadUpperName(s, i)) {
        return false;
    }
    TimeZoneRecord r;
    if (i == s.size()) {
        out = r;
        return true;
    }
    int standard = 0;
    if (!ReadOffset(s, i, standard)) return false;
    // POSIX counts offsets west of Greenwich as positive, the same sense as the bias, so "EST5"
    // gives 300 with no change of sign.
    r.bias = int16_t(standard);
    if (i == s.size()) {
        out = r;
        return true;
    }
    if (!ReadUpperName(s, i)) return false;
    // Daylight time is an hour ahead unless an offset follows its name: "EST5EDT" has 300 and 240,
    // which makes the daylight bias -60.
    int daylight = standard - 60;
    if (i < s.size() && (s[i] == '+' || s[i] == '-' || std::isdigit(static_cast<unsigned char>(s[i])))) {
        if (!ReadOffset(s, i, daylight)) return false;
    }
    r.daylightBias = int16_t(daylight - standard);
    Rule start{}, end{};
    // Once a daylight name is present both rules are required and nothing may follow them.
    // "EST5EDT,M3.2.0,M11.1.0" yields the same rules as the catalogue's US zones.
    if (!ReadRule(s, i, start) || !ReadRule(s, i, end) || i != s.size()) return false;
    r.daylightMonth = start.month;
    r.daylightWeekday = start.weekday;
    r.daylightWeek = start.week;
    r.daylightHour = start.hour;
    r.daylightMinute = start.minute;
    r.standardMonth = end.month;
    r.standardWeekday = end.weekday;
    r.standardWeek = end.week;
    r.standardHour = end.hour;
    r.standardMinute = end.minute;
    out = r;
    return true;
}

bool FindTimeZone(const char* name, TimeZoneRecord& out) {
    // No name means the machine's own zone.
    if (!name) return MachineZone(out);
    std::string n(name);
    // Drop a path prefix; a "/" inside POSIX rules ("M3.2.0/2") is not one.
    const size_t slash = n.rfind('/', n.find(','));
    if (slash != std::string::npos) n.erase(0, slash + 1);

    // This has to come before the POSIX parser, which reads signs the other way: here "UTC+3" lies
    // east and gives bias -180, there it would give 180. Names starting with "UTC" in any case end
    // here, so the catalogue's UTC row only serves the reverse lookup.
    if (n.size() >= 3 && platform::CompareNoCase(n.c_str(), "UTC", 3) == 0) {
        TimeZoneRecord r;
        size_t i = 3;
        bool negative = false;
        if (i < n.size() && (n[i] == '+' || n[i] == '-')) negative = n[i++] == '-';
        long hours = 0, minutes = 0;
        // The bound is tested before each digit, so the value stays below 10000 and cannot
        // overflow; the range check below then refuses it.
        while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i])) && hours < 1000)
            hours = hours * 10 + (n[i++] - '0');
        if (i < n.size() && n[i] == ':') {
            ++i;
            while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i])) && minutes < 1000)
                minutes = minutes * 10 + (n[i++] - '0');
        }
        const long total = (hours * 60 + minutes) * (negative ? -1 : 1);
        if (total > 24 * 60 || total < -24 * 60) return false;
        r.bias = int16_t(-total);
        out = r;
        return true;
    }
    const std::string key = CatalogueKey(n);
    for (const auto& z : kCatalogue)
        if (platform::CompareNoCase(key.c_str(), z.name) == 0) {  // system zone keys ignore case
            out = ToRecord(z);
            return true;
        }
    // The POSIX parser gets the name itself, not the key, which may have been cut to 31 characters
    // or given a " Standard Time" ending.
    return ParsePosixTimeZone(n.c_str(), out);
}

// Gives the seconds to add to UTC at instant `t`, or nothing when the instant is out of range or a
// rule in use is malformed.
std::optional<int32_t> ZoneOffsetAt(const TimeZoneRecord& z, int64_t t) {
    // Beyond some 30 million years the calendar arithmetic below would overflow.
    constexpr int64_t kLimit = int64_t(1) << 50;
    if (t < -kLimit || t > kLimit) return std::nullopt;
    const int64_t offStd = -(int64_t(z.bias) + z.standardBias) * 60;
    const int64_t offDst = -(int64_t(z.bias) + z.daylightBias) * 60;
    // One missing month is enough to treat the zone as having standard time all year; the other
    // rule is then not even validated.
    if (z.daylightMonth == 0 || z.standardMonth == 0) return int32_t(offStd);
    if (!ValidRule(z.daylightMonth, z.daylightWeekday, z.daylightHour, z.daylightMinute) ||
        !ValidRule(z.standardMonth, z.standardWeekday, z.standardHour, z.standardMinute))
        return std::nullopt;
    // Rules apply to the zone's own calendar year, so the year is read after shifting to standard
    // time.
    const int64_t year = calendar::CivilFromSeconds(t + offStd).year;
    const Rule ds{z.daylightMonth, z.daylightWeekday, z.daylightWeek, z.daylightHour, z.daylightMinute};
    const Rule st{z.standardMonth, z.standardWeekday, z.standardWeek, z.standardHour, z.standardMinute};
    // The start is given in standard time and the end in daylight time, hence the different
    // offsets. For central Europe in 2024, 02:00 on 31 March less 1 hour and 03:00 on 27 October
    // less 2 hours both give 01:00 UTC.
    const int64_t start = calendar::SecondsFromCivil(year, ds.month, RuleDay(year, ds), ds.hour, ds.minute) - offStd;
    const int64_t end = calendar::SecondsFromCivil(year, st.month, RuleDay(year, st), st.hour, st.minute) - offDst;
    // Daylight time includes its first second and excludes its end. When the start comes after the
    // end, as in Sydney, standard time is the stretch between them and daylight time is the rest
    // of the year.
    const bool inDst = start < end ? (t >= start && t < end) : !(t >= end && t < start);
    return int32_t(inDst ? offDst : offStd);
}

std::optional<int32_t> TimeZoneDifference(const TimeZoneRecord* a, const TimeZoneRecord* b, int64_t instant) {
    // Instant 0 stands for now. It is fixed once, so that both zones are evaluated at the same
    // moment.
    if (instant == 0) instant = int64_t(time(nullptr));
    TimeZoneRecord machine;
    // The machine's zone is looked up once and only when a zone is missing; it then stands in for
    // either side.
    if ((!a || !b) && !FindTimeZone(nullptr, machine)) return std::nullopt;
    const auto offA = ZoneOffsetAt(a ? *a : machine, instant);
    const auto offB = ZoneOffsetAt(b ? *b : machine, instant);
    if (!offA || !offB) return std::nullopt;
    // Positive when `a` is ahead: Moscow against central Europe in winter is 10800 - 3600 = 7200
    // seconds.
    return *offA - *offB;
}

// Looks a record up backwards, from its data to a catalogue name. On failure a usable buffer holds
// an empty string.
bool ReadTimeZoneRegistry(const TimeZoneRecord& r, char* name, size_t size) {
    if (!name || size == 0) return false;
    name[0] = '\0';
    const char* result = nullptr;
    for (const auto& z : kCatalogue) {
        const TimeZoneRecord k = ToRecord(z);
        bool match = k.bias == r.bias && k.standardBias == r.standardBias && k.daylightMonth == r.daylightMonth &&
                     k.standardMonth == r.standardMonth;
        // The daylight bias and rule details count only when there is a change, so a fixed zone
        // matches whether its unused daylight bias is 0 or -60.
        if (match && r.daylightMonth != 0)
            match = k.daylightBias == r.daylightBias && k.daylightWeekday == r.daylightWeekday &&
                    k.daylightWeek == r.daylightWeek && k.daylightHour == r.daylightHour &&
                    k.daylightMinute == r.daylightMinute;
        if (match && r.standardMonth != 0)
            match = k.standardWeekday == r.standardWeekday && k.standardWeek == r.standardWeek &&
                    k.standardHour == r.standardHour && k.standardMinute == r.standardMinute;
        if (!match) continue;
        bool preferred = false;
        for (const char* p : kPreferred) preferred = preferred || std::strcmp(p, z.name) == 0;
        if (preferred) {
            result = z.name;
            break;
        }
        // The first match is only remembered, as a preferred name may still follow: a plain zero
        // offset meets Greenwich first but returns UTC.
        if (!result) result = z.name;
    }
    if (!result) return false;
    const size_t n = std::strlen(result);
    // A name that does not fit is refused rather than cut, since a shortened one would no longer
    // be a valid key.
    if (n + 1 > size) return false;
    std::memcpy(name, result, n + 1);
    return true;
}

int64_t NowMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Rounds to the nearest microsecond; 999999600 ns becomes 1000000 us, which the sum carries
    // into the next second.
    return int64_t(ts.tv_sec) * 1000000 + (int64_t(ts.tv_nsec) + 500) / 1000;
}

uint32_t SysMilliseconds() { return platform::TickCount32(); }

size_t FormatDateTimeCompact(int64_t us, char* out, size_t size, bool local) {
    calendar::Civil c;
    int ms = 0;
    char buf[64];
    // The placeholder has the same 17 characters as a real stamp, so the returned length does not
    // change on failure.
    if (!BreakDownMs(us, local, c, ms)) return Write(out, size, "YxMxDx-HxMxSx.Fxx", 17);
    const int n = std::snprintf(buf, sizeof buf, "%02d%02d%02d-%02d%02d%02d.%03d", int(c.year % 100), c.month, c.day,
                                c.hour, c.minute, c.second, ms);
    return Write(out, size, buf, size_t(n));
}

size_t FormatTimeHhmmssMs(int64_t us, char* out, size_t size, bool local) {
    calendar::Civil c;
    int ms = 0;
    char buf[32];
    if (!BreakDownMs(us, local, c, ms)) return Write(out, size, "HxMxSx.Fxx", 10);
    const int n = std::snprintf(buf, sizeof buf, "%02d%02d%02d.%03d", c.hour, c.minute, c.second, ms);
    return Write(out, size, buf, size_t(n));
}

size_t FormatDate(int64_t us, char* out, size_t size, bool local) {
    calendar::Civil c;
    char buf[32];
    // Dates are floored, not rounded, so the last microsecond of a day keeps its date, and -1 us
    // falls on 31 December 1969 in UTC.
    if (!BreakDown(calendar::FloorDiv(us, 1000000), local, c)) return Write(out, size, "Yxxx-Mx-Dx", 10);
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", int(c.year), c.month, c.day);
    return Write(out, size, buf, size_t(n));
}

size_t FormatDateTimeIso(int64_t us, char* out, size_t size, bool local) {
    calendar::Civil c;
    int ms = 0;
    char buf[64];
    if (!BreakDownMs(us, local, c, ms)) return Write(out, size, "Yxxx-Mx-Dx Hx:Mx:Sx.Fxx", 23);
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", int(c.year), c.month, c.day,
                                c.hour, c.minute, c.second, ms);
    return Write(out, size, buf, size_t(n));
}

// Precision is the number of fraction digits. A bad precision or time gives an error text in the
// buffer, and the length returned is then that text's.
size_t FormatSqlTime(int64_t us, char* out, size_t size, bool local, int precision) {
    if (precision != 0 && precision != 3 && precision != 6) {
        const char* bad = "sqltime: bad precision";
        return Write(out, size, bad, std::strlen(bad));
    }
    calendar::Civil c;
    int64_t fraction = 0;
    bool ok = false;
    if (precision == 0) {
        // Without a fraction the second itself is rounded: half a second or more moves on to the
        // next one.
        ok = BreakDown(RoundToUnits(us, 1000000), local, c);
    } else if (precision == 3) {
        int ms = 0;
        ok = BreakDownMs(us, local, c, ms);
        fraction = ms;
    } else {
        ok = BreakDown(calendar::FloorDiv(us, 1000000), local, c);
        // Microseconds are exact, so nothing is rounded. The floored pair keeps the fraction
        // positive before 1970: -1 us is second -1 with 999999.
        fraction = calendar::FloorMod(us, 1000000);
    }
    if (!ok) {
        const char* bad = "sqltime: bad time";
        return Write(out, size, bad, std::strlen(bad));
    }
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d:%02d:%02d", int(c.year), c.month, c.day, c.hour, c.minute,
                          c.second);
    if (precision == 3) n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%03d", int(fraction));
    if (precision == 6) n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%06d", int(fraction));
    return Write(out, size, buf, size_t(n));
}

// ---- calendar helpers ------------------------------------------------------------

namespace {

// The daylight flag stays 0 here; a caller that passes the result to mktime has to set it first.
std::tm ToTm(const calendar::Civil& c) {
    std::tm t{};
    t.tm_year = int(c.year - 1900);
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    t.tm_wday = c.weekday;
    t.tm_yday = c.yearDay;
    return t;
}

int64_t SecondsOfTm(const std::tm& t) {
    // Months outside 0 to 11 carry into the year in both directions: tm_year 124 with tm_mon -1
    // gives 1487, which is year 123 and month 11, December 2023. Days and times carry through the
    // plain sum below.
    const int64_t months = int64_t(t.tm_year) * 12 + t.tm_mon;  // normalises the month
    const int64_t year = 1900 + calendar::FloorDiv(months, 12);
    const int month = int(calendar::FloorMod(months, 12)) + 1;
    return calendar::DaysFromCivil(year, month, 1) * 86400 + int64_t(t.tm_mday - 1) * 86400 +
           int64_t(t.tm_hour) * 3600 + int64_t(t.tm_min) * 60 + t.tm_sec;
}

}  // namespace

// Case matters for one letter only: 'm' is minutes and 'M' is months. Results that do not fit give
// nothing.
std::optional<int64_t> AddToTime(int64_t seconds, int64_t count, char unit) {
    auto add = [seconds, count](int64_t unitSeconds) -> std::optional<int64_t> {
        int64_t delta = 0, sum = 0;
        if (__builtin_mul_overflow(count, unitSeconds, &delta) || __builtin_add_overflow(seconds, delta, &sum))
            return std::nullopt;
        return sum;
    };
    switch (unit) {
        case 'D':
        case 'd': return add(86400);
        case 'H':
        case 'h': return add(3600);
        case 'm': return add(60);
        case 'S':
        case 's': return add(1);
        case 'W':
        case 'w': return add(604800);
        case 'M':
        case 'Y':
        case 'y': {
            // Beyond a million years either way the calendar cannot hold the result.
            constexpr int64_t kMonthLimit = int64_t(12) * 1000000;
            int64_t months = count;
            // For years the multiplication also stores the month count; for 'M' it is skipped and
            // `months` keeps `count`.
            if ((unit != 'M' && __builtin_mul_overflow(count, int64_t(12), &months)) || months > kMonthLimit ||
                months < -kMonthLimit)
                return std::nullopt;
            const calendar::Civil c = calendar::CivilFromSeconds(seconds);
            const int64_t total = c.year * 12 + (c.month - 1) + months;
            const int64_t year = calendar::FloorDiv(total, 12);
            if (year < -1000000 || year > 1000000) return std::nullopt;
            const int month = int(calendar::FloorMod(total, 12)) + 1;
            // The day is held to the length of the target month: 31 January 2024 plus one month is
            // 29 February. Adding and then subtracting a month therefore need not return to the
            // start.
            const int day = std::min(c.day, calendar::DaysInMonth(year, month));
            return calendar::SecondsFromCivil(year, month, day, c.hour, c.minute, c.second);
        }
        // An unknown unit leaves the time unchanged instead of failing.
        default: return seconds;
    }
}

std::optional<int64_t> MakeTime(int year, int month, int day, int hour, int minute, int second, bool local) {
    const int64_t now = int64_t(time(nullptr));
    std::tm current{};
    // A negative argument below means "the current value", taken from now in the same zone as the
    // result.
    if (local ? !LocalBrokenDown(now, current) : !UtcBrokenDown(now, current)) return std::nullopt;
    std::tm t{};
    t.tm_year = year < 0 ? current.tm_year : year - 1900;
    t.tm_mon = month < 0 ? current.tm_mon : month - 1;
    t.tm_mday = day < 0 ? current.tm_mday : day;
    t.tm_hour = hour < 0 ? current.tm_hour : hour;
    t.tm_min = minute < 0 ? current.tm_min : minute;
    t.tm_sec = second < 0 ? current.tm_sec : second;
    if (!local) return SecondsOfTm(t);
    t.tm_isdst = -1;  // daylight time left to the system
    // mktime returns -1 both on failure and for the second before the epoch; clearing errno
    // beforehand tells the two apart.
    errno = 0;
    const time_t r = mktime(&t);
    if (r == time_t(-1) && errno != 0) return std::nullopt;
    return int64_t(r);
}

// Steps the date fields only and leaves the time of day alone, so a day of 23 or 25 hours makes no
// difference. A month out of range is refused before anything is changed.
bool NextDay(std::tm& d) {
    if (d.tm_mon < 0 || d.tm_mon > 11) return false;
    const int64_t y = 1900 + int64_t(d.tm_year);
    d.tm_wday = (d.tm_wday + 1) % 7;
    ++d.tm_yday;
    if (++d.tm_mday > calendar::DaysInMonth(y, d.tm_mon + 1)) {
        d.tm_mday = 1;
        if (++d.tm_mon > 11) {
            d.tm_mon = 0;
            ++d.tm_year;
            d.tm_yday = 0;
        }
    }
    return true;
}

bool PrevDay(std::tm& d) {
    if (d.tm_mon < 0 || d.tm_mon > 11) return false;
    // Adding 6 steps back one weekday without a negative remainder: Sunday (0) becomes 6.
    d.tm_wday = (d.tm_wday + 6) % 7;
    --d.tm_yday;
    if (--d.tm_mday < 1) {
        if (--d.tm_mon < 0) {
            d.tm_mon = 11;
            --d.tm_year;
            // 31 December has day-of-year 365 in a leap year and 364 otherwise, counted in the
            // year just entered.
            d.tm_yday = calendar::IsLeap(1900 + int64_t(d.tm_year)) ? 365 : 364;
        }
        // Has to follow the month and year correction, as it needs the length of the new month: 1
        // March 2024 goes to 29 February.
        d.tm_mday = calendar::DaysInMonth(1900 + int64_t(d.tm_year), d.tm_mon + 1);
    }
    return true;
}

bool UtcBrokenDown(int64_t seconds, std::tm& out) {
    out = ToTm(calendar::CivilFromSeconds(seconds));
    return true;
}

bool LocalBrokenDown(int64_t seconds, std::tm& out) {
    const time_t tt = time_t(seconds);
    return localtime_r(&tt, &out) != nullptr;
}

std::optional<int64_t> UtcToLocalSeconds(int64_t seconds) {
    std::tm t{};
    if (!LocalBrokenDown(seconds, t)) return std::nullopt;
    // The result is local wall time counted as if it were UTC, not an instant; LocalToUtcSeconds
    // takes the same form.
    return seconds + t.tm_gmtoff;
}

std::optional<int64_t> LocalToUtcSeconds(int64_t seconds) {
    // Years the C library's int field cannot carry are refused, not wrapped.
    const calendar::Civil c = calendar::CivilFromSeconds(seconds);
    if (c.year < -1000000 || c.year > 1000000) return std::nullopt;
    std::tm t = ToTm(c);
    // A negative flag lets mktime decide whether daylight time applies; the 0 from ToTm would
    // claim standard time.
    t.tm_isdst = -1;
    errno = 0;
    const time_t r = mktime(&t);
    if (r == time_t(-1) && errno != 0) return std::nullopt;
    return int64_t(r);
}

std::optional<int64_t> UtcToLocalMicroseconds(int64_t us) {
    // Only whole seconds are converted and the fraction is put back after. Floor division keeps
    // that fraction positive for times before 1970.
    const auto s = UtcToLocalSeconds(calendar::FloorDiv(us, 1000000));
    if (!s) return std::nullopt;
    return *s * 1000000 + calendar::FloorMod(us, 1000000);
}

std::optional<int64_t> LocalToUtcMicroseconds(int64_t us) {
    const auto s = LocalToUtcSeconds(calendar::FloorDiv(us, 1000000));
    if (!s) return std::nullopt;
    return *s * 1000000 + calendar::FloorMod(us, 1000000);
}

bool ZoneLocalToUtc(const TimeZoneRecord* zone, const std::tm* local, std::tm& utc) {
    // Without a local time the result is the present moment in UTC, and the zone is not used.
    if (!local) return UtcBrokenDown(int64_t(time(nullptr)), utc);
    TimeZoneRecord z;
    if (zone)
        z = *zone;
    else if (!FindTimeZone(nullptr, z))
        return false;
    const int64_t l = SecondsOfTm(*local);
    // The offset of the instant the local time stands for; settle it twice
    // so that a time next to a change finds its own side.
    auto off = ZoneOffsetAt(z, l + (int64_t(z.bias) + z.standardBias) * 60);
    if (!off) return false;
    int64_t u = l - *off;
    const auto again = ZoneOffsetAt(z, u);
    if (!again) return false;
    u = l - *again;
    return UtcBrokenDown(u, utc);
}

}  // namespace qxa

#include "output/MomentText.h"

#include <cstdio>
#include <cstring>

#include "common/DateTime.h"
#include "common/Log.h"

namespace qxa {

namespace {
constexpr int64_t kDay = 86400;
constexpr size_t kDateTimeLength = 19;  // dd.mm.yyyy HH:MM:SS
}  // namespace

void FormatDateTime(int64_t moment, std::string& out) {
    out.clear();
    if (moment < 0) return;
    char buf[32];
    if (moment <= kDay) {
        out = DateTimeToTextShort(moment % kDay, buf, sizeof buf);
        return;
    }
    // A moment past the calendar's range comes back as a bare number: show nothing.
    DateTimeToText(moment, buf, sizeof buf);
    if (std::strlen(buf) == kDateTimeLength && buf[2] == '.') out = buf;
}

void FormatTime(int64_t moment, std::string& out, uint32_t milliseconds, bool showMilliseconds) {
    FormatDateTime(moment, out);
    if (!showMilliseconds) return;
    if (milliseconds > 1000) XCLOG(xclog::warning) << "Milliseconds overflow";
    if (milliseconds >= 1000) milliseconds = 0;
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%03u", milliseconds);
    out += buf;
}

}  // namespace qxa

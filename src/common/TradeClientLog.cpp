/*
 * Opens the trade client's log and writes the fixed pieces its entries are built from. Opening
 * settles the name first, then the roll-over, then the open itself and the header, because the
 * size check needs the final name and a rename must come before the file is opened for appending.
 * The prefix functions take the local time when called, write and flush. Pieces with line breaks
 * are written inside a TsLogRawScope, while the OEM text functions leave the stream's escaping as
 * they find it.
 */
#include "common/TradeClientLog.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/DateTime.h"
#include "common/TimeZone.h"
#include "platform/CodePage.h"
#include "platform/ThreadId.h"

namespace qxa {

namespace fs = std::filesystem;

namespace {

std::tm LocalNow() {
    std::tm parts{};
    const time_t now = time(nullptr);
    // When the time cannot be broken down, zeroed fields are used, so the texts show 00:00:00 and
    // logging goes on.
    if (!localtime_r(&now, &parts)) ClearBrokenDownTime(&parts);
    return parts;
}

}  // namespace

void ClearBrokenDownTime(std::tm* time) {
    if (time) *time = std::tm{};
}

bool RollOverLogFile(const std::string& name) {
    std::error_code ec;
    const std::string bak = name + ".bak";
    fs::remove(bak, ec);
    // The rename sets ec anew, so the result tells of the rename alone and not of the removal
    // before it.
    fs::rename(name, bak, ec);
    return !ec;
}

bool OpenTradeClientLog(TradeClientLogStream& stream, const char* name, int32_t truncate, int32_t headerMode) {
    std::string path = name && *name ? name : kDefaultTradeClientLog;
    bool rollCheck = truncate == 0;
    // One reading serves both the file name and the header, so the two cannot show different days
    // around midnight.
    const std::tm now = LocalNow();
    if (path.find("%y%m%d") != std::string::npos) {
        // A dated name starts a new file each day: no roll-over.
        rollCheck = false;
        char formatted[1024];
        // A format that yields nothing leaves the name as given, with its "%y%m%d".
        if (FormatTimeText(formatted, sizeof formatted, path.c_str(), &now) != 0) path = formatted;
    }
    if (path.empty()) return false;

    if (rollCheck) {
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        // A file that does not exist yet sets ec and is not rolled over. At 1048575 bytes the log
        // is still appended to, at 1048576 it is renamed.
        if (!ec && size >= kTradeClientLogRollSize) RollOverLogFile(path);  // a failed rename just appends
    }
    if (stream.is_open()) stream.close();
    const auto mode = std::ios::out | std::ios::binary | (truncate ? std::ios::trunc : std::ios::app);
    stream.clear();
    stream.open(path, mode);
    if (!stream.is_open()) {
        // The failed first try left failbit set; it is cleared before the one retry.
        stream.clear();
        stream.open(path, mode);
        if (!stream.is_open()) return false;
    }
    // Holds until the return, so the header's line breaks reach the file as they are.
    const TsLogRawScope raw(stream);
    if (headerMode == 0) {
        if (!truncate) stream << "\n\n";
        char header[128];
        if (FormatTimeText(header, sizeof header, "Start logging %d/%m/%Y %H:%M:%S", &now) != 0)
            stream << header;
        else
            stream << "Start logging...";
    } else if (headerMode == 2) {
        stream << ".";
    }
    stream.flush();
    return true;
}

std::string TsLogLinePrefixText(int hour, int minute, int second, int millisecond, uint64_t threadId) {
    char buf[64];
    // The text fits: a line break, 12 characters of time, " {", at most 16 hex digits and "} "
    // make 33.
    std::snprintf(buf, sizeof buf, "\n%.2d:%.2d:%.2d.%.3d {%llX} ", hour, minute, second, millisecond,
                  static_cast<unsigned long long>(threadId));
    return buf;
}

std::ostream& TsLogLinePrefix(std::ostream& stream) {
    // Seconds and milliseconds come from one reading, so they belong together. The milliseconds
    // are cut, not rounded: 1700000000042999 gives second 1700000000 and 042.
    const int64_t us = NowMicroseconds();
    const time_t seconds = time_t(us / 1000000);
    std::tm parts{};
    if (!localtime_r(&seconds, &parts)) ClearBrokenDownTime(&parts);
    const TsLogRawScope raw(stream);
    stream << TsLogLinePrefixText(parts.tm_hour, parts.tm_min, parts.tm_sec, int(us / 1000 % 1000),
                                  uint64_t(platform::CurrentThreadId()));
    return stream.flush();
}

std::ostream& TsLogDateTimePrefix(std::ostream& stream) {
    const std::tm now = LocalNow();
    char buf[64];
    const TsLogRawScope raw(stream);
    if (FormatTimeText(buf, sizeof buf, "\n%m/%d/%y %H:%M:%S ", &now) != 0) stream << buf;
    return stream.flush();
}

std::ostream& TsLogTimeOfDay(std::ostream& stream, bool newLine) {
    const std::tm now = LocalNow();
    char buf[32];
    // The hour is padded with a blank, not a zero: " 9:05:07".
    std::snprintf(buf, sizeof buf, "%2d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    if (newLine) TsLogLineBreak(stream);
    stream << buf;
    return stream.flush();
}

std::ostream& TsLogLineBreak(std::ostream& stream) {
    // Without the scope a TradeClientLogStream would escape the line break. A scope the caller
    // already holds stays in force afterwards.
    const TsLogRawScope raw(stream);
    return stream << '\n';
}

namespace {

// A text of 519 characters is written whole; one of 520 becomes 516 and "+++", again 519. The cut
// is made before the conversion.
constexpr std::size_t kOemCutAt = 520;
constexpr std::size_t kOemKept = 516;

}  // namespace

std::ostream& TsLogOemText(std::ostream& stream, const char* text) {
    if (!text) return stream;
    const std::string_view whole(text);
    const bool cut = whole.size() >= kOemCutAt;
    stream << platform::Cp1251ToOem(cut ? whole.substr(0, kOemKept) : whole);
    if (cut) stream << "+++";
    return stream;
}

std::ostream& TsLogOemChar(std::ostream& stream, char c) { return stream << platform::Cp1251ToOem({&c, 1}); }

std::ostream& TsLogOemNumber(std::ostream& stream, uint32_t value) { return stream << value; }
std::ostream& TsLogOemNumber(std::ostream& stream, int64_t value) { return stream << value; }
std::ostream& TsLogOemNumber(std::ostream& stream, int32_t value) { return stream << value; }

}  // namespace qxa

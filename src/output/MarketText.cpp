#include "output/MarketText.h"

#include <algorithm>
#include <charconv>

#include "common/Log.h"
#include "common/ProcessSwitches.h"
#include "common/XmlEscape.h"
#include "output/MomentDigits.h"
#include "output/MomentText.h"

namespace qxa {

namespace {
constexpr uint32_t kMaxTextDecimals = 255;  // as FixedToString bounds its texts
}  // namespace

void AppendElement(std::string& out, std::string_view name, std::string_view value) {
    out.append(1, '<').append(name).append(1, '>').append(value).append("</").append(name).append(1, '>');
}

void AppendTextElement(std::string& out, std::string_view name, std::string_view text) {
    AppendElement(out, name, XmlEscape(text));
}

void AppendNumber(std::string& out, int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendNumberElement(std::string& out, std::string_view name, int64_t value) {
    out.append(1, '<').append(name).append(1, '>');
    AppendNumber(out, value);
    out.append("</").append(name).append(1, '>');
}

void AppendFixed(std::string& out, int64_t mantissa, uint32_t decimals) {
    const uint32_t d = std::min<uint32_t>(decimals, kMaxTextDecimals);
    const uint64_t magnitude = mantissa < 0 ? 0 - static_cast<uint64_t>(mantissa) : static_cast<uint64_t>(mantissa);
    if (mantissa < 0) out += '-';
    char digits[24];
    const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    if (d == 0) {
        out.append(digits, n);
        return;
    }
    // The fraction's digits, zero-padded in front, then trimmed to at least one.
    char fraction[kMaxTextDecimals];
    const size_t fromDigits = std::min<size_t>(n, d);
    std::fill(fraction, fraction + (d - fromDigits), '0');
    std::copy(digits + (n - fromDigits), digits + n, fraction + (d - fromDigits));
    size_t length = d;
    while (length > 1 && fraction[length - 1] == '0') --length;
    if (n > d)
        out.append(digits, n - d);
    else
        out += '0';
    out += '.';
    out.append(fraction, length);
}

void AppendFixedElement(std::string& out, std::string_view name, int64_t mantissa, uint32_t decimals) {
    out.append(1, '<').append(name).append(1, '>');
    AppendFixed(out, mantissa, decimals);
    out.append("</").append(name).append(1, '>');
}

void AppendCharText(std::string& out, char c) {
    switch (c) {
        case '&': out += "&amp;"; return;
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '"': out += "&quot;"; return;
        case '\'': out += "&apos;"; return;
        case '\t': out += "&#9;"; return;
        case '\n': out += "&#10;"; return;
        case '\r': out += "&#13;"; return;
        default: break;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    out += u < 0x20 ? '?' : c;
}

void AppendLetterElement(std::string& out, std::string_view name, char letter) {
    out.append(1, '<').append(name).append(1, '>');
    if (letter == 0)
        out += '0';
    else
        AppendCharText(out, letter);
    out.append("</").append(name).append(1, '>');
}

void AppendMarketTime(std::string& out, uint32_t t, bool utcTime, int32_t securityOffset, uint32_t milliseconds,
                      std::string& scratch) {
    constexpr uint32_t kDay = 86400;
    const uint32_t moment = ShownTime(t, utcTime, securityOffset);
    // Every moment of 32 bits past the first day is a calendar date of four-digit years.
    if (moment > kDay) {
        AppendDateTimeText(out, moment);
    } else {
        FormatDateTime(moment, scratch);
        out += scratch;
    }
    if (!MillisecondsInTimes.load()) return;
    if (milliseconds > 1000) XCLOG(xclog::warning) << "Milliseconds overflow";
    if (milliseconds >= 1000) milliseconds = 0;
    out += '.';
    out += static_cast<char>('0' + milliseconds / 100);
    out += static_cast<char>('0' + milliseconds / 10 % 10);
    out += static_cast<char>('0' + milliseconds % 10);
}

}  // namespace qxa

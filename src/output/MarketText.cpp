#include "output/MarketText.h"

#include <charconv>

#include "common/ProcessSwitches.h"
#include "output/MomentText.h"

namespace qxa {

void AppendElement(std::string& out, std::string_view name, std::string_view value) {
    out.append(1, '<').append(name).append(1, '>').append(value).append("</").append(name).append(1, '>');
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

void AppendCharText(std::string& out, char c) {
    switch (c) {
        case '&': out += "&amp;"; return;
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '"': out += "&quot;"; return;
        case '\'': out += "&apos;"; return;
        default: break;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    out += u < 0x20 && c != '\t' && c != '\n' && c != '\r' ? '?' : c;
}

void AppendMarketTime(std::string& out, uint32_t t, bool utcTime, int32_t securityOffset, uint32_t milliseconds,
                      std::string& scratch) {
    FormatTime(ShownTime(t, utcTime, securityOffset), scratch, milliseconds, MillisecondsInTimes.load());
    out += scratch;
}

}  // namespace qxa

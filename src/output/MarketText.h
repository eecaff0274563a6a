#pragma once
// The small pieces the market-data messages are written of: numbers without a
// stream, a character the server sent, the time a client is shown.
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

// "<name>value</name>"; the value is written as given (a number, or a text
// already escaped).
void AppendElement(std::string& out, std::string_view name, std::string_view value);
// "<name>text</name>" with the text XML-escaped.
void AppendTextElement(std::string& out, std::string_view name, std::string_view text);
void AppendNumber(std::string& out, int64_t value);
void AppendNumberElement(std::string& out, std::string_view name, int64_t value);
// FixedToString's text (the mantissa over ten to the d, trailing zeros after the
// point trimmed to one digit, no point for 0 decimals), written in place: a
// message may hold many thousand prices.
void AppendFixed(std::string& out, int64_t mantissa, uint32_t decimals);
void AppendFixedElement(std::string& out, std::string_view name, int64_t mantissa, uint32_t decimals);
// One character of the server's (a period, a side, a status letter) as XML text:
// markup characters are escaped, a control character becomes '?'.
void AppendCharText(std::string& out, char c);
// "<name>letter</name>", escaped; "0" for a letter the server left empty, which
// would otherwise end the message for a reader of C strings.
void AppendLetterElement(std::string& out, std::string_view name, char letter);
// The server time t as the client is shown it: with utc_time less the security's
// zone offset, otherwise as it is.
inline uint32_t ShownTime(uint32_t t, bool utcTime, int32_t securityOffset) {
    return utcTime ? t - static_cast<uint32_t>(securityOffset) : t;
}
// FormatTime's text of the shown time, written in place, with the record's milliseconds when the connect
// parameter milliseconds is on; `scratch` keeps its room from call to call.
void AppendMarketTime(std::string& out, uint32_t t, bool utcTime, int32_t securityOffset, uint32_t milliseconds,
                      std::string& scratch);

}  // namespace qxa

#include "tradeclient/transactions/TransactionTextForms.h"

#include <cstdio>

#include "common/Calendar.h"
#include "common/DateTime.h"
#include "common/FixedText.h"

namespace qxa::text_forms {

std::string Fixed(int64_t mantissa, uint8_t d) { return FixedToTextStatic(mantissa, d, 0, 1); }

std::string FixedOrEmpty(int64_t mantissa, uint8_t d) { return FixedToTextStatic(mantissa, d, 0, 0); }

std::string Unsigned(uint32_t value) { return UIntToText(value); }

std::string Number64(int64_t value) { return value == 0 ? std::string() : std::string(Int64ToText(value, 0)); }

std::string DateTime(uint32_t time) {
    char buffer[32];
    return DateTimeToText(time, buffer, sizeof buffer);
}

std::string DayDate(uint32_t time) {
    char buffer[16];
    return DaysToDateText(time / 86400, buffer, sizeof buffer);
}

std::string Date(int64_t time) {
    const calendar::Civil c = calendar::CivilFromSeconds(time);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", c.day, c.month, int(c.year));
    return buffer;
}

std::string Clock(int64_t time) {
    const calendar::Civil c = calendar::CivilFromSeconds(time);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", c.hour, c.minute, c.second);
    return buffer;
}

std::string Price(int64_t mantissa, const TransactionFacts& facts) {
    return Fixed(mantissa, facts.security ? facts.security->decimals : 0);
}

uint8_t RateDecimals(const TransactionFacts& facts) { return facts.security ? facts.security->decimals : 4; }

std::string_view Market(const TransactionFacts& facts) {
    if (!facts.security || facts.security->marketName.empty()) return "???";
    return facts.security->marketName;
}

std::string_view Security(const TransactionFacts& facts) {
    if (!facts.security) return "???";
    if (facts.security->code.empty()) return "????????????";
    return facts.security->code;
}

}  // namespace qxa::text_forms

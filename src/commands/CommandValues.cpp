#include "commands/CommandValues.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "common/FixedText.h"
#include "model/SecurityData.h"

namespace qxa {

namespace {

constexpr int64_t kMaxValue = std::numeric_limits<int32_t>::max();
constexpr int64_t kMinValue = std::numeric_limits<int32_t>::min();

std::string OverflowText(int64_t m, bool below) {
    char text[260];
    if (below) {
        std::snprintf(text, sizeof text, "Value overflow: %" PRId64 ". Min value is -2147483648.", m);
    } else {
        std::snprintf(text, sizeof text, "Value overflow: %" PRId64 ". Max value is 2147483647.", m);
    }
    return text;
}

}  // namespace

int32_t ParseValueByRule(const char* text, uint8_t decimals, const ValueStepRule* rule, int32_t step, bool check,
                         bool allowSign) {
    if (!text || !*text) throw std::invalid_argument("Input string is empty. A value is required.");
    if (decimals == 255) throw std::runtime_error("Failed to parse value. Invalid decimals count.");
    int64_t m = 0;
    if (!ParseFixedText(text, decimals, m, 0, 0, allowSign ? 1 : 0))
        throw std::invalid_argument("Failed to parse value.");
    if (m > kMaxValue) throw std::runtime_error(OverflowText(m, false));
    // A signed mantissa the server's 32-bit field cannot carry is refused as well.
    if (m < kMinValue) throw std::runtime_error(OverflowText(m, true));
    if (!check) return int32_t(m);
    if (!rule) throw std::runtime_error("Symbol is null");
    const bool bands = rule->market == kMarketPriceBands;
    if (step == 0 && bands && rule->stepAtPrice) step = rule->stepAtPrice(int32_t(m));
    if (step < 1) step = 1;
    if (step > 1 && m % step != 0) {
        throw std::runtime_error("Invalid price value (" + std::to_string(m) + ")" +
                                 (bands ? " - illegal step for this price." : " - illegal price step."));
    }
    return int32_t(m);
}

namespace {

// The step at the price is the board's price band (its pit has no fixed step).
int32_t ParseOnBoard(const char* text, uint8_t decimals, const CSecurityData* security, uint16_t board, int32_t step,
                     bool check, bool allowSign) {
    if (!security) return ParseValueByRule(text, decimals, nullptr, step, check, allowSign);
    const ValueStepRule rule{security->m_byMarket, [security, board](int32_t price) {
                                 return security->GetPriceStep(uint32_t(price), false, board);
                             }};
    return ParseValueByRule(text, decimals, &rule, step, check, allowSign);
}

}  // namespace

int32_t ParseValue(const char* text, uint8_t decimals, const CSecurityData* security, int32_t step, bool check,
                   bool allowSign) {
    // No board named: the step at the price is that of the security's first board
    // that takes orders, which the step lookups call 65535.
    return ParseOnBoard(text, decimals, security, kBoardNone, step, check, allowSign);
}

int32_t ParseBoardValue(const CSecurityData* security, const char* text, uint16_t board, bool check, bool allowSign) {
    if (!security) throw std::runtime_error("Failed to parse value. Invalid (null) symbol.");
    const CPit* pit = security->FindPit(board);
    const uint8_t decimals = pit ? pit->decimals : security->m_defaultDecimals;
    // The step lookups know boards by their own ids: 65280 (the primary board) and
    // 65534 (the first) go to them as the id of the pit they name.
    const uint16_t stepBoard = pit ? pit->m_BoardID : board;
    return ParseOnBoard(text, decimals, security, stepBoard, security->GetMinStep(stepBoard), check, allowSign);
}

bool IsAllDigits(const char* text) {
    if (!text) return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

bool IsNumber(const char* text, bool allowSign) {
    if (!text) return false;
    if (allowSign && *text && (*text < '0' || *text > '9')) {
        if ((*text != '+' && *text != '-') || !text[1]) return false;
        ++text;
    }
    for (; *text; ++text) {
        if ((*text < '0' || *text > '9') && *text != '.') return false;
    }
    return true;
}

namespace {

// The date text as a stream of numbers and separators, blanks allowed before each.
class DateScanner {
public:
    explicit DateScanner(const char* text) : m_p(text) {}

    // An unreadable number counts as 0; a longer run of digits than any field
    // takes stays out of every range.
    int64_t Number() {
        SkipBlanks();
        bool negative = false;
        if (*m_p == '+' || *m_p == '-') {
            if (!std::isdigit(static_cast<unsigned char>(m_p[1]))) return 0;
            negative = *m_p == '-';
            ++m_p;
        }
        int64_t v = 0;
        while (std::isdigit(static_cast<unsigned char>(*m_p))) {
            if (v < 1000000000) v = v * 10 + (*m_p - '0');
            ++m_p;
        }
        return negative ? -v : v;
    }
    bool Separator(char expected) {
        SkipBlanks();
        if (*m_p != expected) return false;
        ++m_p;
        return true;
    }

private:
    void SkipBlanks() {
        while (*m_p && std::isspace(static_cast<unsigned char>(*m_p))) ++m_p;
    }
    const char* m_p;
};

constexpr const char* kDateFormatText = "Incorrect DateTime format. Shuld be: \"DD.MM.YYYY hh:mm:ss\".";

void Test(bool ok, const char* message, std::string& error) {
    if (!ok) error = message;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t DaysInMonth(int64_t y, int64_t m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

uint64_t ParseDateTime(const char* text, std::string& error) {
    error.clear();
    DateScanner in(text ? text : "");
    const int64_t day = in.Number();
    Test(day >= 1 && day <= 31, "Incorrect day.", error);
    if (!in.Separator('.')) return error = kDateFormatText, 0;
    const int64_t month = in.Number();
    Test(month >= 1 && month <= 12, "Incorrect month", error);
    if (!in.Separator('.')) return error = kDateFormatText, 0;
    const int64_t year = in.Number();
    Test(year >= 1900, "Year less than 1900 isn't allowed", error);
    const int64_t hour = in.Number();
    Test(hour >= 0 && hour <= 23, "Incorrect hour.", error);
    if (!in.Separator(':')) return error = kDateFormatText, 0;
    const int64_t minute = in.Number();
    Test(minute >= 0 && minute <= 59, "Incorrect minute.", error);
    if (!in.Separator(':')) return error = kDateFormatText, 0;
    const int64_t second = in.Number();
    Test(second >= 0 && second <= 59, "Incorrect second.", error);
    if (!error.empty()) return 0;
    // 31.02 would roll over into March: a day the month does not have is refused.
    if (day > DaysInMonth(year, month)) return error = "Incorrect day.", 0;

    std::tm parts{};
    parts.tm_year = int(year - 1900);
    parts.tm_mon = int(month - 1);
    parts.tm_mday = int(day);
    parts.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&parts);
    if (midnight == std::time_t(-1) || midnight < 0) return error = "Incorrect DateTime value.", 0;
    return uint64_t(midnight) + uint64_t(hour * 3600 + minute * 60 + second);
}

}  // namespace qxa

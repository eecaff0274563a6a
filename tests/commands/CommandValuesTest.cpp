/*
 * Checks how command text becomes fixed-point mantissas, character verdicts and local times, and
 * with which exact text bad input is refused. The table suites feed ParseValueByRule and
 * ParseDateTime one row at a time. ParseValueByRule gets its decimals and step directly, while
 * ParseValue and ParseBoardValue take a CSecurityData and find the step in it, so the later tests
 * place pits first and parse afterwards. Date tests keep a TzScope alive for their whole body,
 * because the results are local times.
 */
#include "commands/CommandValues.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/TzScope.h"

using namespace qxa;

namespace {

// The type matters as much as the text: neither std::invalid_argument nor std::runtime_error
// derives from the other, so a handler for one lets the other through.
enum class Fails { No, InvalidArgument, RuntimeError };

struct ValueCase {
    const char* text;
    uint8_t decimals;
    bool allowSign;
    Fails fails;
    // The value times ten to the power of decimals: "1.5" with 2 decimals is 150.
    int32_t mantissa;     // when it does not fail
    const char* message;  // when it fails
};

class ParseValueTable : public testing::TestWithParam<ValueCase> {};

// The rule is null and the step check off, so just the text, the decimals and the sign permission
// decide the outcome.
TEST_P(ParseValueTable, GivesTheMantissaOrTheMessage) {
    const ValueCase& c = GetParam();
    switch (c.fails) {
        case Fails::No:
            EXPECT_EQ(ParseValueByRule(c.text, c.decimals, nullptr, 0, false, c.allowSign), c.mantissa);
            break;
        case Fails::InvalidArgument:
            try {
                ParseValueByRule(c.text, c.decimals, nullptr, 0, false, c.allowSign);
                ADD_FAILURE() << "accepted";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            break;
        case Fails::RuntimeError:
            try {
                ParseValueByRule(c.text, c.decimals, nullptr, 0, false, c.allowSign);
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            break;
    }
}

constexpr const char* kFailed = "Failed to parse value.";

// Surplus digits are accepted while they are zeros: at 2 decimals "100.010" gives 10001, but
// "100.001" would lose a digit and is refused. Blanks may surround a number but not split it, and
// blanks alone give 0 although an empty text is refused. The limits are those of int32_t, so the
// negative side reaches one unit further. Decimals of 255 are refused outright; at 254 a 0 still
// parses, but a 1 cannot be scaled.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseValueTable,
    testing::Values(
        ValueCase{"100", 2, false, Fails::No, 10000, ""}, ValueCase{"100.0", 2, false, Fails::No, 10000, ""},
        ValueCase{"100.00", 2, false, Fails::No, 10000, ""}, ValueCase{"100.010", 2, false, Fails::No, 10001, ""},
        ValueCase{"100.001", 2, false, Fails::InvalidArgument, 0, kFailed},
        ValueCase{"1.5", 2, false, Fails::No, 150, ""}, ValueCase{" 12", 0, false, Fails::No, 12, ""},
        ValueCase{"12 ", 0, false, Fails::No, 12, ""}, ValueCase{"1 2", 0, false, Fails::InvalidArgument, 0, kFailed},
        ValueCase{"   ", 0, false, Fails::No, 0, ""},
        ValueCase{"", 2, false, Fails::InvalidArgument, 0, "Input string is empty. A value is required."},
        ValueCase{nullptr, 2, false, Fails::InvalidArgument, 0, "Input string is empty. A value is required."},
        ValueCase{"-5", 2, false, Fails::InvalidArgument, 0, kFailed}, ValueCase{"-5", 2, true, Fails::No, -500, ""},
        ValueCase{"+5", 0, true, Fails::No, 5, ""}, ValueCase{"21474836.47", 2, false, Fails::No, 2147483647, ""},
        ValueCase{"21474836.48", 2, false, Fails::RuntimeError, 0,
                  "Value overflow: 2147483648. Max value is 2147483647."},
        ValueCase{"-21474836.48", 2, true, Fails::No, -2147483648, ""},
        ValueCase{"-21474836.49", 2, true, Fails::RuntimeError, 0,
                  "Value overflow: -2147483649. Min value is -2147483648."},
        // More digits than 64 bits hold: refused, not wrapped.
        ValueCase{"99999999999999999999", 0, false, Fails::InvalidArgument, 0, kFailed},
        ValueCase{"1", 254, false, Fails::InvalidArgument, 0, kFailed}, ValueCase{"0", 254, false, Fails::No, 0, ""},
        ValueCase{"1", 255, false, Fails::RuntimeError, 0, "Failed to parse value. Invalid decimals count."},
        ValueCase{"1,5", 2, false, Fails::InvalidArgument, 0, kFailed},
        ValueCase{"1.2.3", 2, false, Fails::InvalidArgument, 0, kFailed}));

struct StepCase {
    const char* text;
    // Market 12 with step 0 falls back on the rule's step function. Its refusals say "illegal step
    // for this price" even where a fixed step of 5 was broken.
    uint8_t market;
    // In mantissa units: 1235 divides by 5, 1234 leaves 4. Zero or less means no fixed step, so
    // market 0 accepts 1234 even with -3.
    int32_t step;
    const char* message;  // nullptr: accepted
    int32_t mantissa;     // when accepted
};

class ParseValueSteps : public testing::TestWithParam<StepCase> {};

// The per-price step of a board without a fixed one.
int32_t BandStep(int32_t price) { return price < 10100 ? 1 : 100; }

TEST_P(ParseValueSteps, RefusesAMantissaOffTheStep) {
    const StepCase& c = GetParam();
    const ValueStepRule rule{c.market, &BandStep};
    if (!c.message) {
        EXPECT_EQ(ParseValueByRule(c.text, 2, &rule, c.step, true, false), c.mantissa);
        return;
    }
    try {
        ParseValueByRule(c.text, 2, &rule, c.step, true, false);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

// BandStep changes at 10100, which is 101.00 here: 10099 is checked against 1 and passes, 10200 is
// a multiple of 100, and 10150 leaves 50 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Steps, ParseValueSteps,
    testing::Values(StepCase{"12.34", 0, 5, "Invalid price value (1234) - illegal price step.", 0},
                    StepCase{"12.35", 0, 5, nullptr, 1235}, StepCase{"12.34", 0, 1, nullptr, 1234},
                    StepCase{"12.34", 0, -3, nullptr, 1234}, StepCase{"12.34", 0, 0, nullptr, 1234},
                    StepCase{"101.50", 12, 0, "Invalid price value (10150) - illegal step for this price.", 0},
                    StepCase{"101", 12, 0, nullptr, 10100}, StepCase{"102", 12, 0, nullptr, 10200},
                    StepCase{"100.99", 12, 0, nullptr, 10099}, StepCase{"0.01", 12, 0, nullptr, 1},
                    StepCase{"12.34", 12, 5, "Invalid price value (1234) - illegal step for this price.", 0}));

// A null rule is accepted until the step check is asked for; then the call throws although "1"
// itself parses.
TEST(ParseValue, ChecksNeedASecurity) {
    try {
        ParseValueByRule("1", 0, nullptr, 0, true, false);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Symbol is null");
    }
    EXPECT_EQ(ParseValueByRule("1", 0, nullptr, 0, false, false), 1);
}

// An empty text counts as all digits while null does not, so a caller needing at least one digit
// must test for emptiness itself.
TEST(CharacterClasses, DigitsAndNumbers) {
    EXPECT_FALSE(IsAllDigits(nullptr));
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits("-1"));

    struct Case {
        const char* text;
        bool sign;
        bool number;
    };
    // IsNumber judges characters, not structure: "1.2.3" passes and is left for ParseValueByRule
    // to refuse. A sign needs both the permission and something after it, so a lone "+" fails even
    // when signs are allowed.
    const Case cases[] = {{nullptr, true, false}, {"", false, true},    {"1.2.3", false, true}, {"-5", false, false},
                          {"-5", true, true},     {"+", true, false},   {"-", true, false},     {"x5", true, false},
                          {"12.5", true, true},   {"1e5", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumber(c.text, c.sign), c.number) << (c.text ? c.text : "(null)") << " sign " << c.sign;
    }
}

struct DateCase {
    const char* text;
    int year, month, day;  // 0: refused
    int seconds;           // of the day
    const char* message;
};

// std::tm counts years from 1900 and months from 0. The -1 lets mktime work out whether summer
// time holds on that date. The answer follows the zone in force, so call this while the TzScope is
// alive.
int64_t LocalMidnight(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_isdst = -1;
    return int64_t(std::mktime(&t));
}

constexpr const char* kFormat = "Incorrect DateTime format. Shuld be: \"DD.MM.YYYY hh:mm:ss\".";

class ParseDateTimeTable : public testing::TestWithParam<DateCase> {};

TEST_P(ParseDateTimeTable, GivesLocalSecondsOrTheLastMessage) {
    const TzScope zone("Europe/Moscow");
    const DateCase& c = GetParam();
    // Old text must not survive the call: a success clears it and a refusal replaces it, so
    // callers need not reset it first.
    std::string error = "stale";
    const uint64_t t = ParseDateTime(c.text, error);
    if (c.year == 0) {
        EXPECT_EQ(t, 0u);
        EXPECT_EQ(error, c.message);
    } else {
        EXPECT_EQ(error, "");
        EXPECT_EQ(int64_t(t), LocalMidnight(c.year, c.month, c.day) + c.seconds);
    }
}

// Separators are strict, spacing is not: blanks around the numbers and text after the seconds are
// ignored, while slashes and dashes are a format error. With day and month both wrong, as in
// 32.13, the month is reported. 29 February passes in 2024, a leap year, but not in 2023.
INSTANTIATE_TEST_SUITE_P(Dates, ParseDateTimeTable,
                         testing::Values(DateCase{"01.02.2024 10:00:00", 2024, 2, 1, 36000, ""},
                                         DateCase{" 1 . 2 . 2024   10 : 00 : 05 trailing", 2024, 2, 1, 36005, ""},
                                         DateCase{"29.02.2024 23:59:59", 2024, 2, 29, 86399, ""},
                                         DateCase{"01/02/2024 10:00:00", 0, 0, 0, 0, kFormat},
                                         DateCase{"32.13.2024 10:00:00", 0, 0, 0, 0, "Incorrect month"},
                                         DateCase{"32.12.2024 10:00:00", 0, 0, 0, 0, "Incorrect day."},
                                         DateCase{"1.2.1899 00:00:00", 0, 0, 0, 0, "Year less than 1900 isn't allowed"},
                                         DateCase{"01.02.2024 24:00:00", 0, 0, 0, 0, "Incorrect hour."},
                                         DateCase{"01.02.2024 10:60:00", 0, 0, 0, 0, "Incorrect minute."},
                                         DateCase{"01.02.2024 10:00:60", 0, 0, 0, 0, "Incorrect second."},
                                         DateCase{"01.02.2024 10-00-00", 0, 0, 0, 0, kFormat},
                                         DateCase{"", 0, 0, 0, 0, kFormat},
                                         // A day the month does not have would roll into the next month.
                                         DateCase{"31.02.2023 10:00:00", 0, 0, 0, 0, "Incorrect day."},
                                         DateCase{"29.02.2023 10:00:00", 0, 0, 0, 0, "Incorrect day."}));

TEST(ParseDateTime, CountsFromLocalMidnightAcrossADaylightChange) {
    // Berlin moved its clocks from 02:00 to 03:00 on 31 March 2024: the day's
    // seconds count from its midnight, which was still winter time.
    const TzScope zone("Europe/Berlin");
    std::string error;
    // The clock shows noon just 11 hours after this midnight, because one hour was skipped. The
    // expected value is midnight plus 12 full hours, an hour later than mktime would give for noon
    // itself.
    const uint64_t t = ParseDateTime("31.03.2024 12:00:00", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(int64_t(t), int64_t(1711839600) + 12 * 3600);  // 2024-03-30T23:00:00Z + 12 h
}

}  // namespace

#include "model/SecurityData.h"

namespace {

TEST(ParseBoardValue, TakesTheBoardsDecimalsAndStep) {
    CSecurityData s;
    s.m_wSymbol = 1;
    s.m_byMarket = 1;
    // Differs from the pit's 2 decimals, so the result tells which was used: "1.5" gives 1500 with
    // these and 150 with the pit's.
    s.m_defaultDecimals = 3;
    CPit pit;
    pit.m_BoardID = 5;
    pit.decimals = 2;
    pit.minStep = 5;
    pit.primary = 1;
    s.PlacePit(pit);
    EXPECT_EQ(ParseBoardValue(&s, "12.35", 5, true, false), 1235);
    EXPECT_THROW(ParseBoardValue(&s, "12.34", 5, true, false), std::runtime_error);
    EXPECT_EQ(ParseBoardValue(&s, "12.34", 5, false, false), 1234);
    // A board the security does not have: the default decimals.
    EXPECT_EQ(ParseBoardValue(&s, "1.5", 9, false, false), 1500);
    try {
        // Refused even with the step check off, since the decimals are looked up in the security.
        ParseBoardValue(nullptr, "1", 5, false, false);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to parse value. Invalid (null) symbol.");
    }
    // Market 12 without a fixed step: the step at the price.
    CSecurityData bands;
    bands.m_byMarket = 12;
    CPit free;
    free.m_BoardID = 1;
    free.decimals = 2;
    bands.PlacePit(free);
    EXPECT_EQ(ParseBoardValue(&bands, "101", 1, true, false), 10100);
    EXPECT_EQ(ParseBoardValue(&bands, "100.99", 1, true, false), 10099);
    try {
        ParseBoardValue(&bands, "101.50", 1, true, false);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid price value (10150) - illegal step for this price.");
    }
}

}  // namespace

namespace {

// A security of market 12 whose boards have no fixed step: the primary board
// takes orders, the second one negotiated deals only.
CSecurityData PriceBandSecurity() {
    CSecurityData s;
    s.m_wSymbol = 3;
    s.m_byMarket = 12;
    s.m_defaultDecimals = 2;
    CPit primary;
    primary.m_BoardID = 4;
    primary.decimals = 2;
    primary.primary = 1;
    primary.boardKinds = kBoardKindOrder;
    s.PlacePit(primary);
    CPit negotiated;
    negotiated.m_BoardID = 6;
    negotiated.decimals = 2;
    // 10100 leaves 6 when divided by 7, so a step taken from this pit would refuse 101. The tests
    // below accept it, which shows that the order board was used.
    negotiated.minStep = 7;
    negotiated.boardKinds = kBoardKindNegotiated;
    s.PlacePit(negotiated);
    return s;
}

TEST(ParseValue, TheStepAtThePriceIsThatOfTheSecuritysOrderBoard) {
    const CSecurityData s = PriceBandSecurity();
    try {
        // Step 0 leaves the step to the security, whose order board has none fixed, so the price
        // decides. The decimals still come from the caller.
        ParseValue("101.50", 2, &s, 0, true, false);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid price value (10150) - illegal step for this price.");
    }
    EXPECT_EQ(ParseValue("101", 2, &s, 0, true, false), 10100);
    EXPECT_EQ(ParseValue("100.99", 2, &s, 0, true, false), 10099);
    EXPECT_EQ(ParseValue("101.50", 2, &s, 0, false, false), 10150);  // no check asked
}

TEST(ParseBoardValue, ThePrimaryAndFirstBoardIdsFindTheirPitsStep) {
    const CSecurityData bands = PriceBandSecurity();
    // The braced list needs one common type, hence uint16_t{4} and not a plain 4. Pit 4 is both
    // the primary one and the first placed, so all three ids lead to it.
    for (const uint16_t board : {kBoardPrimary, kBoardFirst, uint16_t{4}}) {
        EXPECT_THROW(ParseBoardValue(&bands, "101.50", board, true, false), std::runtime_error) << board;
        EXPECT_EQ(ParseBoardValue(&bands, "102", board, true, false), 10200) << board;
    }
    CSecurityData fixed;
    fixed.m_byMarket = 1;
    // Were the primary id not resolved to pit 5, these 4 decimals would turn 12.34 into 123400;
    // the 1234 in the message rules that out.
    fixed.m_defaultDecimals = 4;
    CPit pit;
    pit.m_BoardID = 5;
    pit.decimals = 2;
    pit.minStep = 5;
    pit.primary = 1;
    fixed.PlacePit(pit);
    try {
        ParseBoardValue(&fixed, "12.34", kBoardPrimary, true, false);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid price value (1234) - illegal price step.");
    }
    EXPECT_EQ(ParseBoardValue(&fixed, "12.35", kBoardPrimary, true, false), 1235);
}

}  // namespace

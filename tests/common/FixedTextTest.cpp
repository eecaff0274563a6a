/*
 * Checks the conversion between scaled integers, meaning a whole number plus a count of decimals,
 * and their text in both directions. The formatting tests go from plain output to trimmed,
 * grouped, signed and suffixed forms, including output cut to a small buffer. The parsing test
 * checks the value left behind as well as the result code, for accepted and refused input. The
 * last test covers integer reading that clamps on overflow. Tables of cases carry much of the
 * work, and a failing row prints its input.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/FixedText.h"
#include "common/MsvcInt.h"

using namespace qxa;

TEST(FixedText, FixedToString) {
    // The text stands for m divided by 10 to the power d: 12345 with 2 decimals is 123.45.
    // Trailing zeros go, but one digit stays after the point, so 12300 gives 123.0. With d of 0
    // there is no point at all, and the zeros of 100 stay. INT64_MIN is listed because its
    // magnitude does not fit into int64_t.
    struct Case {
        int64_t m;
        uint32_t d;
        const char* text;
    } cases[] = {
        {12300, 2, "123.0"},
        {12345, 2, "123.45"},
        {7, 0, "7"},
        {-5, 3, "-0.005"},
        {0, 2, "0.0"},
        {100, 0, "100"},
        {5, 1, "0.5"},
        {-12300, 2, "-123.0"},
        // beyond 2^53 every digit is still exact
        {9007199254740993LL, 3, "9007199254740.993"},
        {INT64_MIN, 0, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedToString64(c.m, c.d), c.text) << c.m << "/" << c.d;
    EXPECT_EQ(FixedToString(12300, 2), "123.0");
    EXPECT_EQ(FixedToStringUntrimmed(12300, 3), "12.300");
    EXPECT_EQ(DoubleToFixedString(1.005, 0), "1");
    EXPECT_EQ(DoubleToFixedString(2.5, 2), "2.50");
    EXPECT_EQ(DoubleToFixedString(-0.125, 2), "-0.12");  // round half to even on the exact binary value
    EXPECT_DOUBLE_EQ(FixedToDouble(12345, 2), 123.45);
    EXPECT_DOUBLE_EQ(Pow10(12), 1e12);
    EXPECT_DOUBLE_EQ(Pow10(-2), 0.01);
}

TEST(FixedText, TrimTrailingZeros) {
    // Zeros are dropped only after a point, and one always stays there in these cases: 1.00
    // becomes 1.0, while 100 is left alone.
    const std::pair<const char*, const char*> cases[] = {{"1.0", "1.0"},   {"1.05", "1.05"}, {"100", "100"},
                                                         {"1.500", "1.5"}, {"1.00", "1.0"},  {"", ""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(TrimTrailingZeros(in), out) << in;
}

TEST(FixedText, StaticTexts) {
    EXPECT_STREQ(UIntToText(4294967295u), "4294967295");
    EXPECT_STREQ(Int64ToText(1234567, ' '), "1 234 567");
    // The sign does not count as a digit, so three digits after it get no separator. A separator
    // of 0 turns grouping off.
    EXPECT_STREQ(Int64ToText(-123, ' '), "-123");
    EXPECT_STREQ(Int64ToText(-1234, ' '), "-1 234");
    EXPECT_STREQ(Int64ToText(1234, 0), "1234");
    // Unlike FixedToString64, this form keeps all decimals, so -12300 with 2 gives -123.00. A zero
    // value gives an empty text unless the zero flag is set, and only the whole part is grouped.
    struct Case {
        int64_t m;
        uint8_t d, sep;
        uint32_t zero;
        const char* text;
    } cases[] = {
        {12345, 2, 0, 0, "123.45"},   {5, 3, 0, 0, "0.005"},
        {-12300, 2, 0, 0, "-123.00"}, {0, 2, 0, 0, ""},
        {0, 2, 0, 1, "0.00"},         {123456789, 2, ' ', 0, "1 234 567.89"},
        {1234, 0, ' ', 0, "1 234"},   {INT64_MIN, 0, 0, 0, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_STREQ(FixedToTextStatic(c.m, c.d, c.sep, c.zero), c.text) << c.m;
}

TEST(FixedText, FixedToTextEx) {
    // Trimming here removes the point too when no decimals are left: -1500 with 2 gives -15. A
    // zero value without the zero flag gives an empty text and loses its suffix as well; with the
    // flag it is a bare 0 plus the suffix. The plus flag puts a sign before positive values.
    struct Case {
        int32_t m;
        uint8_t d, sep;
        uint32_t plus;
        const char* suffix;
        uint8_t trim, zero;
        const char* text;
    } cases[] = {
        {-1500, 2, 0, 0, nullptr, 1, 0, "-15"},
        {150, 2, 0, 1, nullptr, 0, 0, "+1.50"},
        {0, 2, 0, 0, "%", 0, 1, "0%"},
        {0, 2, 0, 0, "%", 0, 0, ""},
        {1250, 3, 0, 0, nullptr, 1, 0, "1.25"},
        {5, 3, 0, 0, nullptr, 0, 0, "0.005"},
        {123456789, 2, ' ', 0, " RUB", 0, 0, "1 234 567.89 RUB"},
        {15000000, 0, ' ', 1, nullptr, 0, 0, "+15 000 000"},
        {-42, 0, 0, 0, "pt", 0, 0, "-42pt"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FixedToTextEx(c.m, c.d, c.sep, c.plus, c.suffix, c.trim, c.zero), c.text) << c.m;
    // Room for five characters and the terminator, while the full text would be 1234567.89.
    char small[6];
    EXPECT_STREQ(FixedToTextEx(123456789, 2, 0, 0, nullptr, 0, 0, small, sizeof small), "12345");  // cut, not overrun
    // The same arguments gave 0% above; this variant leaves the suffix off a zero.
    EXPECT_STREQ(FixedToTextExStatic(0, 2, 0, 0, "%", 0, 1), "0");
    EXPECT_STREQ(FixedToTextTrimmed(1500, 2, 0, 0, nullptr), "15");
    EXPECT_STREQ(FixedToTextTrimmed(1520, 2, 0, 1, nullptr), "+15.2");
    // With the fourth argument 0 a negative value gives an empty text. With 1 it is shown, and
    // positive values get a plus.
    EXPECT_STREQ(FixedToTextTrimmed(-1520, 2, 0, 0, nullptr), "");
    EXPECT_STREQ(FixedToTextTrimmed(-1520, 2, 0, 1, nullptr), "-15.2");
}

TEST(FixedText, GroupDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "1 234 567"}, {"-123456.78", "-123 456.78"}, {"123", "123"},        {"-123", "-123"},
        {"1234.5", "1 234.5"},    {"+123456", "+123 456"},       {"123456", "123 456"}, {"", ""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(GroupDigits(in, ' ', nullptr), out) << in;
    // The suffix is added to a text that has content; an empty one stays empty.
    EXPECT_EQ(GroupDigits("12", ',', "$"), "12$");
    EXPECT_EQ(GroupDigits("", ',', "$"), "");
    // Seven digits and the terminator fill the array. Grouped in place, the text would need nine
    // characters, so only the first seven remain.
    char buf[8] = "1234567";
    EXPECT_STREQ(GroupDigits(buf, sizeof buf, ' ', nullptr), "1 234 5");  // cut to the buffer
    EXPECT_STREQ(GroupDigitsStatic("+1234", ' ', nullptr), "+1 234");
}

TEST(FixedText, ParseFixedText) {
    // The comma flag accepts a comma as the decimal point, skip names a character to ignore
    // between digits, and sign permits a leading plus or minus. Surplus decimals pass only if they
    // are zeros: with 2 decimals 12.500 is 1250, but 12.505 is refused. Empty and blank texts
    // succeed with 0.
    struct Case {
        const char* text;
        uint32_t d;
        uint32_t comma;
        int8_t skip;
        int32_t sign;
        int32_t ok;
        int64_t m;
    } cases[] = {
        {"12.5", 2, 0, 0, 0, 1, 1250},
        {"12,50", 2, 1, 0, 0, 1, 1250},
        {"12,50", 2, 0, 0, 0, 0, 0},
        {"12.500", 2, 0, 0, 0, 1, 1250},
        {"12.505", 2, 0, 0, 0, 0, 0},
        {"1 234.5", 2, 0, ' ', 0, 1, 123450},
        {"1 234.5", 2, 0, 0, 0, 0, 0},
        {"-0.01", 2, 0, 0, 1, 1, -1},
        {"-0.01", 2, 0, 0, 0, 0, 0},
        {"+7", 0, 0, 0, 1, 1, 7},
        {"1.2.3", 2, 0, 0, 0, 0, 0},
        {"abc", 2, 0, 0, 0, 0, 0},
        {"0.05", 1, 0, 0, 0, 0, 0},
        {"0.05", 2, 0, 0, 0, 1, 5},
        {"   42", 0, 0, 0, 0, 1, 42},
        {"\t 42  ", 1, 0, 0, 0, 1, 420},
        {"", 2, 0, 0, 0, 1, 0},
        {"   ", 2, 0, 0, 0, 1, 0},
        {"0. 5", 2, 0, 0, 0, 0, 0},
        {"100", 2, 0, 0, 0, 1, 10000},
        {"100.", 2, 0, 0, 0, 1, 10000},
        {"9223372036854775807", 0, 0, 0, 0, 1, INT64_MAX},
        {"9223372036854775808", 0, 0, 0, 0, 0, 0},   // does not fit
        {"922337203685477580.7", 2, 0, 0, 0, 0, 0},  // fits before scaling, not after
        {"99999999999999999999999", 2, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, which proves that a refused text sets the result to 0
        // and does not leave it untouched.
        int64_t m = 77;
        EXPECT_EQ(ParseFixedText(c.text, c.d, m, c.comma, c.skip, c.sign), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(m, c.m) << '"' << c.text << '"';
    }
    int32_t m32 = 5;
    // 21474836.47 scaled by 100 is exactly INT32_MAX; one hundredth more no longer fits and is
    // refused.
    EXPECT_EQ(ParseFixedText32("21474836.47", 2, m32, 0), 1);
    EXPECT_EQ(m32, INT32_MAX);
    EXPECT_EQ(ParseFixedText32("21474836.48", 2, m32, 0), 0);
    EXPECT_EQ(m32, 0);
    EXPECT_EQ(ParseFixedText32("-1", 0, m32, 0), 0);
    EXPECT_EQ(ParseFixedText32("3,5", 1, m32, 1), 1);
    EXPECT_EQ(m32, 35);
}

TEST(MsvcInt, AtoiClampsAndSaysSo) {
    // Starts as true to prove that a call without overflow clears it.
    bool out = true;
    EXPECT_EQ(msvc::Atoi("  -42x", &out), -42);
    EXPECT_FALSE(out);
    EXPECT_EQ(msvc::Atoi("70000", &out), 70000);
    EXPECT_EQ(msvc::Atoi("2147483648", &out), INT32_MAX);
    EXPECT_TRUE(out);
    EXPECT_EQ(msvc::Atoi("-99999999999999999999", &out), INT32_MIN);
    EXPECT_TRUE(out);
    // The flag reports overflow only, so a text without digits gives 0 and leaves it false.
    EXPECT_EQ(msvc::Atoi("abc", &out), 0);
    EXPECT_FALSE(out);
    EXPECT_EQ(msvc::Atoi(nullptr), 0);
    EXPECT_EQ(msvc::Atoi64("-9223372036854775808", &out), INT64_MIN);
    EXPECT_FALSE(out);
    EXPECT_EQ(msvc::Atoi64("9223372036854775808", &out), INT64_MAX);
    EXPECT_TRUE(out);
    size_t n = 0;
    // Leading zeros count as digits read, so n is 4 for a value of 42. No digits, or too many to
    // fit, give no value at all.
    EXPECT_EQ(msvc::LeadingDigits("0042/", &n), 42);
    EXPECT_EQ(n, 4u);
    EXPECT_FALSE(msvc::LeadingDigits("/1").has_value());
    EXPECT_FALSE(msvc::LeadingDigits("99999999999999999999").has_value());
    // The longest int64_t text has 20 characters with its sign, plus the terminator. The returned
    // length leaves the terminator out.
    char buf[21];
    EXPECT_EQ(msvc::FormatInt64(INT64_MIN, buf), 20u);
    EXPECT_STREQ(buf, "-9223372036854775808");
}

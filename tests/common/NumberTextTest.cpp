/*
 * Checks GeneralText and AppendGeneralText against the C library's %g form. The first test holds a
 * fixed table against the library, snprintf and an ostringstream, so the table itself is checked
 * as well. The second needs no expected strings: it sends generated doubles through both
 * GeneralText and Printf and counts the texts that differ.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>

#include "common/NumberText.h"

using namespace qxa;

namespace {

// The reference text. The count snprintf returns is used as the length, so the text must stay
// under 64 characters; at 17 digits the longest, such as -1.7976931348623157e+308, has 24.
std::string Printf(double value, int significant) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.*g", significant, value);
    return std::string(buf, static_cast<size_t>(n));
}

double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

TEST(NumberText, GeneralTextAsPrintfAndStreamWriteIt) {
    using limits = std::numeric_limits<double>;
    struct Case {
        double value;
        const char* six;      // "%g", a stream's default
        const char* sixteen;  // "%.16g"
    } cases[] = {
        {0.0, "0", "0"},
        {-0.0, "-0", "-0"},
        {1.0, "1", "1"},
        {0.1, "0.1", "0.1"},
        {1.0 / 3, "0.333333", "0.3333333333333333"},
        {-2.5, "-2.5", "-2.5"},
        {123456.0, "123456", "123456"},
        {1234567.0, "1.23457e+06", "1234567"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "1e-05", "1e-05"},
        {9999995.0, "1e+07", "9999995"},
        {1e16, "1e+16", "1e+16"},
        {9999999999999998.0, "1e+16", "9999999999999998"},
        {123.45, "123.45", "123.45"},
        {0.3, "0.3", "0.3"},
        {limits::max(), "1.79769e+308", "1.797693134862316e+308"},
        {limits::min(), "2.22507e-308", "2.225073858507201e-308"},
        {limits::denorm_min(), "4.94066e-324", "4.940656458412465e-324"},
        {-limits::denorm_min(), "-4.94066e-324", "-4.940656458412465e-324"},
        {limits::infinity(), "inf", "inf"},
        {-limits::infinity(), "-inf", "-inf"},
        {limits::quiet_NaN(), "nan", "nan"},
        {-limits::quiet_NaN(), "-nan", "-nan"},
        {FromBits(0x7FF0000000000001ull), "nan", "nan"},  // a signalling payload
        {FromBits(0xFFF8000000000001ull), "-nan", "-nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GeneralText(c.value), c.six) << c.sixteen;
        EXPECT_EQ(GeneralText(c.value, 16), c.sixteen);
        EXPECT_EQ(Printf(c.value, 6), c.six);
        EXPECT_EQ(Printf(c.value, 16), c.sixteen);
        std::ostringstream stream;
        // The classic locale keeps the decimal point a point whatever the global locale is;
        // otherwise the stream could differ from the table.
        stream.imbue(std::locale::classic());
        stream << c.value;
        EXPECT_EQ(stream.str(), c.six);
    }
    std::string out = "x=";
    AppendGeneralText(out, 0.5, 16);
    EXPECT_EQ(out, "x=0.5");
}

// Every class of double (random bit patterns: normals of every exponent,
// denormals, NaN payloads, infinities), prices of a few decimals and the
// neighbours of k * 10^e, where the rounding carries and the form switches
// between fixed and exponent, at the precisions the library writes; and at
// every other precision on fewer values.
TEST(NumberText, GeneralTextEqualsPrintfOnRandomDoubles) {
    std::mt19937_64 random(20240305);
    std::uniform_int_distribution<int64_t> cents(-100000000, 100000000);
    int differences = 0;
    const auto check = [&](double value, int significant) {
        // The count rises only on a difference, and only the first ten are printed. The rest still
        // count, so the final check fails without flooding the output.
        if (GeneralText(value, significant) != Printf(value, significant) && ++differences <= 10)
            ADD_FAILURE() << Printf(value, 17) << " at " << significant << ": " << GeneralText(value, significant)
                          << " != " << Printf(value, significant);
    };
    for (int i = 0; i < 100000; ++i) {
        const double bits = FromBits(random());
        const double price = static_cast<double>(cents(random)) / 100;
        for (int significant : {6, 16}) {
            check(bits, significant);
            check(price, significant);
        }
    }
    // The ends of the range matter. At e = -324 the power rounds to 0, so the upper neighbour is
    // the smallest denormal; at e = 308 every k from 2 up gives infinity, whose lower neighbour is
    // the largest finite double.
    for (int e = -324; e <= 308; ++e) {
        for (int k = 1; k <= 9; ++k) {
            const double v = k * std::pow(10.0, e);
            for (double near : {v, std::nextafter(v, 0.0), std::nextafter(v, HUGE_VAL)}) {
                check(near, 6);
                check(near, 16);
            }
        }
    }
    for (int i = 0; i < 2000; ++i) {
        const double value = FromBits(random());
        for (int significant = 1; significant <= kMaxSignificant; ++significant) check(value, significant);
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace

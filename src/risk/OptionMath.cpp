/*
 * Prices options from a normal distribution that is read from a table, and checks the form of
 * option symbols. The table is built once, on first use, and then only read. The distribution
 * function interpolates in it, and the pricing calls that function twice per option.
 */
#include "risk/OptionMath.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace qxa {

namespace {

double Round8(double v) {
    // Through decimal text so the entries are exactly the 8-digit values.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 7);
    double out = v;
    std::from_chars(buf, r.ptr, out);
    return out;
}

const std::array<double, 1201>& Table() {
    static const std::array<double, 1201> table = [] {
        std::array<double, 1201> t{};
        for (int i = 0; i <= 1200; ++i) t[size_t(i)] = Round8(0.5 * std::erfc(0.005 * i / std::sqrt(2.0)));
        return t;
    }();
    return table;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double NormalTailEntry(int i) { return i >= 0 && i <= 1200 ? Table()[size_t(i)] : 0.0; }

double NormalCdf(double x) {
    if (std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x <= -6) return 0;
    if (x >= 6) return 1;
    const auto& t = Table();
    const double a = std::fabs(x);
    int i = int(a / 0.005);
    // For an input just below 6 the division may round up to 1200; stepping back keeps entry i + 1
    // inside the table.
    if (i >= 1200) i = 1199;
    // For x = 0.0125, i is 2 and q lies halfway between entries 2 and 3.
    const double q = t[size_t(i)] + (a - 0.005 * i) / 0.005 * (t[size_t(i) + 1] - t[size_t(i)]);
    return x >= 0 ? 1 - q : q;
}

int32_t BlackOptionValue(uint8_t call, int32_t S, int32_t K, int32_t v, double T) {
    // A zero K or v would divide by zero below; the negated comparison also turns a NaN T into 0.
    if (K == 0 || v == 0 || !(T >= 0.0008219178)) return 0;
    const double s = v / 10000.0;
    const double w = s * std::sqrt(T);
    const double d1 = (std::log(double(S) / K) + s * s * T / 2) / w;
    const double d2 = d1 - w;
    const double value = call ? S * NormalCdf(d1) - K * NormalCdf(d2) : K * NormalCdf(-d2) - S * NormalCdf(-d1);
    const double r = std::round(value);
    // A NaN value, as from a negative S / K, fails both comparisons and gives 0, as a value
    // outside int32_t does.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
    return int32_t(r);
}

bool IsOccOptionSymbol(const char* text) {
    if (!text || std::strlen(text) != 21) return false;
    if (text[12] != 'C' && text[12] != 'P') return false;
    // Positions 6 to 11 and 13 to 20 must be digits; the six root characters are accepted as they
    // stand.
    for (int i = 6; i <= 20; ++i)
        if (i != 12 && !IsDigit(text[i])) return false;
    return true;
}

bool IsOccPut(const char* text) { return IsOccOptionSymbol(text) && text[12] == 'P'; }
bool IsOccCall(const char* text) { return IsOccOptionSymbol(text) && text[12] == 'C'; }

}  // namespace qxa

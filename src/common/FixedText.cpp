/*
 * Converts between text and fixed-point numbers, which are integer mantissas with d implied
 * decimals: 12345 with d = 2 is "123.45". Formatting splits off the sign, turns the magnitude into
 * digits and places the point in the digit string, so no rounding occurs; only the double
 * functions use floating point. The functions that return const char* build a std::string first
 * and copy it into a caller's buffer or a per-thread one. Parsing goes the other way and refuses
 * what it cannot represent exactly.
 */
#include "common/FixedText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace qxa {

namespace {

// ToBuffer cuts longer texts, so the per-thread results have at most 255 characters.
constexpr size_t kStaticSize = 256;
// Functions with a 32-bit d clamp to this; those taking a uint8_t cannot exceed it anyway.
constexpr uint32_t kMaxDecimals = 255;  // keeps every text bounded

const double kPow10[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Cuts the text to fit and always terminates it. Without a usable buffer the result is an empty
// literal, not null.
const char* ToBuffer(const std::string& s, char* out, size_t size) {
    if (!out || size == 0) return "";
    const size_t n = s.size() < size - 1 ? s.size() : size - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return out;
}

// Each tag has its own buffer in each thread. A result lasts until the same thread calls a
// function with the same tag, so two UIntToText results cannot be used in one expression, but one
// of them and one of Int64ToText can.
template <int Tag>
const char* ToStatic(const std::string& s) {
    thread_local char buffer[kStaticSize];
    return ToBuffer(s, buffer, sizeof buffer);
}

// Negating as unsigned avoids signed overflow: the smallest int64_t gives 9223372036854775808.
uint64_t Magnitude(int64_t v) { return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v); }

std::string Digits(uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// digits with d decimals: "0.0ddd" when there are fewer digits than decimals.
std::string PlaceDecimals(const std::string& digits, uint32_t d) {
    if (d == 0) return digits;
    const size_t k = digits.size();
    // Equal counts belong here too, so that a zero stands before the point: "123" with d = 3 is
    // "0.123", and "5" is "0.005".
    if (k <= d) return "0." + std::string(d - k, '0') + digits;
    return digits.substr(0, k - d) + "." + digits.substr(k - d);
}

}  // namespace

double Pow10(int32_t n) { return n >= 0 && n <= 9 ? kPow10[n] : std::pow(10.0, n); }

// The limit of 400 keeps the cast to int32_t positive. 10 to the 400th is already infinity as a
// double, so the result is 0 there.
double FixedToDouble(int32_t mantissa, uint32_t d) { return mantissa / Pow10(int32_t(std::min<uint32_t>(d, 400))); }

double FixedToDouble64(int64_t mantissa, uint32_t d) {
    return double(mantissa) / Pow10(int32_t(std::min<uint32_t>(d, 400)));
}

std::string DoubleToFixedString(double value, int32_t precision) {
    if (precision < 0) precision = 0;
    if (precision > int32_t(kMaxDecimals)) precision = int32_t(kMaxDecimals);
    // Large enough for the longest case: a sign, 309 whole digits, the point and 255 decimals make
    // 566.
    char buf[700];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}

// Keeps at least one decimal: "1.500" becomes "1.5" and "2.00" becomes "2.0". A text without a
// point is returned as it is, so whole numbers keep their zeros.
std::string TrimTrailingZeros(std::string_view text) {
    const size_t point = text.find('.');
    if (point == std::string_view::npos || text.size() - point < 3 || text.back() != '0') return std::string(text);
    size_t end = text.size();
    while (end > point + 2 && text[end - 1] == '0') --end;
    return std::string(text.substr(0, end));
}

std::string FixedToStringUntrimmed(int64_t mantissa, uint32_t d) {
    d = std::min(d, kMaxDecimals);
    std::string s = mantissa < 0 ? "-" : "";
    return s + PlaceDecimals(Digits(Magnitude(mantissa)), d);
}

std::string FixedToString64(int64_t mantissa, uint32_t d) {
    std::string s = FixedToStringUntrimmed(mantissa, d);
    return d == 0 ? s : TrimTrailingZeros(s);
}

std::string FixedToString(int32_t mantissa, uint32_t d) { return FixedToString64(mantissa, d); }

const char* UIntToText(uint32_t value) { return ToStatic<0>(Digits(value)); }

const char* Int64ToText(int64_t value, uint8_t groupSeparator) {
    std::string s = (value < 0 ? "-" : "") + Digits(Magnitude(value));
    // The sign counts in the size, so "-123" gets here too; GroupDigits leaves it unchanged.
    if (groupSeparator && s.size() >= 4) s = GroupDigits(s, groupSeparator, nullptr);
    return ToStatic<1>(s);
}

const char* FixedToTextStatic(int64_t mantissa, uint8_t d, uint8_t groupSeparator, uint32_t showZero) {
    // Zero is an empty text unless showZero is set; then it keeps its decimals, as in "0.00" for d
    // = 2.
    if (mantissa == 0 && !showZero) return ToStatic<2>(std::string());
    std::string s = mantissa < 0 ? "-" : "";
    s += PlaceDecimals(Digits(Magnitude(mantissa)), d);
    if (groupSeparator) s = GroupDigits(s, groupSeparator, nullptr);
    return ToStatic<2>(s);
}

namespace {

std::string FixedTextEx(int32_t mantissa, uint32_t d, uint8_t sep, uint32_t showPlus, const char* suffix,
                        uint8_t trimZeros, bool zeroWithSuffix, uint8_t showZero) {
    // Zero is a bare "0" without decimals or plus sign. `zeroWithSuffix` is where the two callers
    // differ: FixedToTextEx adds the suffix to it, FixedToTextExStatic does not.
    if (mantissa == 0) {
        if (!showZero) return {};
        std::string s = "0";
        if (zeroWithSuffix && suffix) s += suffix;
        return s;
    }
    std::string s = mantissa < 0 ? "-" : (showPlus ? "+" : "");
    std::string digits = Digits(Magnitude(mantissa));
    // Zeros are removed from the digits before the point is placed, and d shrinks with them: 1500
    // with d = 3 becomes "15" with d = 1, thus "1.5", and 2000 becomes "2" with no point at all.
    if (trimZeros)
        while (d > 0 && digits.size() > 1 && digits.back() == '0') {
            digits.pop_back();
            --d;
        }
    s += PlaceDecimals(digits, d);
    // GroupDigits appends the suffix itself, so it must not be added again below.
    if (sep) return GroupDigits(s, sep, suffix);
    if (suffix) s += suffix;
    return s;
}

}  // namespace

const char* FixedToTextEx(int32_t mantissa, uint8_t d, uint8_t groupSeparator, uint32_t showPlus, const char* suffix,
                          uint8_t trimZeros, uint8_t showZero, char* out, size_t outSize) {
    const std::string s = FixedTextEx(mantissa, d, groupSeparator, showPlus, suffix, trimZeros, true, showZero);
    if (out) return ToBuffer(s, out, outSize);
    return ToStatic<3>(s);
}

const char* FixedToTextExStatic(int32_t mantissa, uint8_t d, uint8_t groupSeparator, uint32_t showPlus,
                                const char* suffix, uint8_t trimZeros, uint8_t showZero) {
    return ToStatic<4>(FixedTextEx(mantissa, d, groupSeparator, showPlus, suffix, trimZeros, false, showZero));
}

const char* FixedToTextTrimmed(int32_t mantissa, uint8_t d, uint8_t groupSeparator, uint32_t showPlus,
                               const char* suffix) {
    // Negative values give an empty text too unless showPlus is set: -150 with d = 2 gives "-1.5"
    // with it and "" without.
    if (mantissa == 0 || (mantissa < 0 && !showPlus)) return ToStatic<5>(std::string());
    std::string s = showPlus ? (mantissa < 0 ? "-" : "+") : "";
    std::string body = PlaceDecimals(Digits(Magnitude(mantissa)), d);
    // Zeros are trimmed only behind a point; otherwise 100 with d = 0 would shrink to "1".
    if (body.find('.') != std::string::npos) {
        while (body.back() == '0') body.pop_back();
        if (body.back() == '.') body.pop_back();
    }
    s += body;
    if (groupSeparator) return ToStatic<5>(GroupDigits(s, groupSeparator, suffix));
    if (suffix) s += suffix;
    return ToStatic<5>(s);
}

// Inserts separators into the whole part only. In "-1234567.89" the last three whole digits start
// at n = 5; separators go before positions 2 and 5, which gives "-1,234,567.89" for a comma.
std::string GroupDigits(std::string_view text, uint8_t separator, const char* suffix) {
    const size_t point = text.find('.');
    const size_t p = point == std::string_view::npos ? text.size() : point;
    std::string out;
    if (p > 3) {
        const size_t n = p - 3;
        const bool signed_ = !text.empty() && (text[0] == '-' || text[0] == '+');
        for (size_t i = 0; i <= n; ++i) {
            // The last condition keeps a separator from following the sign directly: "-123456"
            // becomes "-123,456", not "-,123,456".
            if ((n - i) % 3 == 0 && i != 0 && !(i == 1 && signed_)) out += char(separator);
            if (i != n) out += text[i];
        }
        out.append(text.substr(n));
    } else {
        out.assign(text);
    }
    if (suffix && !out.empty()) out += suffix;
    return out;
}

// Works in place. The result is built separately and copied back, cut to capacity - 1 characters
// if the separators and suffix make it too long.
char* GroupDigits(char* text, size_t capacity, uint8_t separator, const char* suffix) {
    if (!text || capacity == 0) return text;
    const std::string s = GroupDigits(std::string_view(text, strnlen(text, capacity)), separator, suffix);
    ToBuffer(s, text, capacity);
    return text;
}

const char* GroupDigitsStatic(const char* text, uint8_t separator, const char* suffix) {
    return ToStatic<6>(GroupDigits(text ? text : "", separator, suffix));
}

namespace {

// Returns false when the text is malformed or the value does not fit.
bool ParseFixed(std::string_view t, uint32_t d, int64_t& result, bool allowComma, char skip, bool allowSign) {
    result = 0;
    bool negative = false;
    size_t i = 0;
    if (allowSign && !t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        i = 1;
    }
    size_t end = t.size();
    while (end > i && t[end - 1] == ' ') --end;
    // An empty text, blanks alone or a lone sign count as 0 and succeed.
    if (end == i) return true;

    constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t m = 0;
    // Counts the decimals read; -1 means that no point has been seen, which also reveals a second
    // one.
    int64_t f = -1;
    bool nonZero = false;
    for (; i < end; ++i) {
        const char c = t[i];
        // Tested before the decimal point, so a comma given as the skip character is ignored even
        // when allowComma is set. "1,234.5" with d = 2 then gives 123450.
        if (skip != 0 && c == skip) continue;
        // Blanks are accepted only before the first nonzero digit and before the point; later ones
        // make the text malformed.
        if (!nonZero && (c == ' ' || c == '\t')) {
            if (f >= 0) return false;
            continue;
        }
        if (c == '.' || (allowComma && c == ',')) {
            if (f >= 0) return false;
            while (end > i + 1 && t[end - 1] == '0') --end;
            // Zeros at the end were dropped just above, so they do not count as decimals: "1.500"
            // is accepted with d = 1.
            f = 0;
            continue;
        }
        if (c >= '0' && c <= '9') {
            const unsigned digit = unsigned(c - '0');
            if (m > (kMax - digit) / 10) return false;  // the mantissa would not fit
            m = m * 10 + digit;
            if (digit) nonZero = true;
            if (f >= 0) ++f;
            continue;
        }
        return false;
    }
    const int64_t fraction = f < 0 ? 0 : f;
    // Excess decimals are refused rather than rounded: "1.25" fails with d = 1.
    if (fraction > int64_t(d)) return false;
    for (int64_t k = fraction; k < int64_t(d); ++k) {
        // Zero needs no scaling, so a very large d does not prolong the loop; any other value soon
        // reaches the overflow check.
        if (m == 0) break;
        if (m > kMax / 10) return false;
        m *= 10;
    }
    result = negative ? -int64_t(m) : int64_t(m);
    return true;
}

}  // namespace

// Returns 1 on success and 0 on failure, with the mantissa set to 0. A null text is read as an
// empty one and therefore succeeds with 0.
int32_t ParseFixedText(const char* text, uint32_t d, int64_t& mantissa, uint32_t allowComma, int8_t skipChar,
                       int32_t allowSign) {
    int64_t v = 0;
    if (!ParseFixed(text ? text : "", d, v, allowComma != 0, char(skipChar), allowSign != 0)) {
        mantissa = 0;
        return 0;
    }
    mantissa = v;
    return 1;
}

int32_t ParseFixedText32(const char* text, int32_t d, int32_t& mantissa, int32_t allowComma) {
    int64_t v = 0;
    // Signs are not allowed here, so "-5" and "+5" both fail, as does a scaled value above
    // 2147483647.
    if (d < 0 || !ParseFixed(text ? text : "", uint32_t(d), v, allowComma != 0, 0, false) ||
        v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) {
        mantissa = 0;
        return 0;
    }
    mantissa = int32_t(v);
    return 1;
}

}  // namespace qxa

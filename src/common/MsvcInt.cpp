/*
 * Converts decimal text to integers and back. Atoi and Atoi64 share ParseSaturated, which clamps
 * at the 64-bit limits; Atoi then clamps again to 32 bits, and either clamp sets the same flag.
 * LeadingDigits refuses an overflow instead of clamping it.
 */
#include "common/MsvcInt.h"

#include <charconv>
#include <limits>

namespace qxa {

namespace msvc {

namespace {

// Parses like atoi into a 64-bit value, saturating at +-2^63.
int64_t ParseSaturated(const char* p, bool& overflow) {
    overflow = false;
    if (!p) return 0;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = (*p++ == '-');
    uint64_t value = 0;
    const uint64_t limit = negative ? uint64_t(1) << 63 : uint64_t(std::numeric_limits<int64_t>::max());
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned d = unsigned(*p - '0');
        // Tested before the multiplication, so value never wraps. With the positive limit and
        // value 922337203685477580, a digit 7 still fits, while 8 lowers the right side to
        // 922337203685477579 and saturates.
        if (value > (limit - d) / 10) {
            overflow = true;
            value = limit;
            break;
        }
        value = value * 10 + d;
    }
    // The magnitude 2^63 has no positive int64_t, so it cannot be cast and then negated.
    if (negative) return value == (uint64_t(1) << 63) ? std::numeric_limits<int64_t>::min() : -int64_t(value);
    return int64_t(value);
}

}  // namespace

int32_t Atoi(const char* text, bool* outOfRange) {
    bool overflow = false;
    int64_t v = ParseSaturated(text, overflow);
    if (v > std::numeric_limits<int32_t>::max()) {
        v = std::numeric_limits<int32_t>::max();
        overflow = true;
    } else if (v < std::numeric_limits<int32_t>::min()) {
        v = std::numeric_limits<int32_t>::min();
        overflow = true;
    }
    if (outOfRange) *outOfRange = overflow;
    return int32_t(v);
}

int64_t Atoi64(const char* text, bool* outOfRange) {
    bool overflow = false;
    const int64_t v = ParseSaturated(text, overflow);
    if (outOfRange) *outOfRange = overflow;
    return v;
}

std::optional<int64_t> LeadingDigits(std::string_view text, size_t* digits) {
    size_t n = 0;
    uint64_t value = 0;
    for (; n < text.size() && text[n] >= '0' && text[n] <= '9'; ++n) {
        const unsigned d = unsigned(text[n] - '0');
        if (value > (uint64_t(std::numeric_limits<int64_t>::max()) - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    // With no digit the caller still gets 0 here; on overflow *digits is left untouched.
    if (digits) *digits = n;
    if (n == 0) return std::nullopt;
    return int64_t(value);
}

size_t FormatInt64(int64_t value, char* out) {
    // The longest text, "-9223372036854775808", fills exactly 20 characters, so to_chars cannot
    // run out of room.
    auto r = std::to_chars(out, out + 20, value);
    *r.ptr = '\0';
    return size_t(r.ptr - out);
}

}  // namespace msvc

}  // namespace qxa

#pragma once
// The one place for the integer rules the protocol and the client's texts are
// read by: 32-bit long, atoi that clamps instead of wrapping, 64-bit decimal
// text. Every caller that needs it goes through here, so that a value out of
// range is seen rather than silently wrapped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qxa {

namespace msvc {

using long32 = int32_t;  // "long" in the protocol's records: always 32 bits

// atoi that clamps: leading blanks and tabs, an optional sign,
// digits up to the first other character; 0 when there are none. A value
// outside the 32-bit range becomes INT32_MIN or INT32_MAX, and *outOfRange is
// set when given.
int32_t Atoi(const char* text, bool* outOfRange = nullptr);
int64_t Atoi64(const char* text, bool* outOfRange = nullptr);

// The leading decimal digits of `text` (no sign, no blanks) as a number; the
// count of digits read in *digits. nullopt when there is no digit or the value
// does not fit in 64 bits.
std::optional<int64_t> LeadingDigits(std::string_view text, size_t* digits = nullptr);

// Decimal text of a 64-bit value, what "%I64d" wrote.
// Returns the length; `out` needs 21 bytes.
size_t FormatInt64(int64_t value, char* out);

}  // namespace msvc

}  // namespace qxa

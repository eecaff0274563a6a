#pragma once
// Fixed-point numbers (an integer mantissa and a count of decimals d, the value
// being mantissa / 10^d) to and from text. Everything is locale-free.
//
// The functions that answer `const char*` write into a buffer of their own that
// the next call of the same function on the same thread overwrites: use or copy
// the text first. Texts are at most 255 characters; longer ones are cut.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

double Pow10(int32_t n);
double FixedToDouble(int32_t mantissa, uint32_t d);
double FixedToDouble64(int64_t mantissa, uint32_t d);

// Fixed notation with exactly `precision` digits after the point (none and no
// point for 0), rounded as fixed formatting rounds.
std::string DoubleToFixedString(double value, int32_t precision);
// "1.500" -> "1.5"; keeps one digit after the point; other texts unchanged.
std::string TrimTrailingZeros(std::string_view text);
// (12300, 2) -> "123.0", (7, 0) -> "7". The digits are exact for every mantissa.
std::string FixedToString(int32_t mantissa, uint32_t d);
std::string FixedToString64(int64_t mantissa, uint32_t d);
std::string FixedToStringUntrimmed(int64_t mantissa, uint32_t d);

const char* UIntToText(uint32_t value);
// With a non-zero separator, texts of four or more characters are grouped.
const char* Int64ToText(int64_t value, uint8_t groupSeparator);
// (12345, 2) -> "123.45"; (0, d) -> "" unless showZero; trailing zeros stay.
const char* FixedToTextStatic(int64_t mantissa, uint8_t d, uint8_t groupSeparator, uint32_t showZero);

// The configurable text, into `out` (of `outSize` bytes) or, without one, into
// the function's own buffer.
const char* FixedToTextEx(int32_t mantissa, uint8_t d, uint8_t groupSeparator, uint32_t showPlus, const char* suffix,
                          uint8_t trimZeros, uint8_t showZero, char* out = nullptr, size_t outSize = 0);
const char* FixedToTextExStatic(int32_t mantissa, uint8_t d, uint8_t groupSeparator, uint32_t showPlus,
                                const char* suffix, uint8_t trimZeros, uint8_t showZero);
// Sign only with showPlus; "" for 0 and, without showPlus, for negatives;
// trailing fraction zeros and a bare point removed.
const char* FixedToTextTrimmed(int32_t mantissa, uint8_t d, uint8_t groupSeparator, uint32_t showPlus,
                               const char* suffix);

// Inserts the separator between groups of three integer digits and appends the
// suffix when the text is not empty: "-123456.78" -> "-123 456.78". A leading
// sign, "-" or "+", is never followed by a separator.
std::string GroupDigits(std::string_view text, uint8_t separator, const char* suffix);
// The same in place; `capacity` is the size of the text's buffer (cut to fit).
char* GroupDigits(char* text, size_t capacity, uint8_t separator, const char* suffix);
const char* GroupDigitsStatic(const char* text, uint8_t separator, const char* suffix);

// The client's decimal text to a mantissa with d decimals: 1 and the mantissa,
// or 0 and mantissa 0 for a text that is malformed, has more than d decimals,
// or whose mantissa does not fit in 64 bits.
int32_t ParseFixedText(const char* text, uint32_t d, int64_t& mantissa, uint32_t allowComma, int8_t skipChar,
                       int32_t allowSign);
// The 32-bit form: no sign, no character to skip, the result within int32.
int32_t ParseFixedText32(const char* text, int32_t d, int32_t& mantissa, int32_t allowComma);

}  // namespace qxa

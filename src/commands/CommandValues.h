#pragma once
// Prices, quantities and dates of the commands: element texts into the numbers
// the server takes. A price or amount is a signed 32-bit fixed-point mantissa
// with the decimals of the security's board, checked against the 32-bit range
// and, when asked, against the board's price step; a date and time is a count
// of seconds since 1970.
#include <cstdint>
#include <functional>
#include <string>

namespace qxa {

class CSecurityData;

// What the step check needs of a security: its market and, for market 12 on a
// board without a fixed step, the step at a price.
struct ValueStepRule {
    uint8_t market = 0;
    std::function<int32_t(int32_t price)> stepAtPrice;
};

inline constexpr uint8_t kMarketPriceBands = 12;  // steps follow the price

// The mantissa of the text with `decimals` decimals. Throws std::invalid_argument
// for an empty or malformed text and std::runtime_error for decimals 255, a
// value outside the signed 32-bit range, a missing rule with `check`, or a
// mantissa off the step (`step` below 1 means none; 0 on market 12 means the
// step at the price).
int32_t ParseValueByRule(const char* text, uint8_t decimals, const ValueStepRule* rule, int32_t step, bool check,
                         bool allowSign);
// The same with the security's market and its step at the price on its first
// board that takes orders (null: no rule).
int32_t ParseValue(const char* text, uint8_t decimals, const CSecurityData* security, int32_t step, bool check,
                   bool allowSign);
// With the decimals and fixed step of the security's board (its default
// decimals when it has no such board; 65280 is its primary board, 65534 its
// first); a null security is refused.
int32_t ParseBoardValue(const CSecurityData* security, const char* text, uint16_t board, bool check, bool allowSign);

// False for null; true when every character is an ASCII digit (so for "").
bool IsAllDigits(const char* text);
// Digits and points, with allowSign one leading "+" or "-" before at least one
// more character.
bool IsNumber(const char* text, bool allowSign);

// "DD.MM.YYYY hh:mm:ss" in the machine's zone to seconds since 1970; 0 with
// the reason in `error` for a text that is malformed or names no real moment.
uint64_t ParseDateTime(const char* text, std::string& error);

}  // namespace qxa

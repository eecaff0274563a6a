#pragma once
// The value forms of the signed transaction text: numbers, fixed-point
// prices, dates and the names of what a transaction acts on.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tradeclient/transactions/TransactionFacts.h"

namespace qxa::text_forms {

// The mantissa with d decimals, zero written ("0.00").
std::string Fixed(int64_t mantissa, uint8_t d);
// The same, zero as an empty text.
std::string FixedOrEmpty(int64_t mantissa, uint8_t d);
std::string Unsigned(uint32_t value);
// A 64-bit number; 0 is an empty text.
std::string Number64(int64_t value);
// "dd.mm.yyyy hh:mm:ss" of a time taken as UTC; the number when it has no date.
std::string DateTime(uint32_t time);
// "dd.mm.yyyy" of the day that holds the time.
std::string DayDate(uint32_t time);
// "dd.mm.yyyy" and "hh:mm:ss" of seconds counted like UTC.
std::string Date(int64_t time);
std::string Clock(int64_t time);

// A price in the decimals of the transaction's security (0 when unknown).
std::string Price(int64_t mantissa, const TransactionFacts& facts);
// The decimals of rates and discounts: the security's, 4 when unknown.
uint8_t RateDecimals(const TransactionFacts& facts);
// "???" when the security is unknown or its market has no name.
std::string_view Market(const TransactionFacts& facts);
// "???" when the security is unknown; twelve "?" for an empty code.
std::string_view Security(const TransactionFacts& facts);

template <std::size_t N>
std::string_view Field(const std::array<char, N>& text) {
    return {text.data(), strnlen(text.data(), N)};
}

}  // namespace qxa::text_forms

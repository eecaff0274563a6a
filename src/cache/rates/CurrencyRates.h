#pragma once
// The three names of a currency: the money id of client and position records
// (1..8, 0 none), the process-wide dictionary's index (0-based) and the code
// shown to the client ("RUR" shown as "RUB"). The id and the index differ by
// one for the same currency, so each has a type of its own: one cannot be
// passed where the other is meant.
#include <compare>
#include <cstdint>
#include <string>

namespace qxa {

// A currency's index in the currency dictionary; -1 none.
struct CurrencyIndex {
    int32_t value = -1;
    constexpr CurrencyIndex() = default;
    constexpr explicit CurrencyIndex(int32_t index) : value(index) {}
    constexpr bool IsValid() const { return value >= 0; }
    friend constexpr auto operator<=>(const CurrencyIndex&, const CurrencyIndex&) = default;
};

// A money id as client records and the server's events carry it: 1..8, 0 none.
struct MoneyId {
    uint32_t value = 0;
    constexpr MoneyId() = default;
    constexpr explicit MoneyId(uint32_t id) : value(id) {}
    friend constexpr auto operator<=>(const MoneyId&, const MoneyId&) = default;
};

// 1..8 give 0..7; anything else -1.
CurrencyIndex CurrencyIndexOf(MoneyId moneyId);
// 0..7 give 1..8; anything else 0.
MoneyId CurrencyIdOf(CurrencyIndex index);
// 0 gives "N/A"; otherwise the output code of the id's index, empty when unknown.
std::string CurrencyCodeOfId(MoneyId moneyId);
// The output code of the index, empty when unknown.
std::string CurrencyCodeOf(CurrencyIndex index);

}  // namespace qxa

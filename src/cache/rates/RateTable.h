#pragma once
// Currency-pair rates by {currency, currency} dictionary indexes. No lock of its
// own: the cache holds its two tables under its lock. The stores of the rates
// (the securities' rate events) and the cross-rate lookups join it with them.
// The indexes mean something only with the dictionary that gave them: a table
// is emptied whenever the dictionary starts afresh, and with the cache's other
// session data before every connection.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "cache/rates/CurrencyRates.h"

namespace qxa {

class CRateTable {
public:
    void Put(CurrencyIndex first, CurrencyIndex second, double rate) { m_rates[{first, second}] = rate; }
    // The stored rate; none for a pair never stored, never a stand-in value.
    std::optional<double> Find(CurrencyIndex first, CurrencyIndex second) const {
        auto it = m_rates.find({first, second});
        if (it == m_rates.end()) return std::nullopt;
        return it->second;
    }
    // From a currency to a money currency: 1.0 for the same currency, the
    // stored rate of the pair, none when the pair was never stored (a money id
    // other than 1..8 names no currency and never matches).
    std::optional<double> GetCrossRate(CurrencyIndex first, MoneyId moneyId) const {
        const CurrencyIndex second = CurrencyIndexOf(moneyId);
        if (!first.IsValid() || !second.IsValid()) return std::nullopt;
        if (first == second) return 1.0;
        return Find(first, second);
    }
    size_t Size() const { return m_rates.size(); }
    const std::map<std::pair<CurrencyIndex, CurrencyIndex>, double>& All() const { return m_rates; }
    void Clear() { m_rates.clear(); }

private:
    std::map<std::pair<CurrencyIndex, CurrencyIndex>, double> m_rates;
};

}  // namespace qxa

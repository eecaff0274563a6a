#pragma once
// Currency-pair rates by {currency, currency} dictionary indexes. No lock of its
// own: the cache holds its two tables under its lock. The stores of the rates
// (the securities' rate events) and the cross-rate lookups join it with them.
// The indexes mean something only with the dictionary that gave them: a table
// is emptied whenever the dictionary starts afresh.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace qxa {

class CRateTable {
public:
    void Put(int32_t first, int32_t second, double rate) { m_rates[{first, second}] = rate; }
    std::optional<double> Find(int32_t first, int32_t second) const {
        auto it = m_rates.find({first, second});
        if (it == m_rates.end()) return std::nullopt;
        return it->second;
    }
    // A pair never stored reads as 1.0.
    double Get(int32_t first, int32_t second) const { return Find(first, second).value_or(1.0); }
    // The pair {index, the money id's index}; 1.0 when never stored (a money id
    // other than 1..8 never matches).
    double GetCrossRate(int32_t first, uint32_t moneyId) const {
        return Get(first, moneyId >= 1 && moneyId <= 8 ? int32_t(moneyId) - 1 : -1);
    }
    size_t Size() const { return m_rates.size(); }
    void Clear() { m_rates.clear(); }

private:
    std::map<std::pair<int32_t, int32_t>, double> m_rates;
};

}  // namespace qxa

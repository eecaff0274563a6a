/*
 * Sums pairs of amounts in an ordered map; lookups never insert, and the single-amount getters
 * read a missing key as 0.
 */
#include "risk/AmountPairTable.h"

namespace qxa {

bool CAmountPairTable::Add(uint8_t first, uint8_t second, AmountPair value) {
    auto [it, added] = m_values.try_emplace({first, second}, value);
    if (added) return true;
    it->second.a += value.a;
    it->second.b += value.b;
    // A pair that reaches zero stays stored: {5, 0} plus {-5, 0} returns false, yet Get still
    // finds it.
    return it->second.a != 0 || it->second.b != 0;
}

bool CAmountPairTable::Get(uint8_t first, uint8_t second, AmountPair& out) const {
    const auto it = m_values.find({first, second});
    if (it == m_values.end()) return false;
    out = it->second;
    return true;
}

int64_t CAmountPairTable::GetFirst(uint8_t first, uint8_t second) const {
    AmountPair v;
    return Get(first, second, v) ? v.a : 0;
}

int64_t CAmountPairTable::GetSecond(uint8_t first, uint8_t second) const {
    AmountPair v;
    return Get(first, second, v) ? v.b : 0;
}

}  // namespace qxa

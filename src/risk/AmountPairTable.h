#pragma once
// Two amounts under a two-byte key.
#include <cstdint>
#include <map>
#include <utility>

namespace qxa {

struct AmountPair {
    int64_t a = 0;
    int64_t b = 0;
};

class CAmountPairTable {
public:
    void Set(uint8_t first, uint8_t second, AmountPair value) { m_values[{first, second}] = value; }
    // Adds into the value held (true when either amount is then non-zero), or
    // stores a new one (true).
    bool Add(uint8_t first, uint8_t second, AmountPair value);
    bool Get(uint8_t first, uint8_t second, AmountPair& out) const;
    int64_t GetFirst(uint8_t first, uint8_t second) const;
    int64_t GetSecond(uint8_t first, uint8_t second) const;

private:
    std::map<std::pair<uint8_t, uint8_t>, AmountPair> m_values;
};

}  // namespace qxa

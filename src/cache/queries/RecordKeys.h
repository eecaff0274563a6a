#pragma once
// Small keys and tests of the client and security records: a security named
// by market, code and board code; a pair of 16-bit ids ordered by the second;
// completing a security's market, code and id from the cache; and a mask of
// the counts that are above zero.
#include <array>
#include <cstdint>
#include <string_view>

namespace qxa {

struct CacheStores;

// A record's second name when asked for and not empty, else its name.
template <typename Record>
std::string_view GetNameOrSecondName(const Record& record, bool second) {
    const std::string_view secondName(record.secondName.data());
    return second && !secondName.empty() ? secondName : std::string_view(record.name.data());
}

// What no record ever is.
constexpr bool IsNeverSet() { return false; }

struct CSecBoardKey {
    uint8_t market = 0;
    std::array<char, 26> code{};
    std::array<char, 8> boardCode{};
    // Texts are cut to 25 and 7 characters.
    void Fill(uint8_t marketId, std::string_view secCode, std::string_view board);
};

// Ordered by the second id, then the first.
struct CWordPairKey {
    uint16_t first = 0;
    uint16_t second = 0;
    friend bool operator==(const CWordPairKey&, const CWordPairKey&) = default;
    friend bool operator<(const CWordPairKey& a, const CWordPairKey& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    }
};

// A security named by market and code, or by id: with an id (not 65535) the
// market and code are taken from it, else the id from the market and code.
// False when the cache does not hold such a security.
struct CSecIdentity {
    uint8_t market = 0;
    std::array<char, 26> code{};
    uint16_t secId = 65535;
};
bool NormaliseSecIdentity(const CacheStores& stores, CSecIdentity& key);

// Bits 1, 2 and 4 for the three counts above zero, kept where `asked` has them.
uint8_t PositiveCountMask(int32_t first, int32_t second, int32_t third, uint8_t asked);

}  // namespace qxa

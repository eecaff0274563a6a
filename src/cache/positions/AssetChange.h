#pragma once
// The change list of a position event: one entry per register the server
// changed, in the event's order, each with the mask of the figures it brings;
// the entry of register 8 stands for the position's header.
#include <cstdint>
#include <vector>

namespace qxa {

struct CAssetChange {
    uint32_t reg = 0;
    uint32_t mask = 0;
    friend bool operator==(const CAssetChange&, const CAssetChange&) = default;
};
using CChangeList = std::vector<CAssetChange>;

// Figure bits of a register's entry.
inline constexpr uint32_t kChangeOpening = 0x1;
inline constexpr uint32_t kChangeBalance = 0x2;  // never applied: the balance follows from the others
inline constexpr uint32_t kChangeBought = 0x4;
inline constexpr uint32_t kChangeSold = 0x8;
inline constexpr uint32_t kChangeMoneyOut = 0x10;
inline constexpr uint32_t kChangeMoneyIn = 0x20;
// Bits of the header's entry (register 8).
inline constexpr uint32_t kHeaderRegister = 8;
inline constexpr uint32_t kChangeCommission = 0x1;
inline constexpr uint32_t kChangePrice = 0x2;
inline constexpr uint32_t kChangeRegister7 = 0x80;

}  // namespace qxa

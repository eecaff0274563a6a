#pragma once
// The key of a security on a board: what a subscription names and what the
// pits message writes per instrument.
#include <array>
#include <cstdint>
#include <string_view>

#include "model/FixedChars.h"

namespace qxa {

struct CUniSec {
    static constexpr std::size_t kCodeMax = 25;

    // No security: market 0, an empty code and index 65535.
    explicit CUniSec(uint16_t board) : boardId(board) {}
    // A security's market, code (at most 25 characters kept) and index.
    CUniSec(uint8_t securityMarket, std::string_view code, uint16_t securityId, uint16_t board)
        : market(securityMarket), secId(securityId), boardId(board) {
        SetFixedChars(secCode, code, kCodeMax);
    }

    uint8_t market = 0;
    std::array<char, kCodeMax + 1> secCode{};
    uint16_t secId = 65535;
    uint16_t boardId = 0;
};

}  // namespace qxa

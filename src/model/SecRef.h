#pragma once
// A reference to a security by board code and security code, with three
// values of the request that names it; the board is the primary one and the
// security id unknown until resolved.
#include <array>
#include <cstdint>

#include "model/FixedChars.h"

namespace qxa {

struct CSecRef {
    uint16_t secId = 65535;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    uint16_t boardId = 65280;  // the primary board
    uint8_t flag = 0;
    std::array<char, 8> boardCode{};
    std::array<char, 26> secCode{};

    CSecRef() = default;
    // An absent text leaves its field empty; longer texts are cut (7 and 25 characters).
    CSecRef(const char* board, const char* code, uint32_t first, uint32_t second, uint32_t third)
        : value1(first), value2(second), value3(third) {
        if (board) SetFixedChars(boardCode, board);
        if (code) SetFixedChars(secCode, code);
    }
};

}  // namespace qxa

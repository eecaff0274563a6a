#pragma once
// What the server says of the client version it expects: the version block of
// the login reply (two texts and two numbers, and the two fields after them).
#include <array>
#include <cstdint>

namespace qxa {

struct CServerVersionInfo {
    std::array<char, 33> text1{};
    std::array<char, 33> text2{};
    int32_t number1 = 0;
    int32_t number2 = 0;
    uint32_t field1 = 0;
    uint32_t field2 = 0;

    void Clear() { *this = CServerVersionInfo{}; }
};

}  // namespace qxa

#pragma once
// The options of one option family, asked for by the family's id and code
// (RQ_FAMILIY_OPTIONS); the two values and the answer's text are the server's.
#include <array>
#include <cstdint>

namespace qxa {

struct CFamilyOptionsRequest {
    uint16_t familyId = 0;
    std::array<char, 7> code{};  // at most 6 characters
    int32_t first = 0;
    int32_t second = 0;
};

}  // namespace qxa

#pragma once
// The client-facing security record: the body of a security event.
#include <array>
#include <cstdint>

#include "model/SecurityData.h"

namespace qxa {

struct CWebSecurity {
    uint32_t marketBit = 0;
    std::array<char, 26> code{};
    uint8_t kind = 0;
    char classLetter = 0;
    std::array<char, 31> shortName{};
    std::array<char, 13> isin{};
    uint8_t status = 0;
    uint8_t reserved = 0;
    std::array<char, 8> boardCode{};
    std::array<char, 9> suffix{};
    std::array<char, 257> zoneName{};
    uint32_t lotSize = 0;
    int32_t minStep = 0;
    double pointCost = 0.0;
    uint8_t decimals = 0;
    double accruedInt = 0.0;
    double pointValue = 0.0;
    uint8_t tradeable = 0;
    std::array<char, 6> mic{};
    std::array<char, 26> ticker{};
    std::array<char, 4> currency{};
};

// Fills the record from the security; false for a market without a kind bit
// (11, 13, above 15) and for market 4 with a kind other than 4 and 5.
// `zoneName` is the name of the security's zone key.
bool SecurityToWeb(const CSecurityData& security, const char* zoneName, CWebSecurity& out);

}  // namespace qxa

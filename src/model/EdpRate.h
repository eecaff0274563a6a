#pragma once
// An EDP rate of the R_EDP_RATE event: a rate keyed by its code, for a security
// named by market and code, linked to the security once the cache knows it.
#include <array>
#include <cstdint>

namespace qxa {

struct CEdpRate {
    static constexpr uint16_t kNoSecurity = 0xFFFF;

    std::array<char, 5> code{};  // the key, at most 4 characters
    uint8_t market = 0;
    std::array<char, 26> secCode{};  // at most 25 characters
    int32_t rate = 0;
    uint16_t secid = kNoSecurity;  // kNoSecurity until the security is known
    uint8_t decimals = 0;

    bool HasSecurity() const { return secid != kNoSecurity; }
};

}  // namespace qxa

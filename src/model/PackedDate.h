#pragma once
// The packed date of the login, the main data request and the server's text
// messages: year since 2000 in bits 9 to 15, month in bits 5 to 8, day in bits 0 to 4.
#include <cstdint>

namespace qxa {

struct CUnpackedDate {
    uint32_t year = 0;  // since 2000
    uint32_t month = 0;
    uint32_t day = 0;
};

constexpr uint16_t PackDate(uint32_t yearSince2000, uint32_t month, uint32_t day) {
    return static_cast<uint16_t>(yearSince2000 * 512 + month * 32 + day);
}

constexpr CUnpackedDate UnpackDate(uint16_t packed) {
    return CUnpackedDate{static_cast<uint32_t>(packed >> 9), static_cast<uint32_t>((packed >> 5) & 15),
                         static_cast<uint32_t>(packed & 31)};
}

}  // namespace qxa

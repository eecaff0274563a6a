#pragma once
// One client's figures inside an item of a securities packet request.
#include <array>
#include <cstdint>

namespace qxa {

struct CPacketClientEntry {
    uint32_t clientId = 0;
    int64_t quantity = 0;
    int64_t money = 0;
    int64_t spare = 0;
    std::array<double, 4> factors{};
    double inverseRate = 0.0;

    // An entry for the client before the reply fills it: no figures, unit
    // factors where the reply multiplies.
    void Init(uint32_t client) {
        *this = CPacketClientEntry{};
        clientId = client;
        factors = {1.0, 1.0, 0.0, 0.0};
        inverseRate = 1.0;
    }
};

}  // namespace qxa

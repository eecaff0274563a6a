#pragma once
// The bodies of the cache's small events: fixed fields and texts in fixed
// arrays, zero or empty unless said.
#include <array>
#include <cstdint>
#include <string_view>

#include "model/FixedChars.h"

namespace qxa {

// Kind 512: one client changed, or, with the flag, the client list as a whole.
struct CClientEventBody {
    uint8_t allClients = 0;
    std::array<char, 13> clientCode{};  // at most 12 characters

    CClientEventBody() = default;
    // The client's event; without a code (null), the event of all clients.
    explicit CClientEventBody(const char* code) : allClients(code ? 0 : 1) {
        if (code) SetFixedChars(clientCode, code);
    }
};

// Kind 2048: the derivatives session number changed.
struct CSessionEventBody {
    uint32_t oldSession = 0;
    uint32_t newSession = 0;
};

// Kind 4096: a union was stored.
struct CUnionEventBody {
    std::array<char, 21> unionCode{};  // at most 20 characters
    uint8_t category = 0;
};

// Kind 8192: a category was bound to a risk template.
struct CCategoryTemplateBody {
    uint8_t category = 0;
    uint8_t templateId = 0;
};

// Kind 16384: a risk template.
struct CTemplateEventBody {
    uint8_t templateId = 0;
};

// Kind 32768: the rate of a currency pair (the dictionary's output codes).
struct CRateEventBody {
    std::array<char, 5> currency1{};
    std::array<char, 5> currency2{};
    double rate = 0.0;
};

}  // namespace qxa

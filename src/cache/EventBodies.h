#pragma once
// The small bodies of the cache's events, laid out as their subscribers read
// them. The client-facing order, trade, security and multileg records that are
// the bodies of the other kinds live with their conversions.
#include <array>
#include <cstdint>
#include <vector>

#include "model/ReferenceRecords.h"

namespace qxa {

// Kind 8: a list entry.
struct CListEntryBody {
    uint8_t value = 0;
    std::array<char, 13> code{};
    std::array<char, 31> text{};
};

// Kind 256: the result of a password change.
struct CPasswordResultBody {
    std::array<char, 16> text{};
    uint32_t result = 0;
};

// Kind 512: a client, or (allClients 1, no code) the client list as a whole.
struct CClientEventBody {
    uint8_t allClients = 0;
    std::array<char, 13> code{};
};

// Kind 1024: a money or security position before and after a change.
struct CWebPosition {
    std::array<char, 13> clientCode{};
    uint32_t marketBit = 0;
    std::array<char, 3> settlement{};
    uint8_t money = 0;
    double oldMoney = 0.0;  // currency units
    double newMoney = 0.0;
    std::array<char, 26> secCode{};
    int64_t oldQuantity = 0;
    int64_t newQuantity = 0;
};

// Kind 2048: the derivatives session number before and after.
struct CSessionEventBody {
    uint32_t oldSession = 0;
    uint32_t newSession = 0;
};

// Kind 4096: a union.
struct CUnionEventBody {
    std::array<char, 21> code{};
    uint8_t category = 0;
};

// Kind 8192: a category bound to a risk template.
struct CCategoryTemplateBody {
    uint8_t category = 0;
    uint8_t templateId = 0;
};

// Kind 16384: a risk template.
struct CTemplateEventBody {
    uint8_t templateId = 0;
};

// Kind 32768: the rate of a currency pair, by the currencies' output codes.
struct CRateEventBody {
    std::array<char, 5> first{};
    std::array<char, 5> second{};
    double rate = 0.0;
};

// Kind 262144: a routing scheme with its own copy of the entries.
struct CRoutingEventBody {
    uint8_t scheme = 0;
    int32_t count = 0;
    std::vector<CRoutingScheme> entries;  // empty when count < 1
};

}  // namespace qxa

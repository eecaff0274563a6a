#pragma once
// The small bodies of the cache's events, laid out as their subscribers read
// them, beside those of the model (model/EventBodies.h). The client-facing order, trade, security and multileg records
// that are the bodies of the other kinds live with their conversions.
#include <array>
#include <cstdint>
#include <vector>

#include "model/EventBodies.h"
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

// Kind 262144: a routing scheme with its own copy of the entries.
struct CRoutingEventBody {
    uint8_t scheme = 0;
    int32_t count = 0;
    std::vector<CRoutingScheme> entries;  // empty when count < 1
};

}  // namespace qxa

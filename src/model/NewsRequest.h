#pragma once
// A request for news (RQ_GETNEWS): the body of one item, or the headers of items
// older than those already held.
#include <cstdint>

namespace qxa {

struct CNewsRequest {
    static constexpr uint8_t kOlderHeaders = 1;
    static constexpr uint8_t kOneBody = 2;

    uint32_t firstId = 0;
    uint32_t lastId = 0;
    uint8_t count = 0;
    uint8_t mode = 0;

    friend bool operator==(const CNewsRequest&, const CNewsRequest&) = default;
};

}  // namespace qxa

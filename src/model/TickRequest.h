#pragma once
// A request of the ticks of a list of securities (RQ_TICKS) and the ticks it
// brought. The state byte counts the steps of the request: it is sent only in
// state 2, and rises after the request and again after its reply.
#include <cstdint>
#include <vector>

namespace qxa {

struct CTickSymbol {
    uint16_t securityId = 0;
    uint16_t boardId = 0;
    int64_t tradeNo = 0;  // the ticks after this trade
};

struct CTickEntry {
    uint16_t securityId = 0;
    uint16_t boardId = 0;
    int64_t tradeNo = 0;
    int32_t time = 0;
    int32_t value = 0;
    int32_t second = 0;
    uint8_t flag = 0;
    uint16_t last = 0;     // sent as a 32-bit value
    int32_t fromBase = 0;  // the value less the security's base price (0 without the security)

    friend bool operator==(const CTickEntry&, const CTickEntry&) = default;
};

struct CTicksRequest {
    static constexpr uint8_t kSendState = 2;
    static constexpr uint8_t kEnded = 255;

    uint8_t state = kSendState;
    uint8_t firstMode = 0;
    uint8_t secondMode = 0;
    std::vector<CTickSymbol> symbols;  // sent from the last to the first
    uint8_t endFlag = 0;               // kEnded when the reply's end marker came
    std::vector<CTickEntry> ticks;
};

}  // namespace qxa

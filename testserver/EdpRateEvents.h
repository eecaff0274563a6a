#pragma once
// The EDP rate records the server sends with the snapshot (event 110, no size):
// for a currency code, the security whose current price is that currency's
// rate, and a rate of its own for when that security is not known.
#include <cstdint>
#include <string>
#include <vector>

#include "testserver/EventEncoders.h"

namespace qxa {

namespace testserver {

struct EdpRateRecord {
    std::string code;          // at most 4
    std::string securityCode;  // at most 25
    uint8_t market = 0;        // the security's market
    int32_t rate = 0;          // four decimals
};

// The code 110, the code, the security code (each zero-terminated), the market
// byte and the packed rate.
EventBytes EncodeEdpRate(const EdpRateRecord& rate);
std::vector<EventBytes> EdpRateEvents(const std::vector<EdpRateRecord>& rates);

}  // namespace testserver

}  // namespace qxa

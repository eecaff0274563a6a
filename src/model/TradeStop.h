#pragma once
// The cache's and the trade client's stop-order record: the stop body, the
// server's result text and what the server adds.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "model/StopBody.h"

namespace qxa {

class CSecurityData;

struct CTradeStop {
    CStopBody body;
    uint8_t kind = 0;          // transaction kind: 20 for a stop order
    uint32_t refNo = 0;        // reference number from the transaction reply
    uint32_t requestRef1 = 0;  // references of the transactions sent on the stop order
    uint32_t requestRef2 = 0;
    uint32_t version = 0;  // update counter kept by the cache: 1 for the first version
    std::string result;    // the server's result text
    uint32_t transactionId = 0;
    int64_t activeOrderNo = 0;  // the order the stop order produced
    int64_t allTradeNo = 0;
    uint8_t status = 0;
    int32_t acceptTime = 0;
    uint8_t stateFlags = 0;  // as in CTradeOrder
    int32_t extremum = 0;
    int32_t level = 0;
    int32_t withdrawTime = 0;
    std::array<char, 13> author{};
    std::array<char, 13> canceller{};
    uint8_t resultCode = 0;

    // Prices from a base price and a percentage (hundredths of a percent) of it:
    // the base is kept as the level; offset = base x percent / 10000; the stop
    // price base + offset (a sell: - offset), the take-profit price base -
    // offset x factor (a sell: +), both rounded half away from zero and marked
    // present (unless the base is 0); the order price base +/- offset on the
    // board's price step, which is returned.
    int32_t SetPricesFromPercent(uint32_t basePrice, int32_t percent, double factor, const CSecurityData& security);

    // Zeroes everything after the body and the result.
    void ResetTail() {
        CStopBody keepBody = std::move(body);
        std::string keepResult = std::move(result);
        *this = CTradeStop{};
        body = std::move(keepBody);
        result = std::move(keepResult);
    }
};

}  // namespace qxa

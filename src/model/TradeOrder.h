#pragma once
// The cache's and the trade client's order record: the order body and what
// the server adds to it.
#include <array>
#include <cstdint>
#include <string>

#include "model/OrderBody.h"

namespace qxa {

// One leg of a report as its order record carries it.
struct CReportLeg {
    int64_t amount = 0;
    uint8_t value = 0;
    friend bool operator==(const CReportLeg&, const CReportLeg&) = default;
};

struct CTradeOrder {
    COrderBody body;
    uint8_t kind = 0;          // transaction kind: 1 order, 7 report, 10 auction market order, ...
    uint32_t refNo = 0;        // reference number from the transaction reply
    uint32_t requestRef1 = 0;  // references of the transactions sent on the order
    uint32_t requestRef2 = 0;
    uint32_t version = 0;              // update counter kept by the cache: 1 for the first version
    std::array<char, 13> author{};     // the user who placed the order
    std::array<char, 13> canceller{};  // the user who withdrew it
    std::array<char, 13> route{};      // the route text of the order's venue
    std::string result;                // the server's result text
    uint32_t transactionId = 0;
    int64_t orderNo = 0;
    uint8_t status = 0;
    int32_t acceptTime = 0;
    uint8_t stateFlags = 0;     // 0x10: the result texts give no text for the state
    int32_t maxCommission = 0;  // two decimals
    int64_t originOrderNo = 0;
    uint32_t time = 0;
    uint32_t withdrawTime = 0;
    int64_t balance = 0;  // remaining quantity
    uint8_t resultCode = 0;
    uint8_t subbroker = 0;  // of a denial, when the server works with subbrokers
    int64_t RSP1 = 0;       // quantity figures of the server's order record
    int64_t RSP2 = 0;
    uint8_t condStop = 0;  // tail bytes of later protocol versions: the conditional stop
    uint8_t bypass = 0;    // and the bypass mark
    uint16_t timeMs = 0;
    uint16_t withdrawTimeMs = 0;
    // Negotiated, OTC and report orders: the direction byte (for an OTC order
    // bit value 1 decides which firm text is whose).
    uint8_t inOut = 0;
    // An OTC order's firm text besides the counterparty's.
    std::array<char, 21> secondFirm{};
    std::array<char, 2> statusLetters{};  // a report's two status letters
    std::array<CReportLeg, 4> legs{};     // a report's legs
    // Negotiated repo orders: the amounts of the two legs (two decimals) and
    // the moment the order becomes active.
    int64_t repoValue = 0;
    int64_t repo2Value = 0;
    uint32_t activationTime = 0;

    // Empties the result and zeroes everything after the body.
    void ResetExtension() {
        COrderBody keep = body;
        *this = CTradeOrder{};
        body = keep;
    }
};

}  // namespace qxa

#pragma once
// A report of the negotiated-deal mode, keyed by its transaction id. Each
// report also stands among the orders as an order record of kind 7 under the
// same id (OrderFromReport), so that it reaches the client with the orders.
#include <array>
#include <cstdint>

#include "model/TradeOrder.h"

namespace qxa {

struct CTradeReport {
    uint32_t transactionId = 0;
    uint16_t secId = 0;
    uint16_t boardId = 0;
    uint8_t inOut = 0;
    int64_t reportNo = 0;
    uint32_t time = 0;                // seconds; 1 to 86399 is a time of day
    std::array<char, 13> firmCode{};  // exactly 12 characters from the wire
    std::array<char, 13> cpFirmCode{};
    std::array<char, 13> thirdFirmCode{};
    int64_t quantity = 0;
    int64_t volume = 0;  // 2 decimals
    uint8_t status = 0;  // a letter or a number (OrderFromReport)
    std::array<char, 13> author{};
    int32_t commission = 0;
    uint32_t withdrawTime = 0;
    int32_t reportValue = 0;  // as sent
    char reportType = 0;      // with the kind, the report's two status letters
    char reportKind = 0;
    std::array<int64_t, 4> legAmounts{};  // not sent by the report events
    std::array<uint32_t, 4> legValues{};  // the order record keeps the low byte
    uint8_t flag = 0;                     // kept by the cache for its users (SetReportFlag)
};

// The report's order record: kind 7 with the report's ids, times, author,
// counterparty firm, number, in-out mark, status letters and legs, its status
// mapped to an order status ('O' active, 'M' matched, 'W' or 9 cancelled, 'C'
// or 10 removed, 5 forwarding, anything else 0).
CTradeOrder OrderFromReport(const CTradeReport& report);

}  // namespace qxa

/*
 * Builds a new order record from a report; what is not copied, such as the report's quantity and
 * volume, stays as a new record has it.
 */
#include "model/TradeReport.h"

#include <cstddef>

#include "model/FixedChars.h"
#include "model/TradeCodes.h"

namespace qxa {

namespace {

// Letters and numbers share the byte: 'O' gives OS_ACTIVE (8), but a plain 8 is not listed and
// gives 0, which is no TSOrderStatus value.
uint8_t OrderStatusOf(uint8_t reportStatus) {
    switch (reportStatus) {
        case 5: return OS_FORWARDING;
        case 9:
        case 'W': return OS_CANCELLED;
        case 10:
        case 'C': return OS_REMOVED;
        case 'M': return OS_MATCHED;
        case 'O': return OS_ACTIVE;
        default: return 0;
    }
}

}  // namespace

CTradeOrder OrderFromReport(const CTradeReport& report) {
    CTradeOrder order;
    order.kind = TRN_NEWREPORT4;
    order.body.secId = report.secId;
    order.body.boardId = report.boardId;
    order.transactionId = report.transactionId;
    order.time = report.time;
    order.withdrawTime = report.withdrawTime;
    order.author = report.author;
    order.orderNo = report.reportNo;
    SetFixedChars(order.body.cpFirmId, FixedCharsView(report.cpFirmCode));
    order.inOut = report.inOut;
    order.statusLetters = {report.reportType, report.reportKind};
    for (std::size_t i = 0; i < order.legs.size(); ++i) {
        // Both records hold four legs, so one index serves; a leg value of 300 is kept as 44.
        order.legs[i] = {report.legAmounts[i], static_cast<uint8_t>(report.legValues[i] & 0xFF)};
    }
    order.status = OrderStatusOf(report.status);
    return order;
}

}  // namespace qxa

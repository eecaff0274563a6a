/*
 * Picks the text for an order's state in a fixed sequence: the server's own text where it applies,
 * then a rejection reason, then a library text chosen by status. Stop orders and plain orders
 * share that sequence but not their status tables; multileg orders have no rejection step. The
 * result is 1 even when the text stays empty, so a caller has to look at the text itself.
 */
#include "model/OrderStateText.h"

#include "common/ErrorTexts.h"
#include "model/TradeCodes.h"

namespace qxa {

int32_t StopOrderResultText(const OrderStateView& stop, std::string& text, std::string& text2) {
    text.clear();
    text2.clear();
    // Status 6 without a server text falls through to the table and gets code 40.
    if (stop.status == 6 && !stop.result.empty()) {
        text = stop.result;
        return 1;
    }
    if (stop.status == 4) {
        if (stop.resultCode == 30 && !stop.result.empty())
            text = stop.result;
        else
            text = RejectReasonText(stop.resultCode, nullptr);
        return 1;
    }
    // Tested after the rejection, so status 4 still gets its reason with this flag set; other
    // statuses are left without a text.
    if (stop.stateFlags & 0x10) return 1;
    uint32_t code = 50;
    switch (stop.status) {
        case 1:
        case 18:
        // These three stay without a text, whereas a status the table does not list gets code 50.
        case 22: return 1;
        case 2: code = 37; break;
        case 3: code = 38; break;
        case 6: code = 40; break;
        case 7: code = 41; break;
        case 9: code = 42; break;
        case 15: code = 48; break;
        case 16: code = 43; break;
        case 17: code = 44; break;
        case 19: code = 45; break;
        case 20: code = 46; break;
        case 21: code = 47; break;
        case 23: code = 49; break;
        default: code = 50; break;
    }
    text = ErrorCodeText(code);
    return 1;
}

// Call this before RSP2 is output, since a rejection for a securities shortfall may rewrite it
// here.
int32_t OrderResultText(OrderStateView& order, std::string& text, std::string& text2, const uint32_t* lotSize) {
    text.clear();
    text2.clear();
    if (order.status == 6 && !order.result.empty()) {
        text = order.result;
        return 1;
    }
    if (order.status == 4) {
        if (order.resultCode == 30 && !order.result.empty()) {
            text = order.result;
            return 1;
        }
        // Held to 0 to 255 before it is narrowed to a byte; otherwise 260 would be tested as 4.
        const int32_t rc = order.resultCode;
        // A lot size of 0, or figures that do not fit, leave RSP2 as the server sent it.
        if (lotSize && rc >= 0 && rc <= 255 && IsSecuritiesShortfall(static_cast<uint8_t>(rc)))
            ShortfallAllowedLots(order.totalQuantity, *lotSize, order.RSP1, order.RSP2);
        text = RejectReasonText(rc, nullptr);
        return 1;
    }
    if (order.stateFlags & 0x10) return 1;
    uint32_t code = 0;
    switch (order.status) {
        case 2: code = 37; break;
        case 3: code = 38; break;
        case 6: code = 40; break;
        case 7: code = 41; break;
        case 9: code = 42; break;
        case 10: code = 53; break;
        case 12: code = 51; break;
        case 13: code = 52; break;
        case 14: code = 54; break;
        // Unlike a stop order, an unlisted status gives no text.
        default: return 1;
    }
    text = ErrorCodeText(code);
    return 1;
}

int32_t MultilegOrderResultText(const OrderStateView& order, std::string& text) {
    text.clear();
    // Here the server's text wins at any status, not just 6.
    if (!order.result.empty()) {
        text = order.result;
        return 1;
    }
    uint32_t code = 0;
    switch (order.status) {
        case 6: code = 40; break;
        case 7: code = 41; break;
        case 9: code = 42; break;
        case 10: code = 53; break;
        case 14: code = 54; break;
        default: return 1;
    }
    text = ErrorCodeText(code);
    return 1;
}

}  // namespace qxa

#pragma once
// The fixed English words the messages show for the server's coded values: the
// kind of an instrument, the status of an order and of a stop order, the name of
// an order's condition. The order and stop texts here are the `status` element;
// the longer result texts in the connection's language are in model/OrderStateText.h.
#include <cstdint>
#include <ostream>

namespace qxa {

// "SHARE", "BOND", ... for kinds 0 to 16; "ERROR" for any other.
const char* InstrumentKindText(uint8_t kind);

// "none" ... "inactive" for statuses 0 to 14; "erorr: unknown status" for any other
// (the spelling is what clients match on).
const char* OrderStatusText(uint8_t status);
// The stop-order states; the order statuses a stop order never takes (5, 8, 10 to
// 14) and anything above 23 give "erorr: unknown stop status".
const char* StopStatusText(uint8_t state);
// "<status>", the text and "</status>".
void WriteOrderStatus(std::ostream& out, uint8_t status);
void WriteStopStatus(std::ostream& out, uint8_t state);

// "Bid" ... "LastDown" for kinds 1 to 9; null for a kind without a name (0 included).
const char* ConditionName(uint8_t kind);

}  // namespace qxa

#pragma once
// Events 46 and 47, the US-form trades new and changed, and 48 and 49, the
// reports new and changed. None has a size of its own: each is read field by
// field. A report is also kept among the orders as an order record of kind 7,
// so that it reaches the client with the orders. A change of a trade or report
// the cache does not hold is logged and dropped: it would make a record of
// nothing but the changed fields.
#include "model/TradeReport.h"
#include "model/USTrade.h"

namespace qxa {

class CSocketStream;
struct CEventContext;

// The body of event 46 (the security id only when `withSecurity`); false when a field is short.
bool ReadUSTradeBody(CSocketStream& stream, CUSTrade& trade, bool withSecurity);
// The body of event 48; false when a field is short.
bool ReadReportBody(CSocketStream& stream, CTradeReport& report);

// Event 46 (USTRADE_NEW).
void ReadOneUSTrade(CEventContext& c);
// Event 47: the fields of a change mask.
void UpdateUSTrade(CEventContext& c);
// Event 48 (REPORT_NEW).
void ReadOneReport(CEventContext& c);
// Event 49: the status and the withdraw time.
void UpdateReport(CEventContext& c);

}  // namespace qxa

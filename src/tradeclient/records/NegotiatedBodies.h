#pragma once
// The bodies of the two bilateral order kinds: an OTC order and a negotiated
// (or repo) order, each in its fixed layout, without presence flags or a
// change mask.
#include "model/TradeOrder.h"

namespace qxa {

struct CEventContext;

// The OTC body at the cursor into `order` (kind 21). False when not even the
// security id can be read; with no security (kNoSecurity) nothing more is
// read. Any other shortfall fails the poll. Bit value 1 of the in/out flags
// tells which of the two firm texts is the counterparty's; a security the
// cache does not know is registered for inquiry.
bool ReadOTCBody(CEventContext& c, CTradeOrder& order);
// The negotiated body at the cursor into `order`, its kind as the wire says;
// the same contract, with no inquiry of the security. The commission is
// carried only by an active order.
bool ReadRPSOrderBody(CEventContext& c, CTradeOrder& order);

// The state class of a bilateral order whose status an event changed; a
// forwarded order keeps the class it had.
uint8_t ChangedStateClass(uint8_t status, uint8_t before);
// Exchanges the counterparty firm and the second firm text of an OTC order.
void SwapFirms(CTradeOrder& order);

}  // namespace qxa

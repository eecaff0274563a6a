#pragma once
// Events 88 and 89 (OTC orders) and 26 and 27 (negotiated and repo orders):
// the whole order and the change of its state. They keep their orders in the
// cache's order store beside the ordinary ones. A change of an order the
// cache does not hold is read to its end, logged and dropped: it would make a
// record of nothing but the changed fields.

namespace qxa {

struct CEventContext;

// Event 88.
void ReadOneOTC(CEventContext& c);
// Event 89.
void UpdateOTC(CEventContext& c);
// Event 26.
void ReadOneRPSOrder(CEventContext& c);
// Event 27.
void UpdateRPSOrder(CEventContext& c);

}  // namespace qxa

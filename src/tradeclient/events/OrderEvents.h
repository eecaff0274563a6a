#pragma once
// Events 3, 58 and 16: the client's own orders, new or known, re-read whole
// (or removed) and changed field by field. Each merges the order with the
// cache's copy, stores it and puts its change into the poll's batch. A change
// of an order the cache does not hold is logged and dropped: it would make a
// record of nothing but the changed fields.

namespace qxa {

struct CEventContext;

// Event 3 (R_ORD_NEW).
void ReadOneOrder(CEventContext& c);
// Event 58 (R_ORD_RENEW); security id 65535 removes the order.
void ReReadOneOrder(CEventContext& c);
// Event 16 (R_ORD_MODIFY): the fields of a change mask.
void UpdateOrder(CEventContext& c);

}  // namespace qxa

#pragma once
// Events 117 (a whole multileg order), 118 (a change of its state) and 119 (a
// multileg trade). Each opens its own 2-byte size block and skips what is left
// of it after its fields, so that fields a newer server adds are passed over;
// an event whose size cannot be read fails the poll rather than letting the
// reader run into the events after it. A change of a multileg order the cache
// does not hold is logged and dropped. After the first snapshot the client of
// each order and trade read has its positions pushed: its legs moved.

namespace qxa {

struct CEventContext;

// Event 117 (R_ORD_MULTILEG_NEW).
void ReadMultilegOrder(CEventContext& c);
// Event 118 (R_ORD_MULTILEG_MODIFY).
void UpdateMultilegOrder(CEventContext& c);
// Event 119 (R_TRD_MULTILEG).
void ReadMultilegTrade(CEventContext& c);

}  // namespace qxa

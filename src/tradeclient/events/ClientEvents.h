#pragma once
// Events 2, 18 and 19: a client announced, changed and withdrawn. Each stores
// what it says in the cache and marks the client in the poll's batch; a client
// category or union category that came into use makes the poll inquire its
// risk templates again.
#include <cstdint>

#include "cache/ops/ClientOps.h"

namespace qxa {

class CMainData;
class CSocketStream;
class CTSCache;
struct CEventContext;

// Reads one client record at the cursor and stores it; its id. The fields a
// later server adds (class filter, routing scheme) are read only inside the
// record's block: without one nothing tells where the record ends. With a
// batch the client is announced there as new. The categories that came into
// use go to `categories` when given. A field it cannot read throws its label,
// with nothing stored.
uint32_t ReadClient(CSocketStream& stream, CTSCache& cache, CMainData* batch, CClientCategories* categories);

// Event 2: ReadClient on the event's block, its categories into the template flags.
void ReadClientEvent(CEventContext& c);
// Event 18: the masked fields of one client; a union change is kept in the
// batch with the union the client leaves.
void UpdateClient(CEventContext& c);
// Event 19: the client goes, named in the batch by the code it had.
void DelClient(CEventContext& c);

}  // namespace qxa

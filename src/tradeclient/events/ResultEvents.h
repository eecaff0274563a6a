#pragma once
// Event 15 (R_RES): the final fate of a transaction the client sent. The
// order, stop order or report it created or addressed becomes active or
// cancelled, or removed or failed with the server's text; a refusal is kept
// with the cache, and the poll's batch tells the client. An order that has
// already ended (matched, cancelled, removed ...) stays as it ended.

namespace qxa {

struct CEventContext;

void ReadRejected(CEventContext& c);

}  // namespace qxa

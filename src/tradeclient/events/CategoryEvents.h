#pragma once
// Events 98, 102 to 105: the risk templates of client and union categories,
// unions, changed templates and double-leg instruments. All but the
// double-leg event make the poll inquire the risk templates again. A failure
// inside any of them is logged once more under the reader's name, and the
// poll fails with that text.
#include <cstdint>
#include <vector>

namespace qxa {

class CTSClient;
struct CEventContext;

// A client category's template; a remapped category keeps its count.
void ReadMarCat(CEventContext& c);
// Told after a reply that changed the client categories (their ids, when
// known): nothing in the library needs more than the template refresh that
// follows; false, as nothing was done.
bool OnMarCatUpdate(CTSClient& session, const std::vector<uint8_t>* categories);
// A union category's template, also offered to the subscribers of union-category events.
void ReadUnicat(CEventContext& c);
// One union record, stored or replaced.
void ReadUnion(CEventContext& c);
// The templates that changed, ended by 255, each logged: every template the
// poll was told of so far is marked stale, or all when none was named.
void ReadURTUpdate(CEventContext& c);
// A composite instrument and its two legs (inside the event's block).
void ReadDoubleleg(CEventContext& c);

}  // namespace qxa

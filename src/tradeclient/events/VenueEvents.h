#pragma once
// Events 93, 111 to 113 and 116: execution venues (logged only), the option
// families with their series and the order-routing schemes.
namespace qxa {

struct CEventContext;

// Logs the venue; nothing is kept.
void ReadVenue(CEventContext& c);
// One series record of a family, added unless the family holds an equal one.
void ReadFamily(CEventContext& c);
// The family's list is complete: marked in the cache and in the batch.
void ReadEndOfFamilies(CEventContext& c);
// The end of one family's list, kept in the batch.
void ReadEndOfFamily(CEventContext& c);
// One routing scheme with its routes, replacing the one of its id; scheme 255
// empties the table.
void ReadRoutingScheme(CEventContext& c);

}  // namespace qxa

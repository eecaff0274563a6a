#pragma once
// Events 10 to 14, 56, 67 and 78: one attribute of one security each (its rate,
// base percentages, trading flags, settlement code or deposits).
namespace qxa {

struct CEventContext;

// Reads the security id and the attribute of the context's code, stores it and
// records a security notice.
void ReadSecAttribute(CEventContext& c);

}  // namespace qxa

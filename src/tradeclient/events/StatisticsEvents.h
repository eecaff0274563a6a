#pragma once
// Events 6 (STATLINE) and 94 (R_SEC_PARAM): a board's statistics as values of
// the parameter columns, and a security's masked parameters.
namespace qxa {

struct CEventContext;

void ReadOneStatLine(CEventContext& c);
void ReadSecParam(CEventContext& c);

}  // namespace qxa

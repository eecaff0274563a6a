#pragma once
// Events 86 and 87, R_SEC_VERIFY and R_SEC_INIT: the server's answer to a security check.
namespace qxa {

struct CEventContext;

void ReadSecInitEvent(CEventContext& c);

}  // namespace qxa

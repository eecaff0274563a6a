#pragma once
// Events 50 and 51: a client's depository or money position changed.
namespace qxa {

struct CEventContext;

void ReadDepoChange(CEventContext& c);
void ReadMoneyChange(CEventContext& c);

}  // namespace qxa

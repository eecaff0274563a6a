#pragma once
// Events 52 and 110: a board record and an EDP rate.
namespace qxa {

struct CEventContext;

// R_BOARD: one board record, stored when its slot allows; the reply's
// reader context is taken anew for the readers after it.
void ReadBoardEvent(CEventContext& c);
void ReadEdpRate(CEventContext& c);

}  // namespace qxa

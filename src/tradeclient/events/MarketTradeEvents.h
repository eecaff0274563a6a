#pragma once
// Events 8 (R_ALLTRADE) and 9 (history): the market's trades and the candles
// a history request brings.
namespace qxa {

struct CEventContext;

// One market trade, kept in the batch unless it is not newer than the board's last.
void ReadAllTrade(CEventContext& c);
// A security's candles of one kind, newest first, merged into the board's series.
void ReadHistory(CEventContext& c);

}  // namespace qxa

#pragma once
// Event 90, TICK: a list of ticks.
namespace qxa {

struct CEventContext;

void ReadTicks(CEventContext& c);

}  // namespace qxa

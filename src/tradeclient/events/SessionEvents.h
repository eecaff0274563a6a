#pragma once
// The small events that set a session value or bring a notice: events 22,
// 23, 24, 25, 57, 61, 66, 79 and 107.
namespace qxa {

struct CEventContext;

void ReadSupervisor(CEventContext& c);
void ReadPipeStatus(CEventContext& c);
void ReadOvernight(CEventContext& c);
void ReadPasswordResult(CEventContext& c);
void ReadOptionExpiration(CEventContext& c);
void ReadServerDate(CEventContext& c);
void ReadCurrencyRate(CEventContext& c);
void ReadServerDelay(CEventContext& c);
void ReadFortsSession(CEventContext& c);

}  // namespace qxa

#pragma once
// The readers of the main data events that carry messages, news, session
// values, uploads, position changes, system parameters, ticks and security
// checks, and the rules they share that tests check on their own. Each reader
// starts after its event code; EventTable.cpp registers them by code.
#include <cstdint>

namespace qxa {

struct CEventContext;

// Event 1.
void ReadServerMessage(CEventContext& c);
// Events 22, 23, 24, 25, 57, 61, 66, 79, 107.
void ReadSupervisor(CEventContext& c);
void ReadPipeStatus(CEventContext& c);
void ReadOvernight(CEventContext& c);
void ReadPasswordResult(CEventContext& c);
void ReadOptionExpiration(CEventContext& c);
void ReadServerDate(CEventContext& c);
void ReadCurrencyRate(CEventContext& c);
void ReadServerDelay(CEventContext& c);
void ReadFortsSession(CEventContext& c);
// Event 32.
void ReadUpload(CEventContext& c);
// Events 50 and 51.
void ReadDepoChange(CEventContext& c);
void ReadMoneyChange(CEventContext& c);
// Events 52 and 110.
void ReadBoardEvent(CEventContext& c);
void ReadEdpRate(CEventContext& c);
// Events 53 and 54.
void ReadNews(CEventContext& c);
void ReadNewsUpload(CEventContext& c);
// Event 91.
void ReadSysParams(CEventContext& c);
// Event 90.
void ReadTicks(CEventContext& c);
// Events 86 and 87.
void ReadSecInitEvent(CEventContext& c);

// A message's time: a server wall time (its day is the server's calendar day)
// or, below one day, a time of the session's day. The packed date and the
// seconds of the day.
struct CMessageMoment {
    uint16_t date = 0;
    int32_t time = 0;
};
CMessageMoment MessageMoment(int32_t wireTime, uint16_t sessionDate);
// The packed date of a wall time's calendar day; 0 outside the years the
// packed form holds (2000 to 2127).
uint16_t PackedDateOf(int64_t wallTime);

// The price deviation parameter as the event's value: × 100, rounded half away
// from zero and held to the 16 bits the value travels in, widened with its sign.
int32_t PriceDeviationValue(double percent);

}  // namespace qxa

#pragma once
// Event 1, R_MSG: a text message of the server, and the rule for its time.
#include <cstdint>

namespace qxa {

struct CEventContext;

void ReadServerMessage(CEventContext& c);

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

}  // namespace qxa

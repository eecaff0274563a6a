#pragma once
// Event 91, R_SYSPARAMS: the server's system parameters.
#include <cstdint>

namespace qxa {

struct CEventContext;

void ReadSysParams(CEventContext& c);

// The price deviation parameter as the event's value: × 100, rounded half away
// from zero and held to the 16 bits the value travels in, widened with its sign.
int32_t PriceDeviationValue(double percent);

}  // namespace qxa

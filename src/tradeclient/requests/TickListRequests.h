#pragma once
// RQ_TICKS (13): the ticks of a list of securities after a trade number each.
#include <cstdint>

#include "model/TickRequest.h"

namespace qxa {

class CSocketStream;
class CTSClient;

// Sends the request only in its send state (the state then rises by one
// after the request and again after the reply), its ticks replacing those the
// record held; returns the number of ticks the record holds. Holds the
// session's lock; a failure is logged with the stream's trace and thrown.
uint32_t TicksRequest(CTSClient& session, CTicksRequest& request);

// The reply's ticks into the record (the trade number and time are running
// sums; a running time of 0 is `now`): nullptr, or the failure's text.
const char* ReadTicksReply(CSocketStream& stream, CTicksRequest& request, int32_t now);

}  // namespace qxa

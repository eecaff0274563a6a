#pragma once
// Candles on demand: RQ_HISTORY_EXT for one candle kind of a security on a board.
#include <cstdint>

namespace qxa {

class CTSClient;

struct CHistoryRequest {
    uint16_t secid = 65535;
    uint16_t board = 65535;
    uint8_t kind = 0;       // the candle kind's id
    int32_t position = -1;  // -1 from the start; 0 on from what the client holds
    uint16_t count = 0;     // candles asked for; 0 ends the kind's subscription
    int32_t last = 0;
};

// 1 when the request went out; 0 when it did not: no session, no accepted
// snapshot, a security the cache does not hold (the stream is not touched),
// or a failed exchange (the session then ends).
uint32_t GetHistoryData(CTSClient& session, const CHistoryRequest& request);
// The exchange and what it leaves in the board's candle series
// (NoteHistoryRequest); it takes the lock itself. Throws "RQ_HISTORY_EXT: send
// failed " or the executor's failure.
uint32_t HistoryExtRequest(CTSClient& session, const CHistoryRequest& request);

}  // namespace qxa

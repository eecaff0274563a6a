#pragma once
// The `candles` message: the candles of one security, board and candle kind that
// a history answer brought, one message per kind:
//   <candles secid="N" board="B" seccode="S" period="K" status="T">\n
//   <candle date=".." open=".." close=".." high=".." [oi=".."] low=".." volume=".."/>\n
//   ...</candles>
// status is the state of the board's series of that kind in the cache (0 to 3 as
// the history answer ended it).
#include <cstdint>
#include <string>
#include <vector>

#include "cache/securities/CandleSeries.h"

namespace qxa {

class CMainData;
class CTSCache;
class IOutputHost;

// The message of one series, or empty when nothing is to be sent: the cache
// does not hold the security, or holds no series of the kind for the board. A
// security without market data for the board is reported to the client as the
// history error.
void SendCandles(IOutputHost& host, const CTSCache& cache, uint16_t secid, uint8_t kind, uint16_t board,
                 const std::vector<CCandle>& candles, bool utcTime);

// Every series of the batch's market data, by security, board and the cache's
// candle kinds in their order, that holds candles of the poll.
void SendBatchCandles(IOutputHost& host, const CTSCache& cache, CMainData& batch, bool utcTime);

}  // namespace qxa

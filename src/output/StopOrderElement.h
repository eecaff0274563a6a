#pragma once
// The `stoporder` element of the `orders` message: one stop order as the cache
// holds it when the batch is written.
//   <stoporder transactionid="N">[<activeorderno>..</activeorderno>]<secid>..</secid>
//   <union>..</union><board>..</board><seccode>..</seccode><client>..</client>
//   <buysell>..</buysell>[<canceller>..</canceller>][<alltradeno>..</alltradeno>]
//   [<validbefore>..</validbefore>]<author>..</author>[<accepttime>..</accepttime>]
//   [<linkedorderno>..</linkedorderno>][<expdate>..</expdate>]<status>..</status>
//   [<stoploss usecredit="yes|no">..</stoploss>][<takeprofit usecredit="yes|no">..</takeprofit>]
//   <withdrawtime>..</withdrawtime>[<result>..</result>]</stoporder>
// Every text from the server is escaped.
#include <cstdint>
#include <set>
#include <string>

#include "model/TradeStop.h"

namespace qxa {

struct COrderChange;
class CTSCache;
class IOutputHost;

// What the element shows besides the stop order, copied from the cache in one visit.
struct StopShown {
    CTradeStop stop;
    uint8_t decimals = 0;  // of the stop order's board
    std::string secCode;   // "????????????" for a security without a code
    std::string boardCode;
    std::string clientCode;
    std::string unionCode;  // empty for a client without a union
};

// Appends the element. Moments are converted with the server's zone from the
// cache; the cache's lock is taken for that alone.
void AppendStopOrderXml(std::string& out, const StopShown& shown, bool utcTime, const CTSCache& cache);

// The element of one change of a stop order (kinds 20 and 23), appended to
// `out` unless `written` holds the stop order already; it marks the client's
// positions and names its union as touched. Throws, with nothing appended,
// when the stop order, its security or its client is not in the cache.
void WriteStopOrderChange(IOutputHost& host, const CTSCache& cache, const COrderChange& change, bool utcTime,
                          std::set<uint32_t>& written, std::string& out);

}  // namespace qxa

#pragma once
// The `trade` element of the `trades` message: one of the client's own trades
// as the cache holds it when the batch is written.
//   <trade><secid>..</secid><tradeno>..</tradeno><orderno>..</orderno><board>..</board>
//   <seccode>..</seccode><client>..</client><buysell>..</buysell><union>..</union><time>..</time>
//   <brokerref>..</brokerref><value>..</value><comission>..</comission><price>..</price>
//   <quantity>..</quantity><items>..</items><yield>..</yield><currentpos>..</currentpos>
//   <accruedint>..</accruedint><tradetype>..</tradetype><settlecode>..</settlecode>
//   [<bypass>..</bypass>][<venue>..</venue>]</trade>
// Every text and letter is escaped; money keeps all its digits.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/TradeTrade.h"

namespace qxa {

class CTSCache;

// What the element shows besides the trade, copied from the cache in one visit.
// The codes both trade elements show after the trade's numbers.
struct TradeCodes {
    std::string secCode;  // "????????????" for a security without a code
    std::string boardCode;
    std::string clientCode;
};

struct TradeShown : TradeCodes {
    CTradeTrade trade;
    uint8_t decimals = 0;    // of the board's pit, else the security's default
    int32_t zoneOffset = 0;  // the security's, seconds
    int64_t items = 0;       // the quantity in pieces
    int64_t currentPos = 0;  // the client's position in the security; 0 when none is held
    std::string unionCode;   // empty for a client without a union
    std::string brokerRef;   // the note's text with notes on, else the trade's own reference
};

// The numbers, codes and side both trade elements open with.
void AppendTradeHead(std::string& out, const CTradeTrade& trade, const TradeCodes& shown);

// Appends the element; with utc_time the trade's moment is shown in UTC by the security's zone.
void AppendTradeXml(std::string& out, const TradeShown& shown, bool utcTime, const CTSCache& cache);

}  // namespace qxa

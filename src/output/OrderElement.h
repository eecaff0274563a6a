#pragma once
// The `order` element of the `orders` message: one order as the cache holds it
// when the batch is written.
//   <order transactionid="N"><orderno>..</orderno><secid>..</secid><union>..</union>
//   <board>..</board><seccode>..</seccode><client>..</client><status>..</status>
//   <buysell>..</buysell>[<time>..</time>][<expdate>..</expdate>][<origin_orderno>..</origin_orderno>]
//   [<accepttime>..</accepttime>]<brokerref>..</brokerref><value>..</value><accruedint>..</accruedint>
//   <settlecode>..</settlecode><balance>..</balance><price>..</price><quantity>..</quantity>
//   <hidden>..</hidden><yield>..</yield><withdrawtime>..</withdrawtime>
//   <condition>..</condition>[<conditionvalue>..</conditionvalue><validafter>..</validafter>
//   <validbefore>..</validbefore>]<maxcomission>..</maxcomission><within_pos>..</within_pos>
//   <result>..</result></order>
// Every text, from the server or from the client's own notes, is escaped.
#include <cstdint>
#include <string>

#include "model/TradeOrder.h"

namespace qxa {

class CTSCache;

// What the element shows besides the order, copied from the cache in one visit.
struct OrderShown {
    CTradeOrder order;
    uint8_t market = 0;      // the security's market
    uint8_t decimals = 0;    // of the board's pit, else the security's default
    int32_t accruedInt = 0;  // the board's, two decimals
    int32_t zoneOffset = 0;  // the security's, seconds
    std::string secCode;     // "????????????" for a security without a code
    std::string boardCode;
    std::string clientCode;
    std::string unionCode;  // empty for a client without a union
    std::string brokerRef;  // the note's text with notes on, else the order's own reference
};

// The valid-before moments that mean "till cancelled": the one the server sends
// and the one an order placed through this library carries.
inline constexpr int32_t kTillCancelled = 0xFFFFFF;
inline constexpr int32_t kTillCancelledAllBits = -1;

// A Time condition's value of midnight UTC is a date, shown as it is; any other
// value is a moment, shown in UTC with utc_time on.
bool IsDateOnlyConditionTime(uint32_t value);

// Hundredths as a decimal text: no point for a whole value, otherwise the
// hundredths without a trailing zero (1234567 gives 12345.67, 1234500 gives 12345).
void AppendHundredths(std::string& out, int64_t hundredths);

// Appends the element. Moments without a security of their own are converted
// with the server's zone from the cache; the cache's lock is taken for that alone.
void AppendOrderXml(std::string& out, const OrderShown& shown, bool utcTime, const CTSCache& cache);

}  // namespace qxa

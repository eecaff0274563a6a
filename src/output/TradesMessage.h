#pragma once
// The `trades` message of a batch: <trades>...</trades>, one `trade` element for
// each own trade the batch names, in the batch's order. The batch names trades
// by number and side; each element shows the trade as the cache holds it when
// the batch is written, and a trade named twice is written once.
//
// Besides the text, each trade marks its client's positions to be reported,
// names its client's union as touched by the batch and, with notes on, keeps
// the trade's moment with the note of its order. With autopos on a Ready
// connection, the clients that traded on the derivatives markets have their
// positions marked changed, to be asked for again, once the message is out.
//
// A trade that cannot be written (it, its security or its client is not in the
// cache) is logged under the block's name and the others are still written;
// every lookup comes before the element's first character.
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/TradeTrade.h"

namespace qxa {

class CTSCache;
class IOutputHost;

inline constexpr uint16_t kTradesMessageKind = 3;

// Pushes the `trades` message (kind 3) when at least one element was written;
// a failing trade is logged as "Exception: `block`; err: ..." with `line`.
void SendTrades(IOutputHost& host, const CTSCache& cache, const std::vector<CTradeKey>& trades, std::string_view block,
                uint32_t line);

}  // namespace qxa

#pragma once
// The `ustrades` message of a batch: <ustrades>...</ustrades>, one `ustrade`
// element for each US-form trade the batch names, in the batch's order. The
// batch names trades by number and side; each element shows the trade as the
// cache holds it when the batch is written, so a trade that came and changed in
// one poll is written once, in its final state.
//
// Besides the text, each trade marks its client's positions to be reported,
// names its client's union as touched by the batch and, with notes on, keeps
// the moment of the trade's day with the note of its order.
//
// A trade that cannot be written is logged under the block's name and the
// others are still written.
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/TradeTrade.h"

namespace qxa {

class CTSCache;
class IOutputHost;

inline constexpr uint16_t kUsTradesMessageKind = 0;

// Pushes the `ustrades` message (kind 0) when at least one element was written;
// a failing trade is logged as "Exception: `block`; err: ..." with `line`.
void SendUsTrades(IOutputHost& host, const CTSCache& cache, const std::vector<CTradeKey>& trades,
                  std::string_view block, uint32_t line);

}  // namespace qxa

#pragma once
// The market-data commands (see CommandHandler for the contract). Each asks the
// server for a stream or a block of data and returns; the data arrive later as
// quotations, quotes, alltrades, ticks and candles messages.
//   subscribe / unsubscribe: the sections "alltrades", "quotations" and "quotes",
//     each a list of `security` (board and seccode) or `secid` elements;
//   subscribe_ticks: `security` elements with their first trade number, and a filter;
//   gethistorydata: the candles of one kind of a security on a board.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml.h>

#include "model/UniSec.h"
#include "tradeclient/requests/HistoryRequests.h"
#include "tradeclient/requests/TickRequests.h"

namespace qxa {

class CommandContext;
class CTSCache;

// The answer's message when the session did not send the request: not logged
// in, the first snapshot not yet taken, or the exchange failed.
inline constexpr std::string_view kRequestNotSent = "The request was not sent to the server.";

// What the subscription commands hand on to the session.
struct SubscriptionSink {
    std::function<void(const CUniSec&)> update;        // records one change
    std::function<bool()> send;                        // sends the recorded changes; true when sent
    std::function<void(std::string_view text)> error;  // an <error> message to the client
};
using TicksSender = std::function<bool(uint8_t filter, const std::vector<TicksSubscriptionEntry>&)>;
using HistorySender = std::function<bool(const CHistoryRequest&)>;

// The commands' steps over the cache and what hands their requests on. A
// security that cannot be named costs subscribe an <error> message, not the
// command; its answer is whether the changes were sent.
bool ChangeSubscription(const TiXmlElement& command, const CTSCache& cache, int32_t change,
                        const SubscriptionSink& sink, std::string& output);
bool RequestTicks(const TiXmlElement& command, const CTSCache& cache, const TicksSender& send, std::string& output);
// `send` runs only for a request the checks let through; the kind's first use
// on the board is counted after it went out.
bool RequestHistory(const TiXmlElement& command, CTSCache& cache, const HistorySender& send, std::string& output);

// The registered handlers: each runs under the write side of the trade client's lock.
bool SubscribeCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool UnsubscribeCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool SubscribeTicksCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool GetHistoryDataCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

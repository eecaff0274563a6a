#pragma once
// get_max_buy_sell_tplus: how many pieces of each asked security one client
// could still buy and sell, from the united-portfolio calculation restricted
// to those securities, as one max_buy_sell_tplus message.
#include <string>

#include <tinyxml.h>

#include "commands/UnitedPortfolioCalc.h"

namespace qxa {

class CommandContext;

// The message for the command's `client` and its `security` (market and code)
// or, when none of those is held, `secid` children; false with the refusal's
// text in `output`. Securities that cannot be identified by market and code are
// told as errors and left out. No lock of the trade client is held here: the
// calculation takes its own, so the data refresh goes on meanwhile.
bool BuildMaxBuySell(CommandContext& context, const TiXmlElement& command, const UnitedPortfolioCalc& calc,
                     std::string& message, std::string& output);

// The registered handler: the trade client's calculation, the message to the
// client through the callback.
bool GetMaxBuySellCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

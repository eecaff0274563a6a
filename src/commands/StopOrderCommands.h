#pragma once
// The stop order commands (see CommandHandler for the contract):
//   newstoporder: a stop-loss part, a take-profit part or both, on one security
//     for one client, held by the server until its price crosses the condition;
//     it runs in the order command frame and answers with the `transactionid`
//     of the accepted transaction;
//   cancelstoporder: withdraws a stop order by its transaction id.
#include <cstdint>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "commands/OrderCommandFrame.h"

namespace qxa {

class CommandContext;

// The command's work, over the cache and the sender; the caller holds the trade
// client's lock.
std::optional<uint32_t> NewStopOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output);

bool NewStopOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool CancelStopOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

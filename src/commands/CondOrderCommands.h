#pragma once
// newcondorder (see CommandHandler for the contract): a limit or market order
// the server holds back until its condition on the bid, the ask, the last
// price, a time or a cover level is met, within an optional validity window.
// It runs in the order command frame and answers with the `transactionid` of
// the accepted transaction.
#include <cstdint>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "commands/OrderCommandFrame.h"

namespace qxa {

class CommandContext;

// The command's work, over the cache and the sender; the caller holds the trade
// client's lock.
std::optional<uint32_t> NewCondOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output);

bool NewCondOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

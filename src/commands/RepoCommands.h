#pragma once
// The REPO order commands (see CommandHandler for the contract), negotiated
// deals with a named counterparty that run in the order command frame and
// answer with the `transactionid` of the accepted transaction:
//   newrepoorder: a negotiated REPO order with a price and a REPO rate, on a
//     security that has a board taking REPO orders;
//   newmrepoorder: a REPO order defined by its value, with an optional term,
//     discounts and the blocking of the securities.
#include <cstdint>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "commands/OrderCommandFrame.h"

namespace qxa {

class CommandContext;

std::optional<uint32_t> NewRepoOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output);
std::optional<uint32_t> NewExtRepoOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output);

bool NewRepoOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool NewExtRepoOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

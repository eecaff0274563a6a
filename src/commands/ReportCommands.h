#pragma once
// The trade report command (see CommandHandler for the contract):
//   newreport4: a report on one to four trades of the session, each named by
//     its trade number with a side; it runs in the order command frame and
//     answers with the `transactionid` of the accepted report, which is kept
//     among the orders until the server's report replaces it.
#include <cstdint>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "commands/OrderCommandFrame.h"

namespace qxa {

class CommandContext;

std::optional<uint32_t> NewReport4(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output);

bool NewReport4Command(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

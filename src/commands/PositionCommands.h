#pragma once
// Handlers of the commands that ask for a client's derivatives holdings and
// limits (see CommandHandler for the contract). Both only queue the request: the
// WorkUp thread asks the server and the answer comes through the callback.
#include <string>

#include <tinyxml.h>

namespace qxa {

class CommandContext;

// get_forts_positions [client="CODE"]: the holdings of the client, or of every
// client without the attribute. A code the cache does not hold (also an empty
// one) fails with "Unknown client specified.".
bool GetFortsPositionsCommand(CommandContext& context, TiXmlElement& command, std::string& output);
// get_client_limits client="CODE": the client's limits. Without a code "Client
// not specified.", a code the cache does not hold "Wrong client specified".
bool GetClientLimitsCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

#pragma once
// Handlers of the reference and service commands (see CommandHandler for the contract).
#include <string>

#include <tinyxml.h>

namespace qxa {

class CommandContext;

// get_connector_version: sends "<connector_version>6.19.2.21.8</connector_version>"
// to the client through the callback; needs no connection.
bool GetConnectorVersion(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

#pragma once
// The set_csp command (see CommandHandler for the contract).
#include <string>

#include <tinyxml.h>

namespace qxa {

class CommandContext;

// set_csp: the `csp` child of the command into the dispatcher's crypto provider
// settings, for the connections that follow; refused while connected.
bool SetCspCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

#pragma once
// The connect, authenticate and disconnect commands (see CommandHandler for the
// contract). They start and stop a connection under the dispatcher's state mutex;
// what the connection does afterwards reaches the client through the callback.
#include <string>

#include <tinyxml.h>

namespace qxa {

class CommandContext;

// connect: the current state's answer; from Disconnected the parameters are read and
// the connection's thread started, the login runs on it.
bool ConnectCommand(CommandContext& context, TiXmlElement& command, std::string& output);
// authenticate: the `pin` of the second login step, only while the connection waits for it.
bool AuthenticateCommand(CommandContext& context, TiXmlElement& command, std::string& output);
// disconnect: the current state's answer; when accepted, returns once the
// connection's thread has ended.
bool DisconnectCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

#pragma once
// Handlers of the service commands that need a ready connection (see CommandHandler
// for the contract).
#include <string>

#include <tinyxml.h>

namespace qxa {

class CommandContext;

// server_status: the WorkUp thread sends the overnight and the server status.
bool ServerStatusCommand(CommandContext& context, TiXmlElement& command, std::string& output);
// get_markets: the WorkUp thread sends the markets message.
bool GetMarketsCommand(CommandContext& context, TiXmlElement& command, std::string& output);
// get_server_id: sends <current_server id="N"/>, N the id the server status carries.
bool GetServerIdCommand(CommandContext& context, TiXmlElement& command, std::string& output);
// get_servtime_difference: measures the server's clock once more and answers with
// the result attribute diff, the server's time minus ours in whole seconds (0 before
// any measurement).
bool GetServerTimeDifferenceCommand(CommandContext& context, TiXmlElement& command, std::string& output);

// A posting command whose request could not be queued (the WorkUp thread is gone or
// its queue is full): the client would wait for an answer that never comes.
extern const char* const kRequestNotQueuedText;

}  // namespace qxa

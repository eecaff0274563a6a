#pragma once
// The securities commands (see CommandHandler for the contract).
#include <string>

#include <tinyxml.h>

namespace qxa {

class CommandContext;

// get_securities: the WorkUp thread sends every security the cache holds as
// one `securities` message; the command answers once the request is queued.
bool GetSecuritiesCommand(CommandContext& context, TiXmlElement& command, std::string& output);

// get_securities_info: one `sec_info` message per security named by a
// `security` element (`market` and `seccode`) or a `secid` element, its
// details asked of the server first when the cache lacks it; a security
// the cache does not hold gets an `error` message and the others go on.
bool GetSecuritiesInfoCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

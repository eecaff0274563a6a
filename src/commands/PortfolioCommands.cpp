/*
 * Sends a constant message for each of two commands and reports success without reading the
 * command or writing the output text.
 */
#include "commands/PortfolioCommands.h"

#include "dispatcher/CommandContext.h"

namespace qxa {

bool GetPortfolioCommand(CommandContext& context, TiXmlElement&, std::string&) {
    context.SendToClient("<portfolio_tplus/>");
    return true;
}

bool GetUnitedPortfolioCommand(CommandContext& context, TiXmlElement&, std::string&) {
    context.SendToClient("<united_portfolio/>");
    return true;
}

}  // namespace qxa

#pragma once
// get_portfolio and get_united_portfolio: each sends one fixed, empty element;
// the money-and-collateral portfolio is get_mc_portfolio's.
#include <string>

#include <tinyxml.h>

namespace qxa {

class CommandContext;

// "<portfolio_tplus/>" to the client; the command's content is not read.
bool GetPortfolioCommand(CommandContext& context, TiXmlElement& command, std::string& output);
// "<united_portfolio/>" to the client; the command's content is not read.
bool GetUnitedPortfolioCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

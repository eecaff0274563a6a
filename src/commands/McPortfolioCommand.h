#pragma once
// get_mc_portfolio: the money-and-collateral portfolio of one client or one
// union as one mc_portfolio message, computed locally from the cache.
#include <string>

#include <tinyxml.h>

#include "commands/UnitedPortfolioCalc.h"

namespace qxa {

class CommandContext;
class CTSCache;

// The section mask of the command's switches: 63 less each of currency, asset,
// money, depo and registers given exactly as "false".
uint32_t McPortfolioSections(const TiXmlElement& command);

// The message for the command's `union` or `client`; false with the refusal's
// text in `output`, and nothing in `message`, on any failure.
bool BuildMcPortfolio(const TiXmlElement& command, const CTSCache& cache, const UnitedPortfolioCalc& calc,
                      std::string& message, std::string& output);

// The message text of a record; false with the refusal's text in `output` when
// a money row names a market the cache does not hold.
bool WriteMcPortfolio(const CUnitedPortfolio& record, const CTSCache& cache, std::string& message, std::string& output);

// The registered handler: the trade client's calculation, the message to the
// client through the callback.
bool GetMcPortfolioCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

#pragma once
// get_united_equity and get_united_go: one figure of a union's united
// portfolio each (its equity, its margin), as one message.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <tinyxml.h>

#include "model/UnitedPortfolio.h"

namespace qxa {

class CommandContext;
class CTSClient;

// The trade client's reduction of a union's portfolio to its equity and margin:
// 0 with the record, else a result code with its text in `error`.
using UnitedEquityCalc =
    std::function<int32_t(const std::string& unionCode, std::string& error, std::unique_ptr<CUnitedEquity>& result)>;

enum class UnitedFigure { Equity, Go };

// <united_equity union="U"><equity>1500.00</equity></united_equity>, or
// united_go with go; false with the refusal's text in `output`.
bool BuildUnitedFigure(UnitedFigure figure, const TiXmlElement& command, const UnitedEquityCalc& calc,
                       std::string& message, std::string& output);

// The trade client's own reduction (GetUnitedEquity).
UnitedEquityCalc TradeClientEquityCalc(CTSClient& session);

// The registered handlers: the trade client's calculation, the message to the
// client through the callback.
bool GetUnitedEquityCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool GetUnitedGoCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

#pragma once
// get_portfolio_mct: the portfolio of one multi-currency client as one
// portfolio_mct message, computed locally from the client's margin record.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <tinyxml.h>

#include "model/PortfolioMct.h"

namespace qxa {

class CTSCache;
class CommandContext;

// The trade client's calculation for a client code: 0 with the record, else a
// result code with its text in `error`.
using PortfolioMctCalc =
    std::function<int32_t(const std::string& clientCode, std::string& error, std::unique_ptr<CPortfolioMct>& result)>;

// The message for the command's `client`; false with the refusal's text in
// `output`, and nothing in `message`, on any failure.
bool BuildPortfolioMct(const TiXmlElement& command, const CTSCache& cache, const PortfolioMctCalc& calc,
                       std::string& message, std::string& output);

// get_portfolio_mct: the portfolio_mct message of the command's client, from
// the trade client's CalcPortfolioMCT, sent to the client.
bool GetPortfolioMctCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa

#pragma once
// What the portfolio commands ask of the trade client's united-portfolio
// calculation: the client's or the union's code (never both), the sections
// wanted and the securities to include; 0 with the record, or a result code
// with its text in `error`.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/UnitedPortfolio.h"

namespace qxa {

class CTSClient;

// The calculation refused a parameter (an unknown or mismatched client or union).
inline constexpr int32_t kPortfolioWrongParameters = -2005;

struct UnitedPortfolioAsk {
    std::string clientCode;
    std::string unionCode;
    uint32_t sections = 0;
    std::string securityList;  // "BOARD:CODE,BOARD:CODE"
};

using UnitedPortfolioCalc = std::function<int32_t(const UnitedPortfolioAsk& ask, std::string& error,
                                                  std::unique_ptr<CUnitedPortfolio>& result)>;

// The trade client's own calculation (CalcUnitedPortfolio).
UnitedPortfolioCalc TradeClientPortfolioCalc(CTSClient& session);

// The refusal text of a failed calculation: its own text when it gave one,
// else the text of its kind.
std::string PortfolioFailureText(int32_t code, const std::string& error, const char* wrongParameters,
                                 const char* otherwise);

}  // namespace qxa

#pragma once
// A multi-currency client's portfolio grouped by underlying into option
// strategies (CalcGroupedPortfolio), as plain records for an automation host.
// Money figures are in currency units; prices in hundredths of one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

class CTSClient;

namespace automation {

// The names of the strategy kinds, by kind.
inline constexpr std::array<const char*, 12> OptionStrategyNames{
    "None",        "Covered Call",   "Debit Call Spread", "Credit Call Spread", "Debit Put Spread", "Credit Put Spread",
    "Covered Put", "Short Straddle", "Naked Call",        "Naked Put",          "Long Call",        "Long Put"};

struct GroupedLeg {
    std::string code;
    int64_t quantity = 0;  // signed units of the security in the strategy's units
    double price = 0.0;
    double value = 0.0;  // what one unit of it requires on its own
};

struct GroupedStrategy {
    std::string name;  // OptionStrategyNames of the kind
    uint32_t kind = 0;
    uint32_t quantity = 0;  // units
    double requirement = 0.0;
    double value = 0.0;  // of the legs
    std::vector<GroupedLeg> legs;
};

// A holding no strategy covers.
struct GroupedPosition {
    std::string code;
    int64_t quantity = 0;
    double unitValue = 0.0;
    double price = 0.0;
    double value = 0.0;  // unitValue x quantity
};

struct GroupedUnderlying {
    std::string code;
    double price = 0.0;
    double requirement = 0.0;  // of its strategies
    double value = 0.0;        // of their legs
    double saving = 0.0;       // value less requirement
    double uncovered = 0.0;    // the value of the holdings no strategy covers
    std::vector<GroupedStrategy> strategies;
    std::vector<GroupedPosition> others;
};

struct CGroupedPortfolio {
    std::string client;         // at most 12 characters
    double moneyCapital = 0.0;  // opening money less commission, bought and sold money
    double marginMoney = 0.0;
    double capital = 0.0;  // money capital and long less short positions, in hundredths as computed
    double regTRequirement = 0.0;
    double openingVariation = 0.0;
    double tradingVariation = 0.0;
    std::vector<GroupedUnderlying> groups;
};

// Shared lock: 0 with the portfolio; -2009 after a failed request ended the
// session; -2014 ("No data.") without the client's margin record; -2005 with
// text 8 ("szClient") for an unknown client or one not of the multi-currency
// kind; -2000 when it could not be built (the session then ends).
int32_t GetGroupedPortfolio(CTSClient& session, const char* client, std::string& error, CGroupedPortfolio& out);

}  // namespace automation

}  // namespace qxa

#pragma once
// What the margin figures need from the rooms above the cache: an instrument's
// trading flags and coefficients under a client's risk template, the RegT
// requirement of a set of legs, and the option price model. The risk room
// provides them; the cache only declares their shape. Each may be left empty:
// no template lookup gives the defaults (the security's base coefficient times
// the client's margin percent, every flag allowed), no RegT calculation gives
// a RegT requirement of 0 (with a log line when a given calculation refuses).
// They run inside the cache's lock (CTSCache::Read): they may take the risk
// template store's lock, which comes after it, and nothing taken before it;
// they send no request.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cache/securities/Security.h"
#include "model/ClientRecord.h"
#include "model/SecurityData.h"

namespace qxa {

// An instrument's risk under a template: the flag byte (bits 0-3 the values of
// the four rights, bits 4-7 their presence; none allows every right) and the
// four coefficients, each absent when the template does not give it.
struct CInstrumentMarginRisk {
    std::optional<uint8_t> flags;
    std::optional<double> longRate;
    std::optional<double> shortRate;
    std::optional<double> reserveLongRate;
    std::optional<double> reserveShortRate;
};

// The risk of the security for the client under the template of that id (0:
// the client has none, an empty template's built-in values apply).
using MarginRiskFn =
    std::function<CInstrumentMarginRisk(uint8_t templateId, const CSecurityData& security, const CClient& client)>;

// One position as a RegT leg, in currency units.
struct CRegTLeg {
    std::string code;        // "????????????" when the security has none
    std::string underlying;  // the underlying security's code
    int64_t buyOrders = 0;   // pieces in buy orders
    int64_t sellOrders = 0;  // pieces in sell orders
    int64_t quantity = 0;    // signed position
    int64_t lotSize = 1;
    double optionValue = 0.0;  // a US option's theoretical value; 0 otherwise
    double price = 0.0;        // a US option's underlying price; otherwise the security's price
    double strike = 0.0;
    double coefficientA = 0.0;  // long coefficient
    double coefficientB = 0.0;  // short coefficient
    int64_t daysToExpiry = 0;
    char legType = 'S';  // 'C' US call, 'P' US put, 'S' anything else
};

// The RegT maximum requirement of the legs in currency units; none when the
// calculation refused them.
using RegTRequirementFn = std::function<std::optional<double>(const std::vector<CRegTLeg>& legs)>;

struct CMarginServices {
    MarginRiskFn instrumentRisk;
    RegTRequirementFn regTRequirement;
    OptionPriceFn optionPrice = nullptr;  // for the theoretical value of kind-17 options
};

}  // namespace qxa

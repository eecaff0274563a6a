#pragma once
// Whether a change of the pipe status opened the gate of a market that has
// securities: then the poll fetches the risk template again.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/ReferenceRecords.h"

namespace qxa {

// Markets taken into account: the first 19 of the list.
inline constexpr uint32_t kGateMarkets = 19;

// The lowest market (by its place in the list) whose gate flag is set, whose
// bit the pipe status turned on, and from which a security is known. A market
// i below 16 is opened by bit i of either half of the status word; the markets
// from 16 on by their own bit of the word.
std::optional<uint8_t> FindOpenedGate(const std::vector<CMarket>& markets, uint32_t pipeAtStart, uint32_t pipeNow,
                                      const std::function<bool(uint8_t market)>& hasNoSecurityFrom);

}  // namespace qxa

// Which market's gate a change of the pipe status opened.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "tradeclient/poll/GateCheck.h"

using namespace qxa;

namespace {

// Runs FindOpenedGate over a table of small market lists and status words. Each row builds its
// markets through Markets, passes the word before and after a change together with a predicate for
// markets that have no securities, and compares the market id that comes back, or its absence,
// with the row.
std::vector<CMarket> Markets(uint32_t count, const std::set<uint32_t>& gated) {
    std::vector<CMarket> markets(count);
    for (uint32_t i = 0; i < count; ++i) {
        markets[i].id = static_cast<uint8_t>(i);
        markets[i].pipeFlag = gated.count(i) ? 1 : 0;
    }
    return markets;
}

struct GateCase {
    const char* name;
    uint32_t count;
    std::set<uint32_t> gated;
    // The word is 32 bits wide and, with 4 markets, either half can open one: 1u << 2 and 1u << 18
    // (2 + 16) both give market 2. A bit already set in before opens nothing.
    uint32_t before, after;
    std::set<uint32_t> withoutSecurities;
    std::optional<uint8_t> opened;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class Gate : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gate, OpensTheLowestGatedMarketWithSecurities) {
    const GateCase& c = GetParam();
    // A predicate that answers true rules the market out. With after = 0b110 markets 1 and 2 both
    // change, market 1 has no securities, so 2 comes back.
    const auto opened = FindOpenedGate(Markets(c.count, c.gated), c.before, c.after,
                                       [&](uint8_t m) { return c.withoutSecurities.count(m) != 0; });
    EXPECT_EQ(opened, c.opened);
}

INSTANTIATE_TEST_SUITE_P(GateCheck, Gate,
                         ::testing::Values(GateCase{"LowHalfBit", 4, {2}, 0, 1u << 2, {}, 2},
                                           GateCase{"HighHalfBit", 4, {2}, 0, 1u << 18, {}, 2},
                                           GateCase{"BitAlreadySet", 4, {2}, 1u << 2, 1u << 2, {}, std::nullopt},
                                           GateCase{"MarketWithoutGateFlag", 4, {1}, 0, 1u << 2, {}, std::nullopt},
                                           GateCase{"NoSecurityFromTheMarket", 4, {1, 2}, 0, 0b110, {1}, 2},
                                           GateCase{"MarketBeyondTheList", 2, {0, 1}, 0, 1u << 3, {}, std::nullopt},
                                           // Markets 16 to 18 are opened by their own bit of the word.
                                           GateCase{"Market16", 19, {16}, 0, 1u << 16, {}, 16},
                                           GateCase{"Market18", 19, {18}, 0, 1u << 18, {}, 18},
                                           GateCase{
                                               "Market19IsBeyondTheTable", 20, {19}, 0, 1u << 19, {}, std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

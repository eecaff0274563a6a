#pragma once
// The replies of RQ_CLIENT_HOLDINGS (42) and RQ_CLIENT_LIMITS (43) as the test
// server writes them: one page of records, the last page ended by the client
// id -1. The start-up flag word (the word after the markets' end marker)
// decides which groups of fields go out: bit value 2 and bit value 4.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "testserver/EventEncoders.h"

namespace qxa {

class CSocketStream;

namespace testserver {

inline constexpr uint16_t kStartupFlagExtras = 2;
inline constexpr uint16_t kStartupFlagLimits = 4;
inline constexpr uint16_t kAllSecurities = 65535;

// The parts of a holdings record a part mask switches on.
inline constexpr uint8_t kPartExpiration = 0x1;
inline constexpr uint8_t kPartExtra6 = 0x2;
inline constexpr uint8_t kPartOptionMargin = 0x4;
inline constexpr uint8_t kPartSpot = 0x8;

// The money block: money current, blocked and free, collateral current,
// blocked and free, spot buy limit and its used part (hundredths).
using HoldingsMoney = std::array<int64_t, 8>;

struct HoldingRecord {
    uint32_t client = 0;
    uint16_t security = 0;
    int64_t startNet = 0;
    int64_t todayBuy = 0;
    int64_t todaySell = 0;
    int64_t totalNet = 0;
    int64_t openBuys = 0;
    int64_t openSells = 0;
    int64_t extra1 = 0, extra2 = 0;  // flag word bit 2
    int64_t varMargin = 0;
    int64_t extra3 = 0, extra4 = 0;  // flag word bit 2
    int32_t extra5 = 0;              // flag word bit 2
    uint8_t parts = 0;
    int64_t expirationPos = 0;    // kPartExpiration
    int32_t expirationExtra = 0;  // kPartExpiration, and only when expirationPos is not negative
    int64_t extra6 = 0;           // kPartExtra6
    int64_t optionMargin = 0;     // kPartOptionMargin
    int64_t netto = 0, sellSpotLimit = 0, usedSellSpotLimit = 0, kgo = 0;  // kPartSpot
};

// The money block goes first when given (a request of kind 0 for all
// securities); `last` ends the list with the client id -1.
bool WriteHoldingsPage(CSocketStream& out, uint16_t startupFlags, const std::optional<HoldingsMoney>& money,
                       const std::vector<HoldingRecord>& records, bool last);

struct LimitRecord {
    uint32_t client = 0;
    // Flag word bit 2.
    int64_t cbpLimit = 0, cbpUsed = 0, cbpPlanned = 0, fobVarMargin = 0;
    // Flag word bit 4.
    uint16_t coverage = 0;              // tenths
    int32_t liquidity = 0;              // hundred-thousandths
    std::array<int64_t, 15> amounts{};  // profit, money current, reserve, free, collateral current,
                                        // blocked, free, options premium, exchange fee, derivatives
                                        // variation margin, variation margin, pcl margin, options
                                        // variation margin, spot buy limit, its used part
};

bool WriteLimitsPage(CSocketStream& out, uint16_t startupFlags, const std::vector<LimitRecord>& records, bool last);

// Each page as bytes, for the tests.
EventBytes HoldingsPageBytes(uint16_t startupFlags, const std::optional<HoldingsMoney>& money,
                             const std::vector<HoldingRecord>& records, bool last);
EventBytes LimitsPageBytes(uint16_t startupFlags, const std::vector<LimitRecord>& records, bool last);

}  // namespace testserver

}  // namespace qxa

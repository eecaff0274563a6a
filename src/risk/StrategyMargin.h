#pragma once
// The margin of one option strategy on an underlying security: what one unit
// of the strategy requires and how many units the legs' quantities make.
// Amounts are hundredths of the legs' currency.
#include <cstdint>

namespace qxa {

class CSecurity;
struct CacheStores;

// The strategy types; leg 1 is the short leg of a spread and the call of a straddle.
inline constexpr uint32_t kStrategyCoveredCall = 1;          // underlying + short call
inline constexpr uint32_t kStrategyCallSpreadByPremium = 2;  // short call + long call, long strike <= short
inline constexpr uint32_t kStrategyCallSpreadByStrike = 3;   // short call + long call, long strike >= short
inline constexpr uint32_t kStrategyPutSpreadByPremium = 4;   // short put + long put, long strike <= short
inline constexpr uint32_t kStrategyPutSpreadByStrike = 5;    // short put + long put, long strike >= short
inline constexpr uint32_t kStrategyCoveredPut = 6;           // short underlying + short put
inline constexpr uint32_t kStrategyShortStraddle = 7;        // short call + short put
inline constexpr uint32_t kStrategyShortCall = 8;
inline constexpr uint32_t kStrategyShortPut = 9;
inline constexpr uint32_t kStrategyLongCall = 10;
inline constexpr uint32_t kStrategyLongPut = 11;

// One holding as a strategy leg.
struct StrategyLeg {
    const CSecurity* security = nullptr;  // the cache's record: only while its lock is held
    int64_t quantity = 0;                 // signed; negative is short
    int64_t value = 0;                    // the position's own value of one unit, hundredths
};

// What the arithmetic reads of a leg.
struct StrategyLegFigures {
    double pointCost = 0.0;   // hundredths per price unit (pc)
    int64_t lot = 1;          // never below 1
    int32_t price = 0;        // the security's current price (P of the underlying)
    int32_t strike = 0;       // K
    int32_t theoretical = 0;  // T
    int64_t quantity = 0;     // q
};

// The point cost of the board in hundredths per price unit: point cost x
// 10^(2 - decimals).
double PointCostInHundredths(double pointCost, uint8_t decimals);

// The lot of a leg's primary board, at least 1.
int64_t LegLotSize(const CSecurity& security);

// The figures of a leg from its security: an underlying's from its main board,
// an option leg's from its primary board, with the theoretical price at the
// present time. The caller holds the cache's lock and a non-null security.
StrategyLegFigures UnderlyingLegFigures(const CSecurity& security, int64_t quantity);
StrategyLegFigures OptionLegFigures(const CacheStores& stores, const CSecurity& security, int64_t quantity);

// The strategy's units and its requirement per unit on the legs' figures: 0
// units with requirement 0 for a type outside 1..11 and for a two-option type
// without its second leg.
int64_t StrategyMargin(uint32_t type, int64_t& requirement, const StrategyLegFigures& underlying,
                       const StrategyLegFigures& first, const StrategyLegFigures* second);

// The same on the legs as the cache holds them: 0 units, the requirement
// untouched, when the underlying or the first leg (or its security) is
// missing; a second leg without its security counts as missing. The caller
// holds the cache's lock.
int64_t CalcStrategyMargin(const CacheStores& stores, uint32_t type, int64_t& requirement,
                           const StrategyLeg* underlying, const StrategyLeg* first, const StrategyLeg* second);

}  // namespace qxa

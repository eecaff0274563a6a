#pragma once
// The checks of a new order of the automation host, shared by its two forms:
// each value is checked against the cache in a fixed order and the first one
// refused names the check; otherwise the transaction is built. The forms word
// the refusal each in its own way.
#include <cstdint>
#include <string>

#include "model/Transaction.h"

namespace qxa {

struct CacheStores;

namespace automation {

// The option bits of a new order (the order's property flags).
inline constexpr uint8_t kOptionFillOrKill = 0x02;
inline constexpr uint8_t kOptionMarketPrice = 0x04;
inline constexpr uint8_t kOptionNoSplit = 0x08;
inline constexpr uint8_t kOptionCredit = 0x10;
inline constexpr uint8_t kOptionCleared = 0x20;  // never sent

// The order options a security admits (its order-option mask).
inline constexpr uint8_t kAdmitsFillOrKill = 0x02;
inline constexpr uint8_t kAdmitsNoSplit = 0x08;

// The venue code that lets the server route the order.
inline constexpr uint8_t kVenueAuto = 240;

// A time as the form read it: a wall time (local seconds counted as UTC).
struct TimeArg {
    enum class State : uint8_t { Empty, Value, NoDate, Unreadable };
    State state = State::Empty;
    int64_t value = 0;
};

struct NewOrderInput {
    uint8_t kind = 0;
    std::string board;
    std::string code;
    std::string client;
    double price = 0;
    int64_t quantity = 0;
    char side = 'B';
    std::string brokerRef;
    uint8_t options = 0;
    TimeArg cancelAfter;  // a date: its midnight
    uint8_t condition = 0;
    double conditionValue = 0;  // the price and tenths conditions
    TimeArg conditionTime;      // the time condition
    TimeArg validAfter;
    TimeArg validBefore;
    uint8_t withinPosition = 0;
    uint32_t ocoId = 0;
    std::string venue;  // empty: none
    // Whether a condition needs a board of the security that admits orders.
    bool checkConditionBoards = true;
};

enum class NewOrderFault : uint8_t {
    None,
    UnknownSecurity,
    Venue,
    UnknownClient,
    NoTrading,
    MarketPriceRight,
    FillOrKill,
    NoSplit,
    MarketWithPrice,
    PriceDigits,
    PriceRange,
    PriceStepFixed,  // the board has a fixed step
    PriceStepBand,   // the step depends on the price
    CancelAfterValue,
    CancelAfterMarket,
    ConditionBoards,
    ConditionDigits,
    ConditionValue,
    ConditionKind,
    ValidAfter,
    ValidBefore,
    TimeWindow,
};

struct NewOrderBuild {
    NewOrderFault fault = NewOrderFault::None;
    CTransaction transaction;
};

// The checks in their order, all at one moment of the cache.
NewOrderBuild CheckNewOrder(const CacheStores& stores, const NewOrderInput& input);

// A date "dd.mm.yyyy" and a date and time "dd/mm/yyyy hh:mm:ss" as texts.
TimeArg DateFromText(const std::string& text);
TimeArg DateTimeFromText(const std::string& text);

}  // namespace automation

}  // namespace qxa

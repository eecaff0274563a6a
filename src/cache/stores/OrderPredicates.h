#pragma once
// What the cache, the readers and the asset code decide about one order or
// stop order: whether it is active, its quantities, its validity window. They
// touch only the record they are given.
#include <cstdint>

#include "model/TradeOrder.h"
#include "model/TradeStop.h"

namespace qxa {

// Order statuses the cache decides with.
inline constexpr uint8_t kOrderWatching = 1;
inline constexpr uint8_t kOrderForwarding = 5;
inline constexpr uint8_t kOrderActive = 8;
inline constexpr uint8_t kOrderWaiting = 13;

// Status flags bit: a transaction on the record was sent and its answer is awaited.
inline constexpr uint8_t kPendingTransaction = 16;
// Order flags bit that, once set on an ordinary order, survives every update.
inline constexpr uint8_t kStickyOrderFlag = 32;

inline constexpr uint8_t kKindOrder = 1;
inline constexpr uint8_t kKindStop = 20;

// Active (8) or waiting (13); with `withConditional` also a conditional order
// that is watching (1) or being forwarded (5).
bool IsActive(const CTradeOrder& order, bool withConditional);
// Reports hold no reserve and are never applied to positions.
bool IsReportKind(uint8_t kind);
// Quantity plus the hidden quantity.
int64_t GetTotalQuantity(const CTradeOrder& order);
// The total as i32: 1999999999 (Clamped) or 0 (OrZero) when it does not fit.
int32_t GetTotalQuantityClamped(const CTradeOrder& order);
int32_t GetTotalQuantityOrZero(const CTradeOrder& order);
// The balance the market sees; the rest of an iceberg order goes to `hiddenRest`.
int32_t GetVisibleBalance(const CTradeOrder& order, uint32_t* hiddenRest = nullptr);
// The validity window of a conditional order at `now`: local wall-clock
// seconds counted as if they were UTC. The form without `now` reads the clock.
bool IsTimeValid(const CTradeOrder& order, int64_t now);
bool IsTimeValid(const CTradeOrder& order);
// State 1, and 15 and above except 17 and 20.
bool IsStateActive(const CTradeStop& stop);
// The states the stop-order queries count as active: 1, 15, 16, 18, 19, 21, 22, 23.
bool IsStopListedActive(uint8_t state);

}  // namespace qxa

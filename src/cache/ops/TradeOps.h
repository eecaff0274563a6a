#pragma once
// The operations on own trades, US-form trades and reports that span stores:
// storing them with the cache's event queue and the client's positions,
// dropping the trades of deleted clients, and the settlement filters of the
// position keeping. They take the stores, not the cache: the caller holds the
// cache's lock.
//
// The message output reads a trade of the poll's batch by its key:
//   cache.Read([&](const CacheStores& s) { return s.trades.Get(key); })
// nullopt when the trade went with its client after the events.
#include <cstdint>
#include <vector>

#include "cache/stores/CacheStores.h"
#include "model/TradeReport.h"
#include "model/TradeTrade.h"
#include "model/USTrade.h"

namespace qxa {

inline constexpr uint32_t kEventTrade = 4;

// Stores the own trade under its identity. A new trade is queued as an event
// and applied to the client's positions (`user` is the login of the
// connection); a trade held already is replaced in place and neither queued
// nor applied again. True for a new trade.
bool PutTrade(CacheStores& stores, const CTradeTrade& trade, const char* user);
// The position of the last trade stored; -1 when none.
int32_t GetLastTradeIndex(const CacheStores& stores);
// A copy of the trade at the position; false, `out` untouched, for a position
// below 0 or not below the number of trades.
bool GetTradeAt(const CacheStores& stores, int32_t index, CTradeTrade* out);
// A copy of the first trade of the number (either side); false, `out`
// untouched, when none is held.
bool GetTradeByNumber(const CacheStores& stores, uint64_t number, CTradeTrade* out);

struct UsTradeStored {
    uint32_t position = 0;
    bool added = false;
};
// Stores the US-form trade under its identity, replacing the one held. Its
// status becoming settled ('M') applies it to positions; entering or leaving
// pending ('P') adds or takes away its pending lots.
UsTradeStored StoreUSTrade(CacheStores& stores, const CUSTrade& trade);

// Drop the trades of the deleted clients, keeping the order of the others.
void RemoveTrades(CacheStores& stores, const std::vector<uint32_t>& clients);
void RemoveUSTrades(CacheStores& stores, const std::vector<uint32_t>& clients);

// 1 when the trade is applied to positions, -1 when not: no trade, a Y
// settlement code, one beginning with B or S, or exactly X0.
int32_t CheckTradeForAssets(const CTradeTrade* trade);
// -1 for no trade, a Y settlement code or one beginning with Z; else 1.
int32_t GetTradeSettleSign(const CUSTrade* trade);
// The trade's kind letter marks a settlement trade ('G' or 'I').
bool IsSettleKindGI(const CTradeTrade& trade);

// Queues the own-trade event for the subscribers of all clients, then of the
// trade's client; the result of the last one (false when there was none).
bool QueueTradeEvent(CacheStores& stores, const CTradeTrade& trade);
// The event of one subscriber; false, the trade deferred by its number, when
// its security is not held yet. A failure leaves as a report of this
// operation ("Trade" for one that is no std::exception).
bool PutTradeEvent(CacheStores& stores, const CTradeTrade& trade, uint64_t pointer, int32_t id);

}  // namespace qxa

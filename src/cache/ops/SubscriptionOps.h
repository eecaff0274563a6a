#pragma once
// The market-data subscriptions in the cache: recording a change against the
// held securities, the state each pending change leads to, what a sent pass
// changes in the boards' market data and counts, the full set of current
// subscriptions, and the candle block of a history request. The caller holds
// the cache's lock (CTSCache::Read or Write).
#include <cstdint>
#include <vector>

#include "cache/stores/CacheStores.h"
#include "model/UniSec.h"

namespace qxa {

// Completes the change against the held securities (market and code, the
// board from 65280 up resolved, its code), turns each change into its sign and
// merges it into the pending list. False when it was dropped: no such
// security, no such board.
bool RecordSubscriptionChange(CacheStores& stores, CUniSec change);

// One pending entry's step in a pass: the board's mask of subscribed kinds now
// and after the change (bit 1 quotations, 2 quotes, 4 all trades).
struct SubscriptionStep {
    bool known = false;  // the cache holds the security
    uint16_t secid = 65535;
    uint16_t board = 65535;
    uint8_t before = 0;
    uint8_t after = 0;
    bool Sends() const { return known && before != after; }
};

// A board's market data made ready for a change of its subscribed kinds from
// `before` to `after` (the masks of SubscriptionStep): a board that gains a
// kind gets its market data (a candle series per kind) when it has none; a
// change of quotes clears them and resets the book's counter, of all trades
// resets the trade-number mark, of quotations resets the values' counter.
void ResetChangedBoard(CSecurity& security, uint16_t board, uint8_t before, uint8_t after,
                       const std::vector<CCandleKind>& kinds);

// The steps of the pending entries, the last entry first.
std::vector<SubscriptionStep> PlanSubscriptions(const CacheStores& stores);

// After the first `sent` steps of the plan went out: each changed board's
// market data is reset for what it will receive, the counts move by the
// changes of the kinds that changed, and those entries leave the list. A
// security whose quotations count on a board rises from 0 is marked as starting
// (m_subscriptionStart). The securities that now have a subscription but no
// details yet.
std::vector<uint16_t> ApplySubscriptions(CacheStores& stores, const std::vector<SubscriptionStep>& plan, size_t sent);

// The quotations output has shown the start of these securities' subscriptions.
void ClearSubscriptionStart(CacheStores& stores, const std::vector<uint16_t>& secids);

// Every board with at least one subscribed kind, as {secid, board, mask}, in
// secid and board order.
struct CurrentSubscription {
    uint16_t secid = 0;
    uint16_t board = 0;
    uint8_t mask = 0;
    friend bool operator==(const CurrentSubscription&, const CurrentSubscription&) = default;
};
std::vector<CurrentSubscription> CurrentSubscriptions(const CacheStores& stores);

// Makes sure the held security's board has its market data with a candle
// series per kind; false for board 65535, a security not held or a board that
// is not one of its pits.
bool AddHistorySubscription(CacheStores& stores, uint16_t secid, uint16_t board);

// What a history request that went out leaves in the board's candle series:
// with a candle count, the block exists, a kind not subscribed starts afresh,
// a request from the start (position not 0) counts one more use, and the
// candle count is kept as the slot's value; a count of 0 ends one use.
void NoteHistoryRequest(CacheStores& stores, uint16_t secid, uint16_t board, uint8_t kind, int32_t position,
                        uint16_t count);

}  // namespace qxa

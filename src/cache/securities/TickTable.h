#pragma once
// The tick table: the tick subscriptions by security and board, each with its
// count of subscribers and the last trade kept, and the newest ticks kept for
// them in order of arrival. The whole table goes to the server again after a
// recovered connection, with the filter it was last sent with.
//
// Beside it, the pairs the subscribe_ticks command asked for, each with the
// trade after the last one seen: after a recovered connection they are asked
// for again from there.
//
// No lock of its own: the cache holds it under its lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "cache/securities/TickSubscription.h"
#include "model/TickRecord.h"

namespace qxa {

// One tick as the table hands it out: its security and board, time, trade
// number, a count of 1 and its price and quantity.
struct CTickListItem {
    uint16_t secid = 0;
    uint16_t board = 0;
    int32_t time = 0;
    int64_t tradeNo = 0;
    uint32_t count = 1;
    int32_t price = 0;
    int32_t quantity = 0;

    CTickListItem() = default;
    explicit CTickListItem(const CTickRecord& tick)
        : secid(tick.secid),
          board(tick.board),
          time(tick.time),
          tradeNo(tick.tradeNo),
          price(tick.price),
          quantity(tick.quantity) {}
    friend bool operator==(const CTickListItem&, const CTickListItem&) = default;
};

// What the server is sent for one subscription: the trade to go on from.
struct CTickTableEntry {
    uint16_t secid = 0;
    uint16_t board = 0;
    uint64_t tradeNo = 0;
    friend bool operator==(const CTickTableEntry&, const CTickTableEntry&) = default;
};

class CTickTable {
public:
    using Pair = std::pair<uint16_t, uint16_t>;  // security, board

    // A new pair is entered with one subscriber from the given trade on
    // (false); a held one gains a subscriber (true).
    bool AddTickSubscription(uint16_t secid, uint16_t board, uint64_t firstTradeNo);
    // One subscriber less; true when that was the last: the pair and its
    // ticks go (every tick when the table is left empty). False for a pair not
    // held or one that keeps subscribers.
    bool RemoveTickSubscription(uint16_t secid, uint16_t board);
    // Keeps a tick of a subscribed pair that is newer than the last one kept;
    // past `kept` ticks of the pair the oldest goes (the last trade number
    // stays the newest's).
    bool AddTick(const CTickRecord& tick, std::size_t kept = kDefaultTicksKept);
    // The pairs whose bound was reached since the last call, each once per
    // subscription.
    std::vector<Pair> TakeBoundsReached();
    // The subscribers of the pair; -1 when it is not subscribed.
    int32_t GetTickSubscriptionCount(uint16_t secid, uint16_t board) const;
    // The ticks kept for the pair, in order of arrival.
    std::vector<CTickListItem> GetTicks(uint16_t secid, uint16_t board) const;
    // Every subscription in security and board order, from its last trade.
    std::vector<CTickTableEntry> Entries() const;
    bool Empty() const { return m_pairs.empty(); }
    // The ticks kept for all pairs.
    std::size_t TickCount() const;

    // The filter the table was last sent with (0 until it is sent).
    void SetFilter(uint8_t filter) { m_filter = filter; }
    uint8_t Filter() const { return m_filter; }

    // --- the subscribe_ticks command's pairs ---
    // The list of a command that went out: each pair goes on from its trade
    // number (a pair named again from the new one), the filter is the command's.
    void NoteRequested(uint8_t filter, const std::vector<CTickTableEntry>& list);
    // A tick of a requested pair: it goes on after the newest trade seen.
    void NoteTick(const CTickRecord& tick);
    // Every requested pair in security and board order, from the trade after
    // the newest one seen (or the number asked while none was).
    std::vector<CTickTableEntry> Requested() const;
    uint8_t RequestedFilter() const { return m_requestedFilter; }

    // A tick is wanted by a subscription or a command's pair.
    bool WantsTicks() const { return !m_pairs.empty() || !m_requested.empty(); }

    void Clear();

private:
    struct PairTicks {
        CTickSubscription subscription;
        std::deque<CTickRecord> ticks;
        bool boundReached = false;
    };

    std::map<Pair, PairTicks> m_pairs;
    std::vector<Pair> m_boundsReached;
    uint8_t m_filter = 0;
    std::map<Pair, uint64_t> m_requested;  // the trade to ask from
    uint8_t m_requestedFilter = 0;
};

}  // namespace qxa

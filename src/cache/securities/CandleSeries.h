#pragma once
// The candle series of a board, one per candle kind: the subscriptions to it,
// the candles the history events bring and those the market trades extend
// while it is subscribed.
//
// No lock of its own: it lives in a board's market data, which the cache guards.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "model/ReferenceRecords.h"

namespace qxa {

class CReferenceLists;

struct CCandle {
    uint32_t time = 0;  // seconds, the candle's start
    int32_t open = 0;
    int32_t close = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t trades = 0;
    int32_t volume = 0;
    int32_t openInterest = 0;
    friend bool operator==(const CCandle&, const CCandle&) = default;
};

struct CSubscriptionSlot {
    static constexpr int64_t kNoMark = 0x7FFFFFFFFFFFFFFF;
    static constexpr uint8_t kIdle = 9;
    // A series keeps at most this many candles (the most a history request can
    // ask for); past it a trade's new candle pushes out the oldest and the
    // oldest of a history block are not taken.
    static constexpr size_t kMaxCandles = 65535;

    uint8_t kind = kNoCandleKind;
    int64_t firstMark = kNoMark;
    int32_t count = 0;
    uint8_t state = kIdle;        // 0 to 4: a request is running
    int32_t pending = 0;          // candles the running request still expects; never below 0
    std::deque<CCandle> candles;  // oldest first

    void Reset();
};

// The kind ids 254 and 255 of GetSubscriptionCount.
inline constexpr uint8_t kAnySubscribedKind = 254;
inline constexpr uint8_t kEveryKind = 255;

class CCandleSeries {
public:
    // One reset slot per kind, in the list's order.
    void BuildSlots(const std::vector<CCandleKind>& kinds);
    // Every slot (kEveryKind) or the first of the kind.
    void ResetSlots(uint8_t kind);
    // The first slot's count; 254 the first count above 0; 255 the sum; 0 when none.
    int32_t GetSubscriptionCount(uint8_t kind) const;
    bool SetSubscriptionCount(uint8_t kind, int32_t count);
    int32_t GetPending(uint8_t kind) const;
    // Stores the value (below 1 as 0) and returns the old one; 0 without a slot.
    int32_t SetPending(uint8_t kind, int32_t value);
    // Of the first non-idle slot of the kind: its candle count (-1 when none)
    // and whether its state is not 0.
    int32_t GetCandleCount(uint8_t kind, bool* notDone = nullptr) const;
    // A copy of the first non-idle slot's candles, mark and state; with
    // `remove` the slot leaves the series. Null when there is none.
    std::unique_ptr<std::vector<CCandle>> TakeCandles(uint8_t kind, int64_t* firstMark, bool remove, uint8_t* state);
    // The first slot's first candle time (0 without candles); the result is its
    // state not being 0, true without a slot.
    bool GetFirstCandleTime(uint8_t kind, uint32_t* time) const;
    bool IsSlotActive(uint8_t kind) const;
    uint8_t GetSlotState(uint8_t kind) const;  // 255 without a slot
    // Adds one trade (a candle of one price) to every subscribed, non-idle slot
    // of the kind (0: of every kind), each aligned to its own kind from the
    // trade's own time. Kind 0: the number of slots that took it; otherwise the
    // index of the candle it went into, -1 when no slot took it.
    int32_t AddTrade(const CReferenceLists& lists, uint8_t kind, const CCandle& trade, uint64_t mark);
    // Puts the block's candles from `start` on in front of the first slot of the
    // kind, lowers its pending by as many and sets its state.
    void MergeHistory(uint8_t kind, uint64_t mark, uint8_t state, const std::vector<CCandle>& block, int32_t start);

    const std::vector<CSubscriptionSlot>& Slots() const { return m_slots; }

private:
    CSubscriptionSlot* First(uint8_t kind);
    const CSubscriptionSlot* First(uint8_t kind) const;
    const CSubscriptionSlot* FirstBusy(uint8_t kind) const;

    std::vector<CSubscriptionSlot> m_slots;
};

}  // namespace qxa

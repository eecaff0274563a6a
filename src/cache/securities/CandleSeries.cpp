/*
 * Keeps a bounded series of candles per kind, extends it at the back with live trades and at the
 * front with blocks of history. BuildSlots has to run first, since the other methods find a slot
 * by its kind and do not create one. A trade enters slots that are not idle and have a positive
 * subscription count; MergeHistory needs neither, but works down the pending count and sets the
 * state. TakeCandles copies a series out and can remove its slot altogether.
 */
#include "cache/securities/CandleSeries.h"

#include <algorithm>

#include "cache/stores/ReferenceLists.h"

namespace qxa {

namespace {

// Counts of a long-running candle stop at the type's end rather than wrap.
int32_t SaturatedAdd(int32_t a, int32_t b) {
    // Added in 64 bits, because a signed 32-bit sum would overflow before the clamp: 2147483647 +
    // 1 stays 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

}  // namespace

// The kind is kept, so the slot can still be found and used again.
void CSubscriptionSlot::Reset() {
    firstMark = kNoMark;
    count = 0;
    state = kIdle;
    pending = 0;
    candles.clear();
}

// Drops the slots held so far with their candles, and makes slot pointers obtained earlier
// invalid.
void CCandleSeries::BuildSlots(const std::vector<CCandleKind>& kinds) {
    m_slots.clear();
    m_slots.reserve(kinds.size());
    for (const CCandleKind& k : kinds) {
        CSubscriptionSlot slot;
        slot.kind = k.id;
        m_slots.push_back(std::move(slot));
    }
}

CSubscriptionSlot* CCandleSeries::First(uint8_t kind) {
    return const_cast<CSubscriptionSlot*>(static_cast<const CCandleSeries*>(this)->First(kind));
}

const CSubscriptionSlot* CCandleSeries::First(uint8_t kind) const {
    auto it = std::find_if(m_slots.begin(), m_slots.end(), [kind](const auto& s) { return s.kind == kind; });
    return it == m_slots.end() ? nullptr : &*it;
}

// Unlike First, passes over idle slots of the kind, so null means that the kind is missing or
// idle.
const CSubscriptionSlot* CCandleSeries::FirstBusy(uint8_t kind) const {
    auto it = std::find_if(m_slots.begin(), m_slots.end(),
                           [kind](const auto& s) { return s.kind == kind && s.state != CSubscriptionSlot::kIdle; });
    return it == m_slots.end() ? nullptr : &*it;
}

void CCandleSeries::ResetSlots(uint8_t kind) {
    if (kind == kEveryKind) {
        for (CSubscriptionSlot& slot : m_slots) slot.Reset();
    } else if (CSubscriptionSlot* slot = First(kind)) {
        slot->Reset();
    }
}

int32_t CCandleSeries::GetSubscriptionCount(uint8_t kind) const {
    if (kind == kEveryKind) {
        int64_t sum = 0;
        for (const CSubscriptionSlot& slot : m_slots) sum += slot.count;
        return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    }
    // Gives the count of the first subscribed slot, not a total: counts 0, 3 and 2 give 3 here and
    // 5 for kEveryKind.
    if (kind == kAnySubscribedKind) {
        for (const CSubscriptionSlot& slot : m_slots) {
            if (slot.count > 0) return slot.count;
        }
        return 0;
    }
    const CSubscriptionSlot* slot = First(kind);
    return slot ? slot->count : 0;
}

// A count of 0 or less makes AddTrade skip the slot; the candles it holds stay.
bool CCandleSeries::SetSubscriptionCount(uint8_t kind, int32_t count) {
    CSubscriptionSlot* slot = First(kind);
    if (!slot) return false;
    slot->count = count;
    return true;
}

int32_t CCandleSeries::GetPending(uint8_t kind) const {
    const CSubscriptionSlot* slot = First(kind);
    return slot ? slot->pending : 0;
}

// Returns the previous value, where 0 can also mean that the kind has no slot. A negative value is
// stored as 0.
int32_t CCandleSeries::SetPending(uint8_t kind, int32_t value) {
    CSubscriptionSlot* slot = First(kind);
    if (!slot) return 0;
    const int32_t old = slot->pending;
    slot->pending = std::max(value, 0);
    return old;
}

// -1 tells a missing or idle slot from a busy one that is still empty, which gives 0; `notDone` is
// not written with -1.
int32_t CCandleSeries::GetCandleCount(uint8_t kind, bool* notDone) const {
    const CSubscriptionSlot* slot = FirstBusy(kind);
    if (!slot) return -1;
    if (notDone) *notDone = slot->state != 0;
    return static_cast<int32_t>(slot->candles.size());
}

std::unique_ptr<std::vector<CCandle>> CCandleSeries::TakeCandles(uint8_t kind, int64_t* firstMark, bool remove,
                                                                 uint8_t* state) {
    const CSubscriptionSlot* slot = FirstBusy(kind);
    if (!slot) return nullptr;
    auto out = std::make_unique<std::vector<CCandle>>(slot->candles.begin(), slot->candles.end());
    if (firstMark) *firstMark = slot->firstMark;
    if (state) *state = slot->state;
    // Erased last, because `slot` points into m_slots: the copy, the mark and the state must be
    // read from it first.
    if (remove) m_slots.erase(m_slots.begin() + (slot - m_slots.data()));
    return out;
}

// A kind without a slot answers true, like a slot with a nonzero state, and leaves `time`
// unwritten. An empty series gives time 0.
bool CCandleSeries::GetFirstCandleTime(uint8_t kind, uint32_t* time) const {
    const CSubscriptionSlot* slot = First(kind);
    if (!slot) return true;
    if (time) *time = slot->candles.empty() ? 0 : slot->candles.front().time;
    return slot->state != 0;
}

bool CCandleSeries::IsSlotActive(uint8_t kind) const {
    const CSubscriptionSlot* slot = First(kind);
    return slot && slot->state <= 4;
}

uint8_t CCandleSeries::GetSlotState(uint8_t kind) const {
    const CSubscriptionSlot* slot = First(kind);
    return slot ? slot->state : 255;
}

// The result depends on `kind`: for 0 it is the number of slots that took the trade, otherwise the
// index of the candle changed in the first slot that took it, or -1 when none did.
int32_t CCandleSeries::AddTrade(const CReferenceLists& lists, uint8_t kind, const CCandle& trade, uint64_t mark) {
    int32_t taken = 0;
    for (CSubscriptionSlot& slot : m_slots) {
        if (slot.state == CSubscriptionSlot::kIdle || slot.count <= 0) continue;
        if (kind != 0 && slot.kind != kind) continue;
        // Set once, by whichever comes first, a trade or a history block; later marks do not move
        // it.
        if (slot.firstMark == CSubscriptionSlot::kNoMark) slot.firstMark = static_cast<int64_t>(mark);
        // Each kind aligns the trade's own time: periods that do not nest give
        // different starts, and a start aligned for one kind is wrong for the next.
        CCandle t = trade;
        t.time = static_cast<uint32_t>(lists.AlignToCandle(trade.time, slot.kind));
        int32_t index = 0;
        if (slot.candles.empty() || slot.candles.back().time != t.time) {
            // At the bound the oldest candle makes way first, so the index taken next is the
            // position the new candle will have.
            if (slot.candles.size() >= CSubscriptionSlot::kMaxCandles) slot.candles.pop_front();
            index = static_cast<int32_t>(slot.candles.size());
            slot.candles.push_back(t);
        } else {
            CCandle& last = slot.candles.back();
            // The open and the time stay those of the trade or history that began the candle.
            last.close = t.close;
            last.high = std::max(last.high, t.high);
            last.low = std::min(last.low, t.low);
            last.trades = SaturatedAdd(last.trades, t.trades);
            last.volume = SaturatedAdd(last.volume, t.volume);
            index = static_cast<int32_t>(slot.candles.size()) - 1;
        }
        if (kind != 0) return index;
        ++taken;
    }
    return kind != 0 ? -1 : taken;
}

// Puts block[start..] in front of the series. A negative start counts as 0; one at or past the end
// adds nothing, but the mark and the state are still handled.
void CCandleSeries::MergeHistory(uint8_t kind, uint64_t mark, uint8_t state, const std::vector<CCandle>& block,
                                 int32_t start) {
    CSubscriptionSlot* slot = First(kind);
    if (!slot) return;
    if (slot->firstMark == CSubscriptionSlot::kNoMark) slot->firstMark = static_cast<int64_t>(mark);
    const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
    if (from < block.size()) {
        const size_t received = block.size() - from;
        // The min keeps this unsigned subtraction from wrapping if the series were ever above the
        // bound.
        const size_t room =
            CSubscriptionSlot::kMaxCandles - std::min(slot->candles.size(), CSubscriptionSlot::kMaxCandles);
        // Past the bound the oldest of the block stay out; the newest join the series.
        const size_t taken = std::min(received, room);
        // With room for two and A, B, C received, B and C go in front of the series, in that
        // order.
        slot->candles.insert(slot->candles.begin(), block.end() - static_cast<std::ptrdiff_t>(taken), block.end());
        // The request got them all, kept or not: it waits for no more of them.
        const int64_t left = int64_t{slot->pending} - static_cast<int64_t>(received);
        // Receiving more than was pending leaves 0: 3 pending and 5 received do not give -2.
        slot->pending = static_cast<int32_t>(std::max<int64_t>(left, 0));
    }
    // Set outside the block above, so that an empty block can still change the state.
    slot->state = state;
}

}  // namespace qxa

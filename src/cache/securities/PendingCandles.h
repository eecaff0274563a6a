#pragma once
// The candle subscription changes recorded but not yet sent: the next full
// subscription run writes them as RQ_HISTORY_EXT entries and empties the list.
//
// No lock of its own: the cache holds it under its lock.
#include <cstdint>
#include <vector>

namespace qxa {

struct CPendingCandle {
    uint16_t secid = 0;
    uint16_t board = 0;
    uint8_t kind = 0;      // a candle kind of the start-up list
    int32_t change = 0;    // +1 subscribe, -1 unsubscribe, 0 none
    uint32_t count = 0;    // candles asked for; sent as 16 bits
    int32_t position = 0;  // -1 start afresh, 0 continue
    int32_t third = 0;

    friend bool operator==(const CPendingCandle&, const CPendingCandle&) = default;
};

class CPendingCandles {
public:
    void Add(const CPendingCandle& entry) { m_entries.push_back(entry); }
    // Merges a change into the entry of its security, board and kind. `uses`
    // is the board's use count of the kind and moves by what the change adds;
    // true when it comes to 0. A new key: the entry starts afresh (a position
    // above -1 becomes -1) and is kept when it changes something. A held key:
    // position 0 adds the count; position -1 adds the change, then raises the
    // count to the item's or, with no change left, drops the entry; any other
    // position changes nothing.
    bool Merge(CPendingCandle item, int32_t& uses);
    const std::vector<CPendingCandle>& Entries() const { return m_entries; }
    bool Empty() const { return m_entries.empty(); }
    void Clear() { m_entries.clear(); }

private:
    std::vector<CPendingCandle> m_entries;
};

}  // namespace qxa

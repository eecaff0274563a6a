#pragma once
// The resting orders of one security on one board, in price-time priority:
// bids from the highest price, asks from the lowest, and at one price the
// earlier order first. An incoming order takes from the other side at the
// resting orders' prices as far as its limit allows.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qxa {

namespace testserver {

struct BookEntry {
    int64_t orderNo = 0;  // the exchange number: the entry's key
    char side = 'B';
    int32_t price = 0;
    int64_t balance = 0;
};

// One resting order's part of a match.
struct BookFill {
    int64_t orderNo = 0;
    int32_t price = 0;  // the resting order's
    int64_t quantity = 0;
    int64_t balance = 0;  // what rests of it after the fill (0: it left the book)
};

class TradingBook {
public:
    // Rests an order behind those already at its price.
    void Add(const BookEntry& entry);
    // Takes an order off the book; false when it does not rest here.
    bool Remove(int64_t orderNo);
    // Fills `quantity` of an incoming order of `side` from the other side:
    // no limit for a market order, else a buyer takes asks up to the limit, a
    // seller bids down to it. The fills in the order they happened.
    std::vector<BookFill> Match(char side, std::optional<int32_t> limit, int64_t quantity);

    // One side in priority order.
    std::vector<BookEntry> Side(char side) const;
    // The best price of a side: the highest bid, the lowest ask; none when empty.
    std::optional<int32_t> Best(char side) const;

private:
    // (price key, arrival): the price key is the price for asks and its
    // negation for bids, so that the best comes first on either side.
    using Key = std::pair<int64_t, uint64_t>;
    std::map<Key, BookEntry>& SideOf(char side) { return side == 'B' ? m_bids : m_asks; }
    static Key KeyOf(const BookEntry& entry, uint64_t arrival);

    std::map<Key, BookEntry> m_bids;
    std::map<Key, BookEntry> m_asks;
    std::map<int64_t, std::pair<char, Key>> m_where;  // order number → side and key
    uint64_t m_arrivals = 0;
};

}  // namespace testserver

}  // namespace qxa

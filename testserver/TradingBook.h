#pragma once
// The resting orders of one security on one board, in price-time priority:
// bids from the highest price, asks from the lowest, and at one price the
// earlier order first. An incoming order takes from the other side at the
// resting orders' prices as far as its limit allows.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qxa {

namespace testserver {

struct BookEntry {
    int64_t orderNo = 0;  // the exchange number: the entry's key
    char side = 'B';
    int32_t price = 0;
    int64_t balance = 0;
    // The market's own: the market file's or the ticker's, an order no session placed.
    bool scripted = false;
    int32_t yield = 0;   // shown with its level when the board's levels carry one
    std::string source;  // shown with its line (a book of lines), at most 4
};

// One price of a side as the market data shows it: the balances resting there.
struct BookLevelSum {
    char side = 'B';
    int32_t price = 0;
    int64_t quantity = 0;
    int32_t yield = 0;   // of the level's first order
    std::string source;  // of its first order that has one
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
    // Rests the market's own quantity at a price: the last order there grows when
    // it is the market's own too (so that the ticker's quantities do not pile up
    // orders), else `entry` rests behind them. The order number that holds it.
    int64_t AddScripted(const BookEntry& entry);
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
    // What rests at one price of a side.
    int64_t QuantityAt(char side, int32_t price) const;
    // The prices of both sides with what rests at each: the bids from the best
    // down, then the asks from the best up.
    std::vector<BookLevelSum> Levels() const;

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

/*
 * Keeps bids and asks in two sorted maps and matches incoming orders against them from the front.
 * A map key holds the price, negated for bids, and a rising arrival number, so the first element
 * is the oldest order at the best price on either side. A second map leads from an order number to
 * its side and key. Adding, removing and filling an order to zero change both together, or a later
 * removal would miss the order.
 */
#include "testserver/TradingBook.h"

#include <algorithm>

namespace qxa {

namespace testserver {

// The price is widened to 64 bits before it is negated, so even INT32_MIN has a negation. Bids at
// 101 and 100 get -101 and -100, and 101 sorts first.
TradingBook::Key TradingBook::KeyOf(const BookEntry& e, uint64_t arrival) {
    return {e.side == 'B' ? -int64_t{e.price} : int64_t{e.price}, arrival};
}

void TradingBook::Add(const BookEntry& entry) {
    // A number already resting is taken off first; otherwise its old entry would stay in the map
    // with no index leading to it.
    Remove(entry.orderNo);
    const Key key = KeyOf(entry, m_arrivals++);
    SideOf(entry.side).emplace(key, entry);
    m_where[entry.orderNo] = {entry.side, key};
}

int64_t TradingBook::AddScripted(const BookEntry& entry) {
    std::map<Key, BookEntry>& side = SideOf(entry.side);
    const int64_t priceKey = KeyOf(entry, 0).first;
    // The last order at the price: the one before the first key of the next price.
    const auto next = side.lower_bound({priceKey + 1, 0});
    if (next != side.begin()) {
        BookEntry& last = std::prev(next)->second;
        if (std::prev(next)->first.first == priceKey && last.scripted) {
            // Only the balance is taken over: the number, yield and source of `entry` are dropped,
            // so the caller must go on with the returned number.
            last.balance += entry.balance;
            return last.orderNo;
        }
    }
    BookEntry added = entry;
    added.scripted = true;
    Add(added);
    return added.orderNo;
}

bool TradingBook::Remove(int64_t orderNo) {
    const auto at = m_where.find(orderNo);
    if (at == m_where.end()) return false;
    SideOf(at->second.first).erase(at->second.second);
    m_where.erase(at);
    return true;
}

std::vector<BookFill> TradingBook::Match(char side, std::optional<int32_t> limit, int64_t quantity) {
    std::map<Key, BookEntry>& other = SideOf(side == 'B' ? 'S' : 'B');
    std::vector<BookFill> fills;
    while (quantity > 0 && !other.empty()) {
        BookEntry& best = other.begin()->second;
        // A price equal to the limit still trades. The best price comes first, so once it is past
        // the limit the rest of the side is too.
        if (limit && (side == 'B' ? best.price > *limit : best.price < *limit)) break;
        const int64_t take = std::min(quantity, best.balance);
        quantity -= take;
        best.balance -= take;
        fills.push_back({best.orderNo, best.price, take, best.balance});
        if (best.balance == 0) {
            // `best` refers into the map, so its number is used before the erase below destroys
            // it.
            m_where.erase(best.orderNo);
            other.erase(other.begin());
        }
    }
    return fills;
}

std::vector<BookEntry> TradingBook::Side(char side) const {
    const std::map<Key, BookEntry>& entries = side == 'B' ? m_bids : m_asks;
    std::vector<BookEntry> out;
    out.reserve(entries.size());
    for (const auto& [key, entry] : entries) out.push_back(entry);
    return out;
}

std::optional<int32_t> TradingBook::Best(char side) const {
    const std::map<Key, BookEntry>& entries = side == 'B' ? m_bids : m_asks;
    if (entries.empty()) return std::nullopt;
    return entries.begin()->second.price;
}

int64_t TradingBook::QuantityAt(char side, int32_t price) const {
    const std::map<Key, BookEntry>& entries = side == 'B' ? m_bids : m_asks;
    BookEntry probe;
    probe.side = side;
    probe.price = price;
    const int64_t priceKey = KeyOf(probe, 0).first;
    int64_t quantity = 0;
    for (auto it = entries.lower_bound({priceKey, 0}); it != entries.end() && it->first.first == priceKey; ++it)
        quantity += it->second.balance;
    return quantity;
}

std::vector<BookLevelSum> TradingBook::Levels() const {
    std::vector<BookLevelSum> levels;
    for (const std::map<Key, BookEntry>* side : {&m_bids, &m_asks}) {
        // Marks where this side starts in `levels`, so the first ask opens a level of its own even
        // at the price of the last bid level.
        const size_t first = levels.size();
        for (const auto& [key, entry] : *side) {
            if (levels.size() == first || levels.back().price != entry.price) {
                BookLevelSum level;
                level.side = entry.side;
                level.price = entry.price;
                level.yield = entry.yield;
                levels.push_back(level);
            }
            BookLevelSum& level = levels.back();
            level.quantity += entry.balance;
            if (level.source.empty()) level.source = entry.source;
        }
    }
    return levels;
}

}  // namespace testserver

}  // namespace qxa

#include "testserver/TradingBook.h"

#include <algorithm>

namespace qxa {

namespace testserver {

TradingBook::Key TradingBook::KeyOf(const BookEntry& e, uint64_t arrival) {
    return {e.side == 'B' ? -int64_t{e.price} : int64_t{e.price}, arrival};
}

void TradingBook::Add(const BookEntry& entry) {
    Remove(entry.orderNo);
    const Key key = KeyOf(entry, m_arrivals++);
    SideOf(entry.side).emplace(key, entry);
    m_where[entry.orderNo] = {entry.side, key};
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
        if (limit && (side == 'B' ? best.price > *limit : best.price < *limit)) break;
        const int64_t take = std::min(quantity, best.balance);
        quantity -= take;
        best.balance -= take;
        fills.push_back({best.orderNo, best.price, take, best.balance});
        if (best.balance == 0) {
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

}  // namespace testserver

}  // namespace qxa

/*
 * Writes the order book changes of a poll from two sources, the entries of the quote table and the
 * rows of the line book. The boards' codes and decimals are collected first, inside a read of the
 * cache, and the text is then written from them without the cache. Both passes walk the same
 * market data and must pick the same boards.
 */
#include "output/QuotesMessage.h"

#include "cache/stores/TSCache.h"
#include "common/XmlEscape.h"
#include "model/FixedChars.h"
#include "output/MarketText.h"

namespace qxa {

namespace {

// A stored quantity of -1 is a level gone; -2 or less leaves the side as it was.
void AppendQuantity(std::string& out, std::string_view name, int32_t quantity) {
    // A quantity of 0 is still written: 0 gives an element with 0, -1 one with -1, and -2 none.
    if (quantity <= -2) return;
    AppendNumberElement(out, name, quantity);
}

void AppendPrefix(std::string& out, uint16_t secid, const MarketBoard& b) {
    out += "<quote secid=\"";
    AppendNumber(out, secid);
    out += "\">";
    AppendElement(out, "board", b.boardCode);
    // The board is written in either case, the security's code only when the security was found.
    if (b.known) AppendElement(out, "seccode", b.secCode);
}

void AppendTableEntry(std::string& out, uint16_t secid, const MarketBoard& b, const CQuoteEntry& entry) {
    AppendPrefix(out, secid, b);
    if (b.known) AppendFixedElement(out, "price", static_cast<int32_t>(entry.price), b.decimals);
    AppendNumberElement(out, "yield", entry.yield);
    AppendQuantity(out, "buy", entry.buy);
    AppendQuantity(out, "sell", entry.sell);
    out += "</quote>";
}

void AppendBookLine(std::string& out, uint16_t secid, const MarketBoard& b, const CBookLine& line, bool gone) {
    AppendPrefix(out, secid, b);
    // The source is the server's text: escaped like every other.
    out += "<source>";
    const std::string_view source = FixedCharsView(line.source);
    if (NeedsXmlEscape(source))
        out += XmlEscape(source);
    else
        out += source;
    out += "</source>";
    if (b.known) AppendFixedElement(out, "price", line.price, b.decimals);
    AppendNumberElement(out, "yield", line.yield);
    // One line belongs to one side, so a single element is written. For a removed level the line's
    // own quantity is ignored and -1 stands in its place.
    AppendNumberElement(out, line.IsAsk() ? "sell" : "buy", gone ? -1 : line.quantity);
    out += "</quote>";
}

}  // namespace

void AddQuoteBoards(const CacheStores& s, const std::map<uint16_t, CSymbolMap>& marketData, MarketBoards& boards) {
    for (const auto& [secid, symbols] : marketData) {
        for (const auto& [board, data] : symbols.Boards()) {
            // The same test as in the writer, so that each board it asks for has been added.
            if (!data.m_quoteChanges.empty() || !data.m_bookChanges.empty()) boards.Add(s, secid, board);
        }
    }
}

std::string WriteQuotesMessage(const std::map<uint16_t, CSymbolMap>& marketData, const MarketBoards& boards) {
    std::string out;
    bool any = false;
    for (const auto& [secid, symbols] : marketData) {
        for (const auto& [board, data] : symbols.Boards()) {
            if (data.m_quoteChanges.empty() && data.m_bookChanges.empty()) continue;
            if (!any) {
                // Only a first guess, taken from the first board with changes; the string still
                // grows when needed. A row counts twice because it can give two lines: 3 entries
                // and 2 rows reserve 64 + 160 * 7 = 1184 bytes.
                out.reserve(64 + 160 * (data.m_quoteChanges.size() + 2 * data.m_bookChanges.size()));
                out += "<quotes>";
                any = true;
            }
            const MarketBoard& b = boards.Get(secid, board);
            for (const CQuoteEntry& entry : data.m_quoteChanges) AppendTableEntry(out, secid, b, entry);
            for (const CBookRow& row : data.m_bookChanges) {
                // A row with both kinds of flag gives two quotes, the old line with -1 and then
                // the new one. In the other order, a reader that keeps levels by price could
                // delete the level it had just been given.
                if (row.flags & (CBookRow::kBidRemoved | CBookRow::kAskRemoved))
                    AppendBookLine(out, secid, b, row.oldLine, true);
                if (row.flags & CBookRow::kInserted) AppendBookLine(out, secid, b, row.newLine, false);
            }
        }
    }
    if (!any) return {};
    out += "</quotes>";
    return out;
}

std::string WriteQuotesMessage(const std::map<uint16_t, CSymbolMap>& marketData, const CTSCache& cache) {
    MarketBoards boards;
    // The cache is held only while the boards are collected, not while the text is built.
    cache.Read([&](const CacheStores& s) { AddQuoteBoards(s, marketData, boards); });
    return WriteQuotesMessage(marketData, boards);
}

}  // namespace qxa

/*
 * Keeps each side of an order book in two forms, by line number and as live levels sorted by
 * price, and reports changes of the sorted form as CBookRow records. PutBook changes the numbered
 * form first, then gives the old and new line to UpdateSorted, which removes the one and inserts
 * the other. The two forms have to change together, because an old line is located in the sorted
 * form by its content and not by its number.
 */
#include "cache/securities/Book.h"

#include <algorithm>
#include <cstring>

#include "common/Log.h"

namespace qxa {

namespace {

// Quantity and yield take no part in the match. The length limit on strncmp keeps it inside the
// array even when the source has no terminating 0.
bool SameLevel(const CBookLine& a, const CBookLine& b) {
    return a.price == b.price && std::strncmp(a.source.data(), b.source.data(), a.source.size()) == 0 &&
           (a.flags & CBookLine::kClear) == (b.flags & CBookLine::kClear);
}

}  // namespace

void CBook::PutBook(const CBookLine& line, uint8_t lineNo, std::vector<CBookRow>* rows, const BookLogFn& log) {
    if (line.flags & CBookLine::kClear) {
        // Each live level leaves with its own record, so the client's book empties too.
        ClearWithRows(rows);
        return;
    }
    std::vector<CBookLine>& side = line.IsAsk() ? m_asksByLine : m_bidsByLine;
    const size_t size = side.size();
    if (lineNo == size) {
        side.push_back(line);
        UpdateSorted(&side.back(), rows, nullptr);
    } else if (lineNo < size) {
        // Copied before the merge, which overwrites the very price and source that locate the old
        // entry in the sorted side.
        const CBookLine old = side[lineNo];
        MergeLine(side[lineNo], line);
        UpdateSorted(&side[lineNo], rows, &old);
    } else {
        const std::string text = "ERR PutBook: line " + std::to_string(unsigned{lineNo}) +
                                 (line.IsAsk() ? " > ASK size " : " > BID size ") + std::to_string(size);
        if (log) {
            log(text);
        } else {
            XCLOG(xclog::error) << text;
        }
    }
}

// The flags are replaced whole, while fields without a present bit keep their values. If a line
// holds price 100 and quantity 5, an update with just quantity 0 leaves price 100 and quantity 0:
// the line is no longer live and leaves the sorted side, but keeps its number.
void CBook::MergeLine(CBookLine& target, const CBookLine& update) {
    target.flags = update.flags;
    if (update.flags & CBookLine::kHasPrice) target.price = update.price;
    if (update.flags & CBookLine::kHasQuantity) target.quantity = update.quantity;
    if (update.flags & CBookLine::kHasSource) target.source = update.source;
    if (update.flags & CBookLine::kHasYield) target.yield = update.yield;
}

// Removal and insertion share one record, and newIndex is counted after the removal. With asks at
// 100, 101 and 102, moving the first to 103 gives oldIndex 0 and newIndex 2. A line that was not
// live before and is not live now yields no record.
void CBook::UpdateSorted(const CBookLine* newLine, std::vector<CBookRow>* rows, const CBookLine* oldLine) {
    CBookRow row;
    if (oldLine && oldLine->IsLive()) {
        std::vector<CBookLine>& sorted = oldLine->IsAsk() ? m_sortedAsks : m_sortedBids;
        auto it = std::find_if(sorted.begin(), sorted.end(),
                               [&](const CBookLine& held) { return SameLevel(held, *oldLine); });
        if (it != sorted.end()) {
            row.flags |= oldLine->IsAsk() ? CBookRow::kAskRemoved : CBookRow::kBidRemoved;
            row.oldIndex = static_cast<uint8_t>(it - sorted.begin());
            row.oldLine = *oldLine;
            sorted.erase(it);
        }
    }
    if (newLine && newLine->IsLive()) {
        const bool ask = newLine->IsAsk();
        std::vector<CBookLine>& sorted = ask ? m_sortedAsks : m_sortedBids;
        // A sorted side holds only live by-line entries, so it stays within kMaxLines.
        auto it = std::find_if(sorted.begin(), sorted.end(), [&](const CBookLine& held) {
            // The search stops at an equal price too, so a new line goes ahead of the lines
            // already held at that price.
            return ask ? held.price >= newLine->price : held.price <= newLine->price;
        });
        row.flags |= CBookRow::kInserted;
        row.newIndex = static_cast<uint8_t>(it - sorted.begin());
        row.newLine = *newLine;
        sorted.insert(it, *newLine);
    }
    if (row.flags != 0 && rows) rows->push_back(row);
}

void CBook::Clear() {
    m_bidsByLine.clear();
    m_asksByLine.clear();
    m_sortedBids.clear();
    m_sortedAsks.clear();
}

bool CBook::ClearWithRows(std::vector<CBookRow>* rows) {
    const bool had = !m_sortedBids.empty() || !m_sortedAsks.empty();
    if (rows) {
        const auto removals = [rows](const std::vector<CBookLine>& sorted, uint32_t flag) {
            // Going from the last level down keeps each index valid when the removals are applied
            // in order: three levels give 2, 1, 0.
            for (size_t i = sorted.size(); i-- > 0;) {
                CBookRow row;
                row.flags = flag;
                row.oldIndex = static_cast<uint8_t>(i);
                row.oldLine = sorted[i];
                rows->push_back(row);
            }
        };
        removals(m_sortedBids, CBookRow::kBidRemoved);
        removals(m_sortedAsks, CBookRow::kAskRemoved);
    }
    Clear();
    return had;
}

// The line comes out with flags 0, for the sell side as well; `out` is left untouched when the
// result is false.
bool CBook::LineFromQuote(const CQuoteEntry& entry, bool bid, CBookLine& out) {
    const int32_t quantity = bid ? entry.buy : entry.sell;
    if (quantity <= 0) return false;
    out = CBookLine{};
    out.price = static_cast<int32_t>(entry.price);
    out.yield = static_cast<int32_t>(entry.yield);
    out.quantity = quantity;
    return true;
}

}  // namespace qxa

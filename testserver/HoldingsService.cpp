/*
 * Answers requests for a client's holdings and limits, one page at a time. Each handler reads the
 * body, logs the request, gets the full list from the position book, lets Page choose the slice
 * and writes it. The list is fetched anew for each page; only an index into it is kept between
 * requests. m_lock guards those indexes and the log, and is released before the book is called.
 */
#include "testserver/HoldingsService.h"

#include <algorithm>

#include "model/RequestCodes.h"
#include "testserver/HoldingsReplies.h"
#include "testserver/PositionBook.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

bool HoldingsService::Page(const CursorKey& key, size_t total, size_t& first, size_t& count) {
    // A page size of 0 counts as 1, or the cursor would never move on.
    const size_t page = std::max<size_t>(1, m_book.PageSize());
    platform::MutexLock g(m_lock);
    const auto it = m_next.find(key);
    // The list may have shrunk since the last page; the cap keeps total - first from wrapping
    // below zero.
    first = it != m_next.end() ? std::min(it->second, total) : 0;
    count = std::min(page, total - first);
    // With 5 records and pages of 2, three requests get first 0, 2, 4 and count 2, 2, 1; the third
    // drops the cursor. An empty list is a last page at once.
    if (first + count >= total) {
        if (it != m_next.end()) m_next.erase(it);
        return true;
    }
    m_next[key] = first + count;
    return false;
}

void HoldingsService::OnHoldings(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
    uint8_t kind = 0;
    int32_t client = 0;
    uint16_t security = 0;
    // A body it cannot read gets an empty reply.
    if (!in.ReadByte(kind) || !in.ReadPacked32(client) || !in.ReadWord(security)) return;
    const auto id = static_cast<uint32_t>(client);
    {
        platform::MutexLock g(m_lock);
        m_seen.push_back({RQ_CLIENT_HOLDINGS, kind, id, security});
    }
    const HoldingsAnswer answer = m_book.Holdings(id, kind, security);
    size_t first = 0, count = 0;
    const bool last =
        Page({SessionKey(c), RQ_CLIENT_HOLDINGS, id, kind, security}, answer.records.size(), first, count);
    const std::vector<HoldingRecord> page(answer.records.begin() + static_cast<std::ptrdiff_t>(first),
                                          answer.records.begin() + static_cast<std::ptrdiff_t>(first + count));
    WriteHoldingsPage(out, m_book.StartupFlags(), answer.money, page, last);
}

void HoldingsService::OnLimits(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
    int32_t client = 0;
    // An unreadable body is not logged either.
    if (!in.ReadPacked32(client)) return;
    const auto id = static_cast<uint32_t>(client);
    {
        platform::MutexLock g(m_lock);
        m_seen.push_back({RQ_CLIENT_LIMITS, 0, id, 0});
    }
    const std::vector<LimitRecord> records = m_book.Limits(id);
    size_t first = 0, count = 0;
    // Limits have no kind or security, so zeros fill the key; the request code keeps this cursor
    // apart from the holdings one.
    const bool last = Page({SessionKey(c), RQ_CLIENT_LIMITS, id, 0, 0}, records.size(), first, count);
    const std::vector<LimitRecord> page(records.begin() + static_cast<std::ptrdiff_t>(first),
                                        records.begin() + static_cast<std::ptrdiff_t>(first + count));
    WriteLimitsPage(out, m_book.StartupFlags(), page, last);
}

std::vector<HoldingsRequestSeen> HoldingsService::Requests() const {
    platform::MutexLock g(m_lock);
    return m_seen;
}

}  // namespace testserver

}  // namespace qxa

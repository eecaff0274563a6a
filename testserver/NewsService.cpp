/*
 * Answers news requests from items held in memory and logs each request it handles. AddNews fills
 * the map; OnGetNews copies the raw body, parses it, logs both and encodes the matching items. One
 * mutex covers the items and the log.
 */
#include "testserver/NewsService.h"

#include <stdexcept>

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

bool ReadRequest(CSocketStream& in, CNewsRequest& request) {
    int32_t first = 0, last = 0;
    if (!in.ReadPacked32(first) || !in.ReadPacked32(last) || !in.ReadByte(request.count) || !in.ReadByte(request.mode))
        return false;
    request.firstId = static_cast<uint32_t>(first);
    request.lastId = static_cast<uint32_t>(last);
    return true;
}

void Append(EventBytes& to, const EventBytes& events) { to.insert(to.end(), events.begin(), events.end()); }

}  // namespace

void NewsService::AddNews(const NewsItem& item) {
    // Checked before anything is stored, so a refused item leaves the held one with its id in
    // place.
    if (item.partSize == 0 || item.partSize > 0xFFFF) throw std::invalid_argument("part size 1 to 65535");
    platform::MutexLock g(m_lock);
    m_items[item.header.id] = item;
}

std::vector<NewsRequestSeen> NewsService::Requests() const {
    platform::MutexLock g(m_lock);
    return m_requests;
}

EventBytes NewsService::OnGetNews(CSocketStream& in) {
    NewsRequestSeen seen;
    const CSocketStream::Position start = in.GetCursor();
    const uint32_t length = in.GetDataEnd() > start ? in.GetDataEnd() - start : 0;
    seen.bytes.resize(length);
    if (length && !in.ReadBytes(length, seen.bytes.data(), false)) seen.bytes.clear();
    // Back to the body's start, so the parse sees the same bytes as the raw copy.
    in.SetCursor(start);
    const bool read = ReadRequest(in, seen.request);

    platform::MutexLock g(m_lock);
    // Logged before the outcome is checked, so an unreadable request shows up in Requests() too.
    m_requests.push_back(seen);
    if (!read) return {};
    const CNewsRequest& r = seen.request;
    EventBytes events;
    if (r.mode == CNewsRequest::kOneBody) {
        const auto item = m_items.find(r.firstId);
        if (item != m_items.end()) events = EncodeNewsBody(item->first, item->second.body, item->second.partSize);
    } else if (r.mode == CNewsRequest::kOlderHeaders) {
        // The newest `count` items below the last id (the client holds that one already);
        // the whole range asks for the newest items of all.
        std::vector<const NewsItem*> older;
        // The map yields ids in ascending order. With ids 5 to 9, first 0, last 8 and count 2, the
        // list is 5, 6, 7; skip becomes 1, and the headers of 6 and 7 go out, lower id first.
        for (const auto& [id, item] : m_items)
            if (id >= r.firstId && (id < r.lastId || r.lastId == 0x7FFFFFFFu)) older.push_back(&item);
        // The size check keeps the unsigned subtraction from wrapping; a count of 0 skips the
        // whole list.
        const size_t skip = older.size() > r.count ? older.size() - r.count : 0;
        for (size_t i = skip; i < older.size(); ++i) Append(events, EncodeNewsHeader(older[i]->header));
    }
    return events;
}

}  // namespace testserver

}  // namespace qxa

#pragma once
// What the test server answers RQ_GETNEWS with: an empty reply, and the news
// asked for, as events for the next poll of the main data request: the body of
// one item it holds, or the headers of older items it holds.
#include <cstdint>
#include <map>
#include <vector>

#include "model/NewsRequest.h"
#include "platform/Mutex.h"
#include "testserver/EventEncoders.h"

namespace qxa {

class CSocketStream;

namespace testserver {

struct NewsItem {
    NewsHeaderEvent header;
    std::vector<uint8_t> body;
    uint32_t partSize = 1024;  // the body goes in parts of at most this many bytes (1 to 65535)
};

// One RQ_GETNEWS as it came: its fields and the bytes of its body.
struct NewsRequestSeen {
    CNewsRequest request;
    std::vector<uint8_t> bytes;
};

class NewsService {
public:
    // An item the server can answer for; one with the same id is replaced.
    void AddNews(const NewsItem& item);
    std::vector<NewsRequestSeen> Requests() const;

    // Reads the request and gives the events to queue for the next poll (none
    // when nothing asked for is held or the request cannot be read).
    EventBytes OnGetNews(CSocketStream& in);

private:
    mutable platform::Mutex m_lock;
    std::map<uint32_t, NewsItem> m_items QXA_GUARDED_BY(m_lock);
    std::vector<NewsRequestSeen> m_requests QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa

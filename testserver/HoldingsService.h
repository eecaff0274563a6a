#pragma once
// RQ_CLIENT_HOLDINGS (42) and RQ_CLIENT_LIMITS (43) answered from the server's
// positions. A list longer than the market file's page size goes out in pages:
// a page that is not the last has no end record, and the session's next asking
// of the same (client, kind, security) gets the next page; the last page ends
// with the client id -1, and the asking after it starts again from the first.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/Connection.h"

namespace qxa {

class CSocketStream;

namespace testserver {

class PositionBook;

// One request as it came.
struct HoldingsRequestSeen {
    uint8_t code = 0;
    uint8_t kind = 0;  // holdings only
    uint32_t client = 0;
    uint16_t security = 0;  // holdings only
};

class HoldingsService {
public:
    explicit HoldingsService(const PositionBook& book) : m_book(book) {}

    void OnHoldings(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    void OnLimits(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    std::vector<HoldingsRequestSeen> Requests() const;

private:
    using CursorKey = std::tuple<uint64_t, uint8_t, uint32_t, uint8_t, uint16_t>;
    // The first record of this page; `total` records in all. True when it is the last page.
    bool Page(const CursorKey& key, size_t total, size_t& first, size_t& count);

    const PositionBook& m_book;  // its lock is taken outside this one
    mutable platform::Mutex m_lock;
    std::map<CursorKey, size_t> m_next QXA_GUARDED_BY(m_lock);
    std::vector<HoldingsRequestSeen> m_seen QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa

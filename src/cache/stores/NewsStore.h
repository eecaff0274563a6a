#pragma once
// The news store: the flags of every news header seen since the last login, and
// the bodies still being put together from their parts. No lock of its own: the
// cache holds it under its lock, for the news output (WorkUp thread) and the news
// commands (client threads) alike.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/NewsBody.h"

namespace qxa {

class CNewsStore {
public:
    // Bounds of one news item, whatever the server sends: the parts joined for it
    // and the bytes they hold together. An item past either is logged and dropped,
    // and its later parts with it. At most kMaxPendingItems items wait for their
    // last part; a new one beyond that drops the oldest.
    static constexpr uint32_t kMaxParts = CNewsBody::kMaxParts;
    static constexpr uint32_t kMaxItemBytes = CNewsBody::kMaxItemBytes;
    static constexpr std::size_t kMaxPendingItems = 256;

    CNewsStore() = default;
    CNewsStore(const CNewsStore&) = delete;
    CNewsStore& operator=(const CNewsStore&) = delete;

    // Keeps the header's flags under its id, replacing those of an id already known.
    void AddHeader(uint32_t newsId, uint8_t flags);
    bool HasHeader(uint32_t newsId) const;
    // Throws std::runtime_error "Header with id = N not found" for an unknown id.
    uint8_t HeaderFlags(uint32_t newsId) const;
    // The smallest known id (ids compare as signed 32-bit numbers), -1 when none.
    int64_t OldestId() const;

    // Joins the batch's parts with the parts kept from earlier batches. A part of
    // an item not yet known that is not its last part is kept; a body in one part
    // stays; a part of a kept item is appended to it, and the item, once its last
    // part came, takes the part's place in the batch. Afterwards the batch holds
    // exactly the complete bodies, in order. False when a part could not be joined
    // (it is dropped). An item dropped at a bound leaves its line for the log in
    // `drops`, for the caller to log once the cache's lock is released.
    bool MergeBodies(std::vector<CNewsBody>& batch, std::vector<std::string>& drops);
    // Items waiting for their last part.
    std::size_t PendingCount() const;
    // An item dropped at a bound before it reached the store: what is kept of it
    // goes, and its later parts are dropped as they come, up to its last part.
    // `ended`: that last part was among the bytes dropped, the id starts afresh.
    void DropItem(uint32_t newsId, bool ended);

    // Forgets every header and every kept part (each login starts empty).
    void Clear();

private:
    // Drops a kept item past a bound, its line for the log into `drops`; its later
    // parts are dropped as they come.
    void DropPending(std::vector<CNewsBody>::iterator item, const char* why, std::vector<std::string>& drops);
    void RememberDropped(uint32_t newsId);

    std::map<int32_t, uint8_t> m_headers;
    std::vector<CNewsBody> m_pending;  // in the order they came
    std::set<uint32_t> m_dropped;      // items dropped before their last part
};

// The length a packed body may unpack to; a body that claims more is refused
// before anything is allocated for it.
inline constexpr uint32_t kMaxNewsTextLength = CNewsBody::kMaxUnpackedLength;

// Replaces a packed body (its unpacked length, 4 bytes little-endian, then a zlib
// stream) by the unpacked text; true on success. Throws std::runtime_error for a
// body of 3 bytes or less, for an unpacked length above kMaxNewsTextLength (also
// logged) and when the buffer cannot be had; a damaged stream leaves the body as
// it was and returns false.
bool UnpackNewsBody(CNewsBody& body);

}  // namespace qxa

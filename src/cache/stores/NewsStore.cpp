/*
 * Keeps news header flags by id, joins news bodies that arrive in parts, and unpacks a packed body
 * with zlib. In MergeBodies a part either is complete by itself, waits in m_pending, grows a
 * waiting item or is dropped, and the complete bodies then replace the batch. The ids of dropped
 * items stay in m_dropped so that their remaining parts are not taken for the start of a new item.
 */
#include "cache/stores/NewsStore.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include "common/Log.h"

namespace qxa {

namespace {

std::string IdText(uint32_t newsId) { return std::to_string(newsId); }

// The part's own bytes, whatever its data vector holds beyond them.
std::size_t PartBytes(const CNewsBody& part) { return std::min<std::size_t>(part.length, part.data.size()); }

}  // namespace

void CNewsStore::AddHeader(uint32_t newsId, uint8_t flags) {
    // News ids mostly grow: the end is where a new one usually goes.
    m_headers.insert_or_assign(m_headers.end(), static_cast<int32_t>(newsId), flags);
}

bool CNewsStore::HasHeader(uint32_t newsId) const { return m_headers.count(static_cast<int32_t>(newsId)) != 0; }

uint8_t CNewsStore::HeaderFlags(uint32_t newsId) const {
    const auto it = m_headers.find(static_cast<int32_t>(newsId));
    if (it == m_headers.end()) throw std::runtime_error("Header with id = " + IdText(newsId) + " not found");
    return it->second;
}

// Ids are stored as signed numbers, so 4294967290 is kept as -6 and sorts before 0.
int64_t CNewsStore::OldestId() const { return m_headers.empty() ? -1 : int64_t{m_headers.begin()->first}; }

bool CNewsStore::MergeBodies(std::vector<CNewsBody>& batch, std::vector<std::string>& drops) {
    bool joined = true;
    std::vector<CNewsBody> complete;
    for (CNewsBody& part : batch) {
        const uint32_t id = part.newsId;
        // The last stored item of the id; the store never holds two, but the last one is the one to grow.
        const auto stored =
            std::find_if(m_pending.rbegin(), m_pending.rend(), [&](const CNewsBody& p) { return p.newsId == id; });
        if (stored == m_pending.rend()) {
            if (m_dropped.count(id)) {
                // The rest of an item dropped at a bound: its last part ends the dropping.
                if (part.firstFlag) m_dropped.erase(id);
                joined = false;
                continue;
            }
            // A set firstFlag marks the last part here, so such a part with nothing stored before
            // it is a whole body.
            if (part.firstFlag) {
                complete.push_back(std::move(part));
                continue;
            }
            // Items wait in arrival order, which makes the first one the oldest. Room is made
            // before the append, so the list does not pass the bound.
            if (m_pending.size() >= kMaxPendingItems)
                DropPending(m_pending.begin(), "too many news items pending", drops);
            m_pending.push_back(std::move(part));
            continue;
        }
        // The base of a reverse iterator lies one past the element it denotes, hence the step
        // back.
        const auto item = std::prev(stored.base());
        // The sum is taken in 64 bits, so a huge part count cannot wrap round to a small one and
        // pass; the byte check below does the same.
        if (uint64_t{item->parts} + part.parts > kMaxParts) {
            DropPending(item, "too many parts", drops);
            // DropPending has just remembered the id. If this part was the last, nothing is left
            // to discard, and the id must be forgotten or the next item under it would lose its
            // parts.
            if (part.firstFlag) m_dropped.erase(id);
            joined = false;
            continue;
        }
        if (uint64_t{item->length} + PartBytes(part) > kMaxItemBytes) {
            DropPending(item, "too long", drops);
            if (part.firstFlag) m_dropped.erase(id);
            joined = false;
            continue;
        }
        if (!item->Append(part)) {
            joined = false;
            continue;
        }
        if (item->firstFlag) {
            // Moved out before the erase, which destroys the element.
            complete.push_back(std::move(*item));
            m_pending.erase(item);
        }
    }
    batch = std::move(complete);
    return joined;
}

std::size_t CNewsStore::PendingCount() const { return m_pending.size(); }

void CNewsStore::DropItem(uint32_t newsId, bool ended) {
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [newsId](const CNewsBody& held) { return held.newsId == newsId; }),
                    m_pending.end());
    if (ended) {
        m_dropped.erase(newsId);
    } else {
        RememberDropped(newsId);
    }
}

void CNewsStore::Clear() {
    m_headers.clear();
    m_pending.clear();
    m_dropped.clear();
}

void CNewsStore::DropPending(std::vector<CNewsBody>::iterator item, const char* why, std::vector<std::string>& drops) {
    // The log line and the id are both read from the item, so the erase has to come last.
    drops.push_back("News body " + std::to_string(item->newsId) + " dropped (" + why +
                    "): " + std::to_string(item->parts) + " parts, " + std::to_string(item->length) + " bytes");
    RememberDropped(item->newsId);
    m_pending.erase(item);
}

// The set is ordered by id, so at the bound the smallest id is forgotten, not the one dropped
// longest ago.
void CNewsStore::RememberDropped(uint32_t newsId) {
    // Bounded like the pending items: an item forgotten here only lets its tail
    // start a new item, which the bounds hold as well.
    if (m_dropped.size() >= kMaxPendingItems) m_dropped.erase(m_dropped.begin());
    m_dropped.insert(newsId);
}

bool UnpackNewsBody(CNewsBody& body) {
    const std::size_t packed = PartBytes(body);
    // The length prefix alone takes four bytes, and the reads below rely on them being there.
    if (packed <= 3) {
        throw std::runtime_error("Failed to unpack body! Wrong package length (news_id = " + IdText(body.newsId) + ")");
    }
    // The lowest byte comes first: 10 27 00 00 in hex gives 0x2710, which is 10000.
    const uint32_t unpacked = uint32_t{body.data[0]} | uint32_t{body.data[1]} << 8 | uint32_t{body.data[2]} << 16 |
                              uint32_t{body.data[3]} << 24;
    if (unpacked > kMaxNewsTextLength) {
        XCLOG(xclog::error) << "News body " << body.newsId << " dropped: it would unpack to " << unpacked
                            << " bytes, more than " << kMaxNewsTextLength;
        throw std::runtime_error("Failed to unpack body! Unpacked length " + std::to_string(unpacked) +
                                 " is above the limit (news_id = " + IdText(body.newsId) + ")");
    }
    std::vector<uint8_t> text;
    try {
        text.resize(unpacked);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("Failed to unpack body! Buffer allocation error (news_id = " + IdText(body.newsId) +
                                 ")");
    }
    // On entry this is the room in the buffer, on return the bytes written. A stream that yields
    // more than its prefix claims does not fit and fails; one that yields less is trimmed by the
    // resize below.
    uLongf produced = unpacked;
    if (uncompress(text.data(), &produced, body.data.data() + 4, static_cast<uLong>(packed - 4)) != Z_OK) return false;
    text.resize(produced);
    // The body is touched only after success, so the failure paths above leave it packed.
    body.data = std::move(text);
    body.length = static_cast<uint32_t>(produced);
    return true;
}

}  // namespace qxa

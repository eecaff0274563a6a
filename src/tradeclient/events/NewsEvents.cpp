// Events 53 and 54, R_NEWS and R_NEWS_UPLOAD: news headers and the parts of
// news bodies. A news item whose parts in one reply pass the bounds of
// CNewsBody is logged and dropped: its bytes are stepped over, never copied,
// and the news store drops its parts still to come.
#include <algorithm>
#include <array>
#include <cstdint>

#include "cache/stores/TSCache.h"
#include "model/NewsBody.h"
#include "model/NewsHeader.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/events/NewsEvents.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr const char* kUploadFailure = "RQ_MAIN R_NEWS_UPLOAD: return incorrect buffer";
constexpr uint8_t kWithHeader = 1;
constexpr uint8_t kWithBody = 2;

bool ReadHeader(CSocketStream& s, CNewsHeader& header) {
    std::array<char, CNewsHeader::kMaxSource + 1> source{};
    std::array<char, CNewsHeader::kMaxTitle + 1> title{};
    if (!s.Read(header.newsId) || !s.ReadPacked32Opt(header.time) ||
        !s.ReadString(CNewsHeader::kMaxSource, source.data()) || !s.ReadString(CNewsHeader::kMaxTitle, title.data()) ||
        !s.ReadByte(header.flags))
        return false;
    header.SetSource(source.data());
    header.SetTitle(title.data());
    return true;
}

// Whether one more part of `length` bytes keeps the item within its bounds in this batch.
bool FitsItem(const CMainData& batch, uint32_t newsId, uint32_t length) {
    uint64_t parts = 1;
    uint64_t bytes = length;
    for (const CNewsBody& held : batch.m_NewsBodies) {
        if (held.newsId != newsId) continue;
        parts += held.parts;
        bytes += held.data.size();
    }
    return parts <= CNewsBody::kMaxParts && bytes <= CNewsBody::kMaxItemBytes;
}

// Steps over a dropped part's bytes without copying them.
void SkipPart(CEventContext& c, uint32_t length) {
    const uint8_t* skipped = nullptr;
    if (length != 0 && !c.stream.GetBytes(skipped, length))
        c.Fail("RQ_MAIN R_NEWS_UPLOAD Read: return incorrect buffer");
}

}  // namespace

void ReadNews(CEventContext& c) {
    CNewsHeader header;
    if (!ReadHeader(c.stream, header)) c.Fail("RQ_MAIN R_NEWS: return incorrect buffer");
    c.batch.m_NewsHeaders.push_back(std::move(header));
}

void ReadNewsUpload(CEventContext& c) {
    uint8_t kind = 0;
    if (!c.stream.ReadByte(kind)) c.Fail(kUploadFailure);
    CNewsBody body;
    if ((kind & kWithHeader) != 0) {
        CNewsHeader header;
        if (!ReadHeader(c.stream, header)) c.Fail("RQ_MAIN R_NEWS_UPLOAD HDR: return incorrect buffer");
        if (kind != kWithHeader) body.newsId = header.newsId;
        c.batch.m_NewsHeaders.push_back(std::move(header));
    }
    if (kind == kWithBody && !c.stream.Read(body.newsId)) c.Fail(kUploadFailure);
    if ((kind & kWithBody) == 0) return;
    if (!c.stream.Read(body.length)) c.Fail(kUploadFailure);
    body.SplitFlags();
    const uint32_t id = body.newsId;
    const bool last = body.firstFlag != 0;
    if (c.flags.droppedNews.count(id) != 0) {
        SkipPart(c, body.length);
        // The dropped item ends with its last part; what comes after it under the id is a new item.
        if (last) {
            c.flags.droppedNews.erase(id);
            c.host.Cache().Write([&](CacheStores& s) { s.news.DropItem(id, true); });
        }
        return;
    }
    if (body.length != 0) {
        if (!FitsItem(c.batch, id, body.length)) {
            SkipPart(c, body.length);
            c.host.LogLine() << "R_NEWS_UPLOAD: news " << id << " is larger than " << CNewsBody::kMaxParts
                             << " parts or " << CNewsBody::kMaxItemBytes << " bytes: dropped.";
            auto& bodies = c.batch.m_NewsBodies;
            bodies.erase(
                std::remove_if(bodies.begin(), bodies.end(), [id](const CNewsBody& held) { return held.newsId == id; }),
                bodies.end());
            // The parts of later replies are the store's to drop: its tail must not pass for the whole item.
            c.host.Cache().Write([&](CacheStores& s) { s.news.DropItem(id, last); });
            if (!last) c.flags.droppedNews.insert(id);
            return;
        }
        body.data.resize(body.length);
        if (!c.stream.ReadBytes(body.length, body.data.data(), true))
            c.Fail("RQ_MAIN R_NEWS_UPLOAD Read: return incorrect buffer");
    }
    c.batch.m_NewsBodies.push_back(std::move(body));
}

}  // namespace qxa

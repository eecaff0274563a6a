/*
 * Runs the file and packet exchanges over the session's single stream. A request takes the write
 * lock, resets the stream, writes its fields, calls Execute and then reads the reply; code after
 * session.Fail relies on Fail throwing. Data too large for one packet is cut to the room left:
 * SendFile sends one chunk per call and keeps its place in the record, while SendFileRequest and
 * PacketRequest loop under one lock until done. SendPackets makes no request and calculates from
 * the cache instead.
 */
#include "tradeclient/files/FileRequests.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/queries/ClientRights.h"
#include "risk/RiskPackets.h"
#include "tradeclient/files/FileReplies.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr uint8_t kStatusUnsent = 3;
// Kinds from this value up are sent without the count of remaining bytes.
constexpr uint8_t kSizedKindsBelow = 11;
constexpr uint8_t kMarketWithOwnPackets = 14;
constexpr RequestRule kAnswered{kGateSession, OnRequestError::PassOn, 1};
// The cancel's reply may be empty.
constexpr RequestRule kAnyReply{kGateSession, OnRequestError::PassOn, 0};

// Call it with the request's fields already written and the lock held until the reply is read,
// since the reply comes back on the same stream.
int32_t Execute(CTSClient& session, uint32_t code, const char* name) QXA_REQUIRES(session.GetLock()) {
    session.Stream().ResetWrite();
    return session.ExecuteRequest(code, name, kSessionTimeout);
}

// Room left in the packet. The comparison protects the unsigned subtraction, which would wrap to a
// huge count with the cursor past the end.
uint32_t FreeInPacket(CSocketStream& s) {
    return s.GetBufferEnd() > s.GetCursor() ? s.GetBufferEnd() - s.GetCursor() : 0;
}

// Gives back only a status from 0 to 6; a missing or larger one goes to Fail.
uint8_t ReadSendStatus(CTSClient& session) QXA_REQUIRES(session.GetLock()) {
    uint8_t status = 0;
    if (const char* failure = ReadSendFileReply(session.Stream(), status)) session.Fail(failure, true);
    return status;
}

}  // namespace

uint8_t SendFile(CTSClient& session, CUploadRecord& record) {
    // Tested before the stream is touched, so the record keeps its state and position.
    if (!session.IsSessionEstablished() || !session.IsReferenceDataLoaded()) return kStatusUnsent;
    CWriteGuard guard(session.GetLock());
    CSocketStream& s = session.Stream();
    s.Reset(true);
    constexpr const char* kWriteFailed = "RQ_SEND_FILE write failed";
    // The record moves on only once its chunk went out and was answered: a
    // failed send leaves it where it was, to send the same chunk again.
    // The first chunk is known by its state: a file without a header starts at 0 too.
    const bool first = record.state == CUploadRecord::kFirstChunk;
    // Only the first chunk carries the header and the name. Later ones send just the state byte,
    // which is 0 once a chunk has been answered.
    if (first) {
        const std::string name = record.fileName.substr(0, CUploadRecord::kNameSent);
        const auto headerSize = static_cast<uint32_t>(record.header.size());
        if (!s.WriteByte(CUploadRecord::kFirstChunk) || !s.WritePacked32(static_cast<int32_t>(headerSize)) ||
            (headerSize && !s.WriteBytes(headerSize, record.header.data(), true)) ||
            !s.WriteString(CUploadRecord::kNameSent, name.c_str()))
            session.Fail(kWriteFailed, true);
    } else if (!s.WriteByte(record.state)) {
        session.Fail(kWriteFailed, true);
    }
    // Before the first chunk, CUploader sets sent to minus the header length, which is no offset
    // into the data. A first chunk and any negative value therefore start at 0.
    const int32_t from = first || record.sent < 0 ? 0 : record.sent;
    // Limited to the data size so that the subtraction below can't wrap: with 10 bytes of data and
    // a position of 12, sent becomes 10 and remaining 0.
    const auto sent = static_cast<uint32_t>(std::min<size_t>(static_cast<uint32_t>(from), record.data.size()));
    const auto remaining = static_cast<uint32_t>(record.data.size() - sent);
    // Counts all data bytes still to go, not just this chunk's. It must be written before
    // FreeInPacket is asked, because it takes up room itself.
    if (!s.WritePacked32(static_cast<int32_t>(remaining))) session.Fail(kWriteFailed, true);
    const uint32_t n = std::min(remaining, FreeInPacket(s));
    if (n > 0 && !s.WriteBytes(n, record.data.data() + sent, true)) session.Fail(kWriteFailed, true);
    const int32_t result = Execute(session, RQ_SEND_FILE, "RQ_SEND_FILE");
    if (!IsAnswer(kAnswered, result)) session.Fail("RQ_SEND_FILE return incorrect buffer", true);
    record.state = 0;
    // With 1000 bytes and room for 600, the first call stores 600 here; the second announces 400
    // and sends them if they fit.
    record.sent = static_cast<int32_t>(sent + n);
    return ReadSendStatus(session);
}

uint8_t SendFileRequest(CTSClient& session, const CSendBuffer& buffer) {
    // Held across all chunks, so no other holder of the lock can use the stream between them.
    CWriteGuard guard(session.GetLock());
    CSocketStream& s = session.Stream();
    const auto size = static_cast<uint32_t>(buffer.data.size());
    uint32_t sent = 0;
    bool first = true;
    for (;;) {
        s.Reset(true);
        // Later packets carry kind 0, which is below kSizedKindsBelow, so they include the
        // remaining count even when the first packet did not.
        const uint8_t kind = first ? buffer.kind : 0;
        const uint32_t remaining = size - sent;
        if (!s.WriteByte(kind) || (kind < kSizedKindsBelow && !s.WritePacked32(static_cast<int32_t>(remaining))))
            session.Fail("RQ_SEND_FILE write failed", true);
        const uint32_t n = std::min(remaining, FreeInPacket(s));
        // A packet that holds none of the bytes left would be sent for ever.
        if (n == 0 && remaining > 0) session.Fail("RQ_SEND_FILE write failed", true);
        if (n > 0 && !s.WriteBytes(n, buffer.data.data() + sent, true)) session.Fail("RQ_SEND_FILE write failed", true);
        sent += n;
        first = false;
        const int32_t result = Execute(session, RQ_SEND_FILE, "RQ_SEND_FILE");
        if (!IsAnswer(kAnswered, result)) session.Fail("RQ_SEND_FILE return incorrect buffer", true);
        const uint8_t status = ReadSendStatus(session);
        // Status 0 or 1 goes on while bytes are left; 2 and above stops at once. Because the size
        // is tested after the exchange, an empty block still goes out as one packet.
        if (status >= 2 || sent == size) return status;
    }
}

std::unique_ptr<CFileInfo> GetFileRequest(CTSClient& session, const CFileInfo& request) {
    CWriteGuard guard(session.GetLock());
    CSocketStream& s = session.Stream();
    auto entry = std::make_unique<CFileInfo>(CFileInfo::ForReply(request));
    try {
        s.Reset(true);
        if (!s.WriteByte(request.kind) || !s.WritePacked32(static_cast<int32_t>(request.fileId)) ||
            !s.WriteString(260, request.fileName.data()))
            session.Fail("RQ_GET_FILE send failed", true);
        const int32_t result = Execute(session, RQ_GET_FILE, "RQ_GET_FILE");
        if (!IsAnswer(kAnswered, result)) session.Fail("RQ_GET_FILE incorrect buffer", true);
        if (const char* failure = ReadGetFileReply(s, *entry)) session.Fail(failure, true);
        return entry;
    } catch (const std::exception& e) {
        entry.reset();
        const std::string text = e.what();
        // These texts must match the ones used above and the one ReadGetFileReply returns, which
        // equals the second. Any other exception is replaced by the general text below, so a text
        // changed in one place only would lose its detail.
        if (text == "RQ_GET_FILE send failed" || text == "RQ_GET_FILE incorrect buffer") throw;
        session.Fail("RQ_GET_FILE failed", true);
    }
}

uint8_t UploadRequest(CTSClient& session, CUploadDescriptor& descriptor) {
    CWriteGuard guard(session.GetLock());
    CSocketStream& s = session.Stream();
    s.Reset(true);
    if (!s.WritePacked32(descriptor.position)) session.Fail("RQ_UPLOAD send failed", true);
    // Position 0 is sent alone; a higher one is followed by the descriptor's name and values. An
    // answer with status 1 sets the position back to 0, so the caller must advance it before a
    // request that should carry them.
    if (descriptor.position > 0) {
        const std::string name = descriptor.name.substr(0, CUploadDescriptor::kNameMax);
        if (!s.WriteString(CUploadDescriptor::kNameMax, name.c_str()) || !s.WritePacked32(descriptor.valueA) ||
            !s.WritePacked32(descriptor.valueB))
            session.Fail("RQ_UPLOAD send failed 2", true);
    }
    const int32_t result = Execute(session, RQ_UPLOAD, "RQ_UPLOAD");
    uint8_t status = 0;
    if (!IsAnswer(kAnswered, result)) session.Fail("RQ_UPLOAD incorrect server response", true);
    if (const char* failure = ReadUploadReply(s, descriptor, status)) session.Fail(failure, true);
    // The upload's chunks come with the polls, also before the reference data.
    if (status <= 1) session.SetRefreshOverride();
    return status;
}

uint32_t CancelUploadRequest(CTSClient& session) {
    CWriteGuard guard(session.GetLock());
    session.Stream().Reset(true);
    const int32_t result = Execute(session, RQ_CANCEL_UPLOAD, "RQ_CANCEL_UPLOAD");
    (void)IsAnswer(kAnyReply, result);  // the reply says nothing
    return 0;
}

std::unique_ptr<CSecPacketItem> PacketRequest(CTSClient& session, const CSecPacketItem& item) {
    CWriteGuard guard(session.GetLock());
    CSocketStream& s = session.Stream();
    auto result = std::make_unique<CSecPacketItem>(item.kind, item.secId);
    const std::vector<uint32_t>& ids = item.clientIds;
    size_t next = 0;
    // An item without clients sends nothing and gives a result without entries.
    while (next < ids.size()) {
        s.Reset(true);
        if (!s.WriteByte(item.kind) || !s.WriteWord(item.secId)) session.Fail("RQ_PACKET write failed", true);
        // Adds ids until one no longer fits. next stays where it is, because only the reply shows
        // how many were answered.
        size_t written = next;
        while (written < ids.size() && s.WritePacked32(static_cast<int32_t>(ids[written]))) ++written;
        if (Execute(session, RQ_PACKET, "RQ_PACKET") < 1) session.Fail("RQ_PACKET send failed", true);
        const size_t before = next;
        // If 60 of 100 ids fit and 50 are answered, next becomes 50 and the following packet
        // starts with the 51st id, asking the 10 unanswered ones again.
        ReadPacketReply(s, item.kind, ids, next, written, *result);
        // A reply that answers none of the ids sent would be asked again for ever.
        if (next == before) session.Fail("RQ_PACKET send failed", true);
    }
    return result;
}

std::unique_ptr<CSecPacketItem> SendPackets(CTSClient& session, const CSecPacketItem& item) {
    CTSCache& cache = session.GetCache();
    std::vector<uint32_t> groups[3];
    // Sorts the clients into groups by the calculation they need, leaving out those who can't
    // trade the security. The builders run only after this read has returned.
    const bool known = cache.Read([&](const CacheStores& s) {
        const CSecurity* security = s.securities.Get(item.secId);
        if (!security) return false;
        const bool ownMarket = security->m_byMarket == kMarketWithOwnPackets;
        for (const uint32_t client : item.clientIds) {
            if (!IsSecurityTradeable(s, item.secId, client)) continue;
            // The union test comes first, so a client in a union goes to group 0 whatever the
            // security's market.
            if (GetClientWithUnion(s, client) != 0)
                groups[0].push_back(client);
            else
                groups[ownMarket ? 1 : 2].push_back(client);
        }
        return true;
    });
    if (!known) return nullptr;
    using Fill = CSecPacketItem (*)(const CTSCache&, const CRiskTemplateStore&, const CSecPacketItem&);
    // The order must match the group numbers: 0 for unions, 1 for the market with its own packets,
    // 2 for the rest.
    const Fill fills[3] = {BuildUnionRiskPacket, BuildMarginRiskPacket, BuildPortfolioRiskPacket};
    const size_t filled = static_cast<size_t>(
        std::count_if(std::begin(groups), std::end(groups), [](const auto& g) { return !g.empty(); }));
    if (filled == 0) return nullptr;
    // A single group needs no merging: its builder gets the caller's whole item and the answer is
    // returned directly.
    if (filled == 1) {
        for (size_t i = 0; i < 3; ++i)
            if (!groups[i].empty()) return std::make_unique<CSecPacketItem>(fills[i](cache, session.Templates(), item));
    }
    // Several groups are joined group by group, which can change the order of the clients. If only
    // client 2 of 1, 2 and 3 is in a union, its answer comes first, so match results by client id
    // and not by position in the item.
    auto collected = std::make_unique<CSecPacketItem>(item.kind, item.secId);
    for (size_t i = 0; i < 3; ++i) {
        if (groups[i].empty()) continue;
        CSecPacketItem part(item.kind, item.secId);
        part.clientIds = groups[i];
        const CSecPacketItem answer = fills[i](cache, session.Templates(), part);
        collected->clientIds.insert(collected->clientIds.end(), answer.clientIds.begin(), answer.clientIds.end());
        collected->results.insert(collected->results.end(), answer.results.begin(), answer.results.end());
    }
    return collected;
}

}  // namespace qxa

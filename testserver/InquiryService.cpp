/*
 * Answers a security inquiry from prepared record bytes held by id. The handler reads a flag and
 * then ids to the end of the body, logs the ids, and copies out the records it holds until a count
 * or size limit stops it. One lock covers the settings and the log, so tests can change them while
 * requests arrive.
 */
#include "testserver/InquiryService.h"

#include "testserver/SecurityEvents.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr size_t kInquiryReplyLimit = 65000;

}  // namespace

void InquiryService::SetRecords(std::map<uint16_t, std::vector<uint8_t>> records) {
    platform::MutexLock g(m_lock);
    m_records = std::move(records);
}

void InquiryService::AddRecord(uint16_t secid, std::vector<uint8_t> record) {
    platform::MutexLock g(m_lock);
    m_records[secid] = std::move(record);
}

void InquiryService::LimitAnswers(std::optional<uint32_t> perReply) {
    platform::MutexLock g(m_lock);
    m_limit = perReply;
}

std::vector<std::vector<uint16_t>> InquiryService::Requests() const {
    platform::MutexLock g(m_lock);
    return m_requests;
}

void InquiryService::OnInquire(Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    uint8_t flag = 0;
    if (!in.ReadByte(flag)) {
        o.noReply = true;
        o.close = true;
        return;
    }
    std::vector<uint16_t> ids;
    uint16_t id = 0;
    while (in.GetDataEnd() - in.GetCursor() >= 2 && in.ReadWord(id)) ids.push_back(id);
    platform::MutexLock g(m_lock);
    m_requests.push_back(ids);
    // With flag 0 the ids are logged but no record is written.
    if (!flag) return;
    uint32_t answered = 0;
    for (const uint16_t asked : ids) {
        // Only records written count towards the limit, not unknown ids that were skipped; a limit
        // of 0 answers none.
        if (m_limit && answered >= *m_limit) break;
        const auto it = m_records.find(asked);
        if (it == m_records.end()) continue;
        const std::vector<uint8_t>& record = it->second;
        // A reply holds what fits in one packet: the client asks again for the rest.
        if (out.GetCursor() - CSocketStream::kBodyStart + 3 + record.size() > kInquiryReplyLimit) break;
        out.WriteByte(kEventSecNew);
        // High byte first, so 300 goes out as 1, 44. The size check above keeps a record small
        // enough for two bytes.
        out.WriteByte(uint8_t(record.size() >> 8));
        out.WriteByte(uint8_t(record.size()));
        out.WriteBytes(uint32_t(record.size()), record.data(), false);
        ++answered;
    }
}

}  // namespace testserver

}  // namespace qxa

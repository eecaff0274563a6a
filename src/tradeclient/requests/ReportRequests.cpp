/*
 * Runs the report and message exchanges, which share one shape: a lambda writes the fields,
 * RunExchange sends them, and a status byte is read from the same stream. That status decides
 * whether more of the reply is read. The lock is held from the first written byte to the last one
 * read, since request and reply use the session's single stream. Results reach the caller's record
 * or the cache only after the reply has been read whole.
 */
#include "tradeclient/requests/ReportRequests.h"

#include <array>

#include "cache/stores/TSCache.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// Each reply carries at least its status byte.
// An empty reply is read like a cut one: its status is missing.
constexpr RequestRule kReportRule{kGateSession, OnRequestError::EndSession, 0};

// Shares its byte with the entry markers, so no entry can carry 255 as its own marker.
constexpr uint8_t kReportListEnd = 255;
constexpr uint8_t kMessageTaken = 1;
constexpr uint32_t kReportText = 259;

// Fills a temporary buffer first, so `out` keeps its old value when the read fails.
bool ReadLongText(CSocketStream& s, uint32_t n, std::string& out) {
    std::string buffer(n + 1, '\0');
    if (!s.ReadString(n, buffer.data())) return false;
    out.assign(buffer.c_str());
    return true;
}

}  // namespace

// Reads a marker byte ahead of each entry: the bytes 1, entry, 2, entry, 255 give two entries, and
// a lone 255 gives an empty list and nullptr. An entry joins the record only after its last field
// is read, so on failure the record still holds the whole entries before the break.
const char* ReadReportEntries(CSocketStream& s, CReportInfo& record) {
    uint8_t marker = 0;
    if (!s.ReadByte(marker)) return "RQ_REPORT_INFO incorrect server response 2";
    while (marker != kReportListEnd) {
        CReportEntry entry;
        entry.marker = marker;
        if (!ReadLongText(s, kReportText, entry.name) || !ReadLongText(s, kReportText, entry.description))
            return "RQ_REPORT_INFO incorrect server response 3";
        if (!s.ReadByte(entry.value)) return "RQ_REPORT_INFO incorrect server response 4";
        record.entries.push_back(std::move(entry));
        if (!s.ReadByte(marker)) return "RQ_REPORT_INFO incorrect server response 2";
    }
    return nullptr;
}

uint8_t ReportInfoRequest(CTSClient& session, CReportInfo& record) {
    CWriteGuard guard(session.GetLock());
    RunExchange(session, kReportRule, RQ_REPORT_INFO, "RQ_REPORT_INFO", "RQ_REPORT_INFO send failed",
                [&](CSocketStream& s) { return s.Write(record.id); });
    CSocketStream& s = session.Stream();
    uint8_t status = 0;
    NeedReply(session, s.ReadByte(status), "RQ_REPORT_INFO incorrect server response");
    // With another status the record stays as it was and nothing after the status byte is read.
    if (status != 0) return status;
    // The list is kept only when it came whole.
    CReportInfo read{record.id, {}};
    if (const char* failed = ReadReportEntries(s, read)) session.Fail(failed, true);
    // Added behind what the record already holds: a second call with the same record lists the
    // reports twice.
    record.entries.insert(record.entries.end(), read.entries.begin(), read.entries.end());
    return status;
}

uint8_t GetReportRequest(CTSClient& session, const CReportRequest& request) {
    CWriteGuard guard(session.GetLock());
    RunExchange(session, kReportRule, RQ_GET_REPORT, "RQ_GET_REPORT", "RQ_GET_REPORT send failed",
                [&](CSocketStream& s) { return s.Write(request.number) && s.WriteByte(request.kind); });
    uint8_t status = 0;
    NeedReply(session, session.Stream().ReadByte(status), "RQ_GET_REPORT incorrect server response");
    return status;
}

uint8_t SendMessageRequest(CTSClient& session, CServerMessage& message) {
    CWriteGuard guard(session.GetLock());
    RunExchange(session, kReportRule, RQ_SEND_MESSAGE, "RQ_SEND_MESSAGE", "RQ_SEND_MESSAGE send failed",
                [&](CSocketStream& s) {
                    return s.WriteByte(message.flags) && s.WriteByte(static_cast<uint8_t>(message.time)) &&
                           s.WriteString(20, message.from.data()) && s.WriteString(257, message.text.c_str());
                });
    CSocketStream& s = session.Stream();
    uint8_t status = 0;
    NeedReply(session, s.ReadByte(status), "RQ_SEND_MESSAGE incorrect server buffer");
    // A message the server did not take keeps the caller's time and date and never reaches the
    // cache.
    if (status != kMessageTaken) return status;
    int32_t time = 0;
    NeedReply(session, s.ReadPacked32(time), "RQ_SEND_MESSAGE incorrect server buffer 2");
    // Time and date are set before the message is stored, so the cached one and the caller's
    // agree.
    message.time = time;
    message.date = session.Owner().sessionDate;
    session.GetCache().Write([&](CacheStores& c) { return c.messages.AddMessage(message); });
    return status;
}

}  // namespace qxa

/*
 * Fetches a named configuration and attaches a client, each as one exchange under the session's
 * write lock. The two treat trouble differently: the configuration request turns every standard
 * exception into a single failure text, while the attach request lets failures pass as they are
 * and has a separate result for an exchange that brought nothing to read.
 */
#include "tradeclient/requests/ServerConfigRequests.h"

#include <exception>
#include <stdexcept>

#include "tradeclient/session/RequestExchange.h"
#include "tradeclient/transactions/TransactionOps.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr RequestRule kConfigRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};
// An empty reply is an answer: nothing to attach.
constexpr RequestRule kAttachRule{kGateSession, OnRequestError::KeepSession, 0};
constexpr int32_t kConnectionLost = -2009;
constexpr uint32_t kConfigText = 65518;

// Assigns `out` only after a full read, so a reply that breaks off leaves the caller's text
// untouched.
bool ReadText(CSocketStream& s, uint32_t n, std::string& out) {
    std::string buffer(n + 1, '\0');
    if (!s.ReadString(n, buffer.data())) return false;
    out.assign(buffer.c_str());
    return true;
}

}  // namespace

// Status 0 is followed by the configuration, status 1 by a message; any other status returns false
// with both texts empty. The status itself is left in `out`.
bool GetConfigRequest(CTSClient& session, const char* name, CServerConfig& out) {
    CWriteGuard guard(session.GetLock());
    out.text.clear();
    out.message.clear();
    try {
        RunExchange(session, kConfigRule, RQ_GET_CONFIG, "RQ_GET_CONFIG", "RQ_GET_CONFIG send failed",
                    [&](CSocketStream& s) { return s.WriteString(260, name ? name : ""); });
        CSocketStream& s = session.Stream();
        uint8_t status = 0;
        NeedReply(session, s.ReadByte(status), "RQ_GET_CONFIG incorrect buffer");
        out.status = status;
        if (status == 0) {
            NeedReply(session, ReadText(s, kConfigText, out.text), "RQ_GET_CONFIG incorrect buffer 3");
            return true;
        }
        if (status == 1) NeedReply(session, ReadText(s, 260, out.message), "RQ_GET_CONFIG incorrect buffer 2");
        return false;
    } catch (const std::exception&) {
        // Failures thrown inside the block, by the exchange or by a short reply, end here and
        // leave under one text. Fail throws, so no return follows it.
        session.Fail("RQ_GET_CONFIG failed", true);
    }
}

uint16_t AttachClientRequest(CTSClient& session, const char* clientCode, uint8_t flag, std::string& message) {
    CWriteGuard guard(session.GetLock());
    // Checked before anything is written, so the stream is not touched once the session is being
    // aborted.
    if (session.Owner().abortEvent.IsSet()) {
        message = ClientResultText(kConnectionLost);
        return kAttachNotRead;
    }
    const int32_t result = RunExchange(
        session, kAttachRule, RQ_ATTACH_CLIENT, "RQ_ATTACH_CLIENT", "RQ_ATTACH_CLIENT send failed",
        [&](CSocketStream& s) { return s.WriteString(20, clientCode ? clientCode : "") && s.WriteByte(flag); });
    // An empty reply has no status word to read; `message` stays as the caller passed it.
    if (result == 0) return kAttachNotRead;
    CSocketStream& s = session.Stream();
    uint16_t status = 0;
    NeedReply(session, s.ReadWord(status) && ReadText(s, 256, message), "RQ_ATTACH_CLIENT incorrect buffer");
    // Any nonzero status becomes 1, for example 7 gives 1, so a server status can never be
    // mistaken for kAttachNotRead.
    return status != 0 ? 1 : 0;
}

}  // namespace qxa

// Every request goes through ExecuteRequest: it sends the prepared packet,
// receives the reply into the same stream and checks that it answers the
// request. A connection that breaks in the middle is reconnected and the
// session recovered; the server then either asks for the request again (it
// never got it) or replays the reply it already made, so that a request the
// server processed is never sent twice.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tradeclient/session/ConnectionErrors.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr uint32_t kRecoveryWindowMs = 20000;
constexpr uint32_t kOtherServerLimit = 10;
constexpr uint32_t kRecoveryRetryPauseMs = 1000;
constexpr uint32_t kResendPauseMs = 200;
constexpr uint32_t kLogoutPauseMs = 200;

bool IsSessionFree(uint32_t code) {
    return code == RQ_LOGIN || code == RQ_LOGOUT || code == RQ_PWD || code == RQ_HANDSHAKE;
}

// Their failures go back to the caller as results: they never start a recovery.
bool IsDirectError(uint32_t code) {
    return IsSessionFree(code) || code == RQ_RELOGIN || code == RQ_RECOVER || code == RQ_LOGIN_EXT;
}

bool IsRecoveryCode(uint32_t code) { return code == RQ_RELOGIN || code == RQ_RECOVER; }

// A transaction may be processed twice if it is sent twice. Once sent, its
// reply is awaited on its own connection for the whole budget: a reconnection
// while the server may still be working on it would hear "not processed" and
// send it again. And it is sent again at most once after a recovery.
bool IsOnceOnly(uint32_t code) { return code == RQ_TRANSACT; }
constexpr const char* kNotSentAgain = "Transaction not sent again: its resend was interrupted too.";

uint32_t ReplyKind(const CSocketStream& s) { return s.m_packetFlags & kReplyKindMask; }

// Replies nobody asked for dropped before one request; more than this many is no late duplicate.
constexpr uint32_t kUnsolicitedLimit = 8;
// A reply that waits whole on the socket takes no longer than this to read.
constexpr uint32_t kUnsolicitedReadMs = 2000;

// Logs a whole reply nobody asked for, which the stream holds, before it is
// dropped. Replies of one code cannot be told apart: a poll's reply found
// beside the answer of a poll means one of the two was a second answer to one
// request, and the data the first carried may not be the answer to what was
// asked. The session ends then, as at any protocol fault; the next session's
// snapshot brings the data anew.
void DropUnsolicited(CTSClient& c, const char* name, int32_t got) QXA_REQUIRES(c.GetLock()) {
    CSocketStream& stream = c.Stream();
    if (stream.m_requestCode == RQ_MAIN) {
        c.LogLine() << name << " unsolicited reply: code " << unsigned{stream.m_requestCode} << ", " << got
                    << " bytes: a second answer to one poll, the session ends";
        c.DumpTrace();
        c.Fail("RQ_MAIN second answer to one request", true);
    }
    c.LogLine() << name << " unsolicited reply dropped: code " << unsigned{stream.m_requestCode} << ", " << got
                << " bytes";
    c.DumpTrace();
}

// Receives and drops whole replies that wait on the socket before a request is sent.
void DropUnsolicitedReplies(CTSClient& c, const char* name) QXA_REQUIRES(c.GetLock()) {
    CSocketStream& stream = c.Stream();
    for (uint32_t dropped = 0; stream.HasBytesWaiting(); ++dropped) {
        if (dropped == kUnsolicitedLimit) c.Fail("Unsolicited replies: too many", true);
        stream.Reset(false);
        const int32_t got = c.Recv(stream.m_requestCode, name, kUnsolicitedReadMs);
        if (got == TS_ERR_SHUTDOWN) throw std::runtime_error("Shutdown requested.");
        if (got < 0 || !stream.IsTransferComplete()) c.Fail("Unsolicited reply could not be read", true);
        DropUnsolicited(c, name, got);
    }
}

// A whole answer of another code than the request's, received while its own
// answer is awaited: a late copy of an earlier exchange, never this one's.
bool IsOtherAnswer(const CSocketStream& s, uint32_t code) {
    return s.IsTransferComplete() && ReplyKind(s) == kReplyKindAnswer && s.m_requestCode != code;
}

// Streams for the backups, kept per thread: a fresh one would clear, copy and
// wipe its whole buffer for every request. A recovery's requests run inside the
// request they recover, so each backup in use is a stream of its own.
std::vector<std::unique_ptr<CSocketStream>>& BackupPool() {
    thread_local std::vector<std::unique_ptr<CSocketStream>> pool;
    return pool;
}

}  // namespace

// The copy the request is restored from before every attempt. It shares the
// stream's socket: the final checks take the socket away from it, so the
// connection stays open; every other way out closes the connection and leaves
// the stream without a socket.
class CTSClient::BackupGuard {
public:
    explicit BackupGuard(CSocketStream& stream) : m_stream(stream) {
        auto& pool = BackupPool();
        if (pool.empty()) {
            m_backup = std::make_unique<CSocketStream>();
        } else {
            m_backup = std::move(pool.back());
            pool.pop_back();
        }
        *m_backup = stream;
    }
    ~BackupGuard() {
        if (!m_released) {
            const transport::SocketHandle kept = m_stream.GetSocket();
            const transport::SocketHandle saved = m_backup->GetSocket();
            if (kept != transport::kInvalidSocket) transport::net::Close(kept);
            if (saved != transport::kInvalidSocket && saved != kept) transport::net::Close(saved);
            m_stream.Attach(transport::kInvalidSocket, false, false);
        }
        m_backup->Attach(transport::kInvalidSocket, false, false);
        // The request may hold a password proof or session data: none of it waits in the pool.
        m_backup->WipeContent();
        BackupPool().push_back(std::move(m_backup));
    }
    BackupGuard(const BackupGuard&) = delete;
    BackupGuard& operator=(const BackupGuard&) = delete;

    CSocketStream& Backup() { return *m_backup; }
    void Release() { m_released = true; }

private:
    CSocketStream& m_stream;
    std::unique_ptr<CSocketStream> m_backup;
    bool m_released = false;
};

void CTSClient::DropWaitingReplies(const char* name) { DropUnsolicitedReplies(*this, name); }

bool CTSClient::SessionGateOpen(uint32_t code) const { return IsSessionEstablished() || IsSessionFree(code); }

uint32_t CTSClient::PerTryBudget(const CDeadline& total) const {
    const uint32_t left = BudgetOf(total.Remaining());
    const uint32_t request = m_owner->requestTimeout > 0 ? static_cast<uint32_t>(m_owner->requestTimeout) : left;
    return std::min(request, left);
}

int32_t CTSClient::ExecuteRequest(uint32_t code, const char* name, uint32_t timeoutMs) {
    if (code == RQ_LOGIN) {
        m_timeoutWarning = true;
    } else if (m_timeoutWarning && code != RQ_PWD && (m_owner->sessionTimeout < 16 || m_owner->requestTimeout < 16)) {
        LogLine() << "Session timeout:" << m_owner->sessionTimeout << " Request timeout:" << m_owner->requestTimeout;
        m_timeoutWarning = false;
    }
    const CDeadline total(timeoutMs == kSessionTimeout ? BudgetOf(m_owner->sessionTimeout) : timeoutMs);
    int32_t result = TS_ERR_GENERAL;
    if (!IsRecoveryCode(code)) {
        m_lastRequestCode = code;
        ++m_requestCounter;
    }
    if (!SessionGateOpen(code)) return TS_ERR_GENERAL;

    m_stream.m_requestCode = static_cast<uint8_t>(code);
    m_stream.m_packetFlags = kRequestFlags;
    BackupGuard guard(m_stream);
    CSocketStream& backup = guard.Backup();
    bool sendPending = true;
    bool receivePending = true;
    CDeadline perTry(PerTryBudget(total));
    const bool recovers = !IsDirectError(code);
    const bool onceOnly = IsOnceOnly(code);
    uint32_t resends = 0;
    // Read as this request's answer, a reply sent before it would shift every
    // answer after it. The request is restored from the backup below.
    if (recovers) DropUnsolicitedReplies(*this, name);

    for (;;) {
        if (!SessionGateOpen(code)) return TS_ERR_GENERAL;
        m_stream = backup;
        if (total.IsExpired()) break;
        bool replayed = false;
        if (sendPending) {
            result = TS_ERR_GENERAL;
            m_owner->requestStat.Start();
            result = Send(code, name, BudgetOf(perTry.Remaining()));
            if (result >= 0 && m_stream.IsTransferComplete()) {
                sendPending = false;
                receivePending = code != RQ_LOGOUT;
                if (code == RQ_LOGOUT) Pause(kLogoutPauseMs);
            } else {
                m_owner->requestStat.Cancel();
                if (result == TS_ERR_SHUTDOWN) throw std::runtime_error("Shutdown requested.");
                if (!recovers) return result;
                const RecoveryEnd end = Recover(name, total, perTry, backup, result);
                if (end == RecoveryEnd::Resend) {
                    if (onceOnly && ++resends > 1) Fail(kNotSentAgain, true);
                    continue;
                }
                if (end == RecoveryEnd::TimedOut) break;
                replayed = true;
            }
        }
        if (receivePending && !replayed) {
            result = TS_ERR_GENERAL;
            m_stream.Reset(false);
            result = Recv(code, name, BudgetOf(onceOnly ? total.Remaining() : perTry.Remaining()));
            // Replies of other codes that come first are dropped, and the wait goes on.
            for (uint32_t dropped = 0; recovers && result >= 0 && IsOtherAnswer(m_stream, code); ++dropped) {
                if (dropped == kUnsolicitedLimit) Fail("Unsolicited replies: too many", true);
                DropUnsolicited(*this, name, result);
                m_stream.Reset(false);
                result = Recv(code, name, BudgetOf(onceOnly ? total.Remaining() : perTry.Remaining()));
            }
            if (result < 0 || !m_stream.IsTransferComplete()) {
                if (result == TS_ERR_SHUTDOWN) throw std::runtime_error("Shutdown requested.");
                if (!recovers) return result;
                const RecoveryEnd end = Recover(name, total, perTry, backup, result);
                if (end == RecoveryEnd::Resend) {
                    if (onceOnly && ++resends > 1) Fail(kNotSentAgain, true);
                    sendPending = true;
                    continue;
                }
                if (end == RecoveryEnd::TimedOut) break;
            }
        }
        const bool complete = m_stream.IsTransferComplete();
        if (complete || (!sendPending && !receivePending)) {
            if (complete && !IsRecoveryCode(code)) m_owner->requestStat.Stop(m_stream.m_requestCode, true);
            break;
        }
    }

    // Final checks: the stream keeps its socket whatever they decide.
    guard.Release();
    const int32_t signedTimeout = static_cast<int32_t>(timeoutMs);
    if (IsConnectionError(result)) {
        LogLine() << name << " [" << signedTimeout << "] Request timeout(" << ConnectionErrorName(result) << ").";
        TraceUnlessPassword(code);
        throw std::runtime_error("Request timeout.");
    }
    if (total.IsExpired()) {
        LogLine() << name << " [" << signedTimeout << "] Request timeout.";
        TraceUnlessPassword(code);
        throw std::runtime_error("Request timeout.");
    }
    if (ReplyKind(m_stream) == kReplyKindBye) {
        LogLine() << name << " Connection closed by server - BYE";
        if (code == RQ_RELOGIN || code == RQ_RECOVER || code == RQ_LOGIN_EXT) return TS_ERR_BYE;
        TraceUnlessPassword(code);
        // The password reply's refusal may come with the BYE flags.
        if (code == RQ_PWD && m_stream.IsTransferComplete()) return result;
        throw std::runtime_error("BYE");
    }
    if (code == RQ_RECOVER) {
        if (ReplyKind(m_stream) == kReplyKindAnswer &&
            (m_stream.m_requestCode == m_lastRequestCode || m_stream.m_requestCode == RQ_RECOVER))
            return result;
        LogLine() << "Incorrect server RECOVER response";
        TraceUnlessPassword(code);
        throw std::runtime_error("Incorrect server RECOVER response");
    }
    if (code == RQ_LOGOUT) return result;
    if (ReplyKind(m_stream) == kReplyKindAnswer && m_stream.m_requestCode == code) return result;
    LogLine() << name << " incorrect server response";
    TraceUnlessPassword(code);
    throw std::runtime_error("incorrect server response");
}

CTSClient::RecoveryEnd CTSClient::Recover(const char* name, const CDeadline& total, CDeadline& perTry,
                                          CSocketStream& backup, int32_t& result) {
    // However the recovery ends, the delivery path stops reporting it.
    struct RecoveryEventReset {
        platform::Event& event;
        ~RecoveryEventReset() { event.Reset(); }
    } resetOnExit{m_owner->recoveryEvent};
    uint32_t otherServers = 0;
    CDeadline window(kRecoveryWindowMs);
    const uint32_t doubleSession = BudgetOf(m_owner->sessionTimeout) * 2u;
    for (;;) {
        result = Reconnect(BudgetOf(total.Remaining()));
        if (result >= 0) break;
        if (result == TS_ERR_OTHER_SERVER) {
            ++otherServers;
        } else {
            otherServers = 0;
            window.Start(doubleSession);
        }
        const bool limitReached = otherServers >= kOtherServerLimit || window.IsExpired();
        const bool cipherRefusal = m_stream.m_requestCode == RQ_RECOVER && result == TS_ERR_CHECKSUM;
        m_stream = backup;
        if (result == TS_ERR_SHUTDOWN) {
            m_owner->recoveryEvent.Reset();
            throw std::runtime_error("Shutdown requested.");
        }
        if (limitReached) {
            m_owner->recoveryEvent.Reset();
            Fail("Recover limit exceeded.", true);
        }
        if (result == TS_ERR_OTHER_SERVER) {
            LogLine() << name << " Not same server.";
        } else if ((m_owner->serverId == 0 || m_owner->serverId == m_owner->reloginServerId) &&
                   (result == TS_ERR_BYE || cipherRefusal)) {
            // The server that holds the session will not resume it, and no other is in sight.
            m_owner->recoveryEvent.Reset();
            Fail("Recover unavailable.", true);
        }
        Pause(kRecoveryRetryPauseMs);
        if (total.IsExpired()) {
            m_owner->recoveryEvent.Reset();
            return RecoveryEnd::TimedOut;
        }
    }
    perTry.Start(PerTryBudget(total));
    // The connection that broke is closed here; the backup takes the new one.
    const transport::SocketHandle fresh = m_stream.GetSocket();
    if (fresh != transport::kInvalidSocket && fresh != backup.GetSocket()) backup.Attach(fresh, true, false);
    if (m_stream.m_requestCode == RQ_RECOVER) {
        // The server never got the request: it is sent again.
        LogLine() << " Recover succeeded.";
        m_owner->netStat.CountRecovery();
        Pause(kResendPauseMs);
        m_owner->recoveryEvent.Reset();
        return RecoveryEnd::Resend;
    }
    if (m_stream.m_requestCode == m_lastRequestCode) {
        // The server replays the reply it made: the request is not sent again.
        m_owner->netStat.CountRecovery();
        LogLine() << " Recover succeeded.";
        m_owner->recoveryEvent.Reset();
        return RecoveryEnd::Replayed;
    }
    m_owner->recoveryEvent.Reset();
    Fail("Recover failed.", true);
}

}  // namespace qxa

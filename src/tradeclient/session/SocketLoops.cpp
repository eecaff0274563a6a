// The budgeted socket loops under the executor: the wait that also watches the
// close-requested event, and the send and receive of one packet.
#include <algorithm>
#include <string>
#include <string_view>

#include "tradeclient/session/TSClient.h"
#include "tradeclient/session/HeaderKey.h"

namespace qxa {

namespace {

constexpr int64_t kWaitSliceUs = 1000;    // the close request is seen within about a millisecond
constexpr uint32_t kMinimumPassMs = 30;   // every pass waits at least this long
constexpr uint32_t kClosePauseMs = 3000;  // lets the closing thread's logout take the lock
// Counted from the start of a logout's Send or Recv, each of which has its own count.
constexpr uint32_t kLogoutCloseGraceMs = 1000;

// Recv turns these three codes into TS_ERR_CHECKSUM; other receive failures become TS_ERR_SOCKET.
bool IsCipherOrChecksumError(int code) {
    return code == transport::kStreamHeaderCrc || code == transport::kStreamBodyCrc || code == transport::kStreamCipher;
}

}  // namespace

std::ostream& CTSClient::TransferLine(const char* name, const char* direction, uint32_t passes, int64_t bytes,
                                      const char* what) {
    // The count says what moved: "(120sent)", "(-8recv)".
    const std::string_view moved = std::string_view(direction) == "send" ? "sent" : direction;
    return LogLine() << name << " " << direction << " #" << m_requestCounter << ":" << passes << " (" << bytes << moved
                     << ") " << what;
}

// Returns 1 when the socket is ready, otherwise a TS_ERR code. The deadline is tested last, so
// even a zero budget gets one look at the socket.
int32_t CTSClient::WaitSocket(bool forReading, uint32_t budgetMs, bool readyFirst) {
    const CDeadline deadline(budgetMs);
    for (;;) {
        const int ready = m_stream.Select(forReading, kWaitSliceUs);
        // Close sets the close request before it logs out, so the logout's own waits run with the
        // event set. Taking readiness first lets them proceed; other requests give up even on a
        // ready socket.
        if (readyFirst && ready > 0) return 1;
        if (m_closeRequested.IsSet()) {
            Pause(kClosePauseMs);
            return TS_ERR_SHUTDOWN;
        }
        if (ready > 0) return 1;
        if (ready < 0) {
            LogLine() << " socket error " << transport::GetSocketError();
            return TS_ERR_SOCKET;
        }
        // A shutdown does not wait for the server's time-outs.
        if (m_giveUp.Due()) return TS_ERR_SHUTDOWN;
        if (deadline.IsExpired()) return TS_ERR_WAIT_TIMEOUT;
    }
}

// Returns the body bytes sent, or a TS_ERR code. A shutdown is returned without a transfer line.
int32_t CTSClient::Send(uint32_t code, const char* name, uint32_t budgetMs) {
    // Starting below zero leaves the header out of the count: with a header of 8, 128 bytes moved
    // give 120, and a negative count means the header itself is unfinished.
    int64_t bytes = -static_cast<int64_t>(CSocketStream::kHeaderSize);
    uint32_t passes = 0;
    const uint32_t start = platform::TickCount32();
    const bool readyFirst = code == RQ_LOGOUT;
    const CDeadline deadline(budgetMs);
    for (;;) {
        const bool headerKey = m_stream.GetContext() && UsesHeaderKey(*m_owner);
        // With 5 ms left the pass may still wait 30, so a request can overrun its budget slightly.
        const int32_t wait =
            WaitSocket(false, std::max<uint32_t>(BudgetOf(deadline.Remaining()), kMinimumPassMs), readyFirst);
        if (wait == TS_ERR_SHUTDOWN) return wait;
        if (wait != 1) {
            TransferLine(name, "send", passes, bytes, "error");
            return wait;
        }
        const int sent = m_stream.SendPacket(headerKey);
        if (sent < 0) {
            // Read before anything is logged, so that the logging cannot change it.
            const int error = transport::GetSocketError();
            TransferLine(name, "send", passes, bytes, "failed with error ")
                << error << " " << m_stream.GetContextErrorText();
            return TS_ERR_SOCKET;
        }
        m_owner->netStat.AddSent(static_cast<uint64_t>(sent));
        bytes += sent;
        // Tested ahead of the time limits: a packet completed on a late pass still succeeds.
        if (m_stream.IsTransferComplete()) return static_cast<int32_t>(bytes);
        // Ends a logout that a closing thread waits for once a pass leaves it unfinished after the
        // grace. The unsigned difference holds across a tick wrap: from 0xFFFFFF00 to 0x300 is
        // 1024 ms.
        if (code == RQ_LOGOUT && m_closeRequested.IsSet() && budgetMs != 0 &&
            platform::TickCount32() - start > kLogoutCloseGraceMs)
            return TS_ERR_SHUTDOWN;
        if (deadline.IsExpired()) {
            TransferLine(name, "send", passes, bytes, "timeout");
            return TS_ERR_SEND_TIMEOUT;
        }
        ++passes;
    }
}

int32_t CTSClient::Recv(uint32_t code, const char* name, uint32_t budgetMs) {
    int64_t bytes = -static_cast<int64_t>(CSocketStream::kHeaderSize);
    uint32_t passes = 0;
    const uint32_t start = platform::TickCount32();
    const bool readyFirst = code == RQ_LOGOUT;
    const CDeadline deadline(budgetMs);
    // Settled once for the whole reply, whereas Send asks again on each pass.
    const bool headerKey = m_stream.GetContext() && UsesHeaderKey(*m_owner);
    for (;;) {
        const int32_t wait =
            WaitSocket(true, std::max<uint32_t>(BudgetOf(deadline.Remaining()), kMinimumPassMs), readyFirst);
        if (wait == TS_ERR_SHUTDOWN) return wait;
        if (wait != 1) {
            TransferLine(name, "recv", passes, bytes, "timeout");
            return wait;
        }
        const int got = m_stream.RecvPacket(headerKey);
        if (got < 0) {
            // A peer that closed the connection is a socket error like any other.
            const int error = transport::GetSocketError();
            TransferLine(name, "recv", passes, bytes, "failed with error ")
                << error << " " << m_stream.GetContextErrorText();
            return IsCipherOrChecksumError(error) ? TS_ERR_CHECKSUM : TS_ERR_SOCKET;
        }
        m_owner->netStat.AddReceived(static_cast<uint64_t>(got));
        bytes += got;
        // With a header key, a pass that brought no bytes does not return here even if the packet
        // is complete: the logout grace and the deadline are tested first, and either can still
        // end it with an error.
        if (m_stream.IsTransferComplete() && (got > 0 || !headerKey)) return static_cast<int32_t>(bytes);
        if (code == RQ_LOGOUT && m_closeRequested.IsSet() && budgetMs != 0 &&
            platform::TickCount32() - start > kLogoutCloseGraceMs)
            return TS_ERR_SHUTDOWN;
        if (deadline.IsExpired()) {
            TransferLine(name, "recv", passes, bytes, "timeout");
            return TS_ERR_RECV_TIMEOUT;
        }
        ++passes;
        // Reached by the complete packet held back above, once neither limit has ended it.
        if (m_stream.IsTransferComplete()) return static_cast<int32_t>(bytes);
    }
}

}  // namespace qxa

// Re-opening a lost connection and resuming the session on it: RQ_RELOGIN
// under the initial keys names the session, RQ_RECOVER under the session's own
// keys asks for the interrupted request's fate.
#include <algorithm>
#include <array>
#include <stdexcept>

#include "crypto/CryptoContext.h"
#include "model/SecretWipe.h"
#include "tradeclient/session/ConnectionErrors.h"
#include "tradeclient/session/ServerTarget.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr uint32_t kReconnectTimeoutMs = 10000;
constexpr uint32_t kShutdownPauseMs = 1000;

// The stream's two key slots, put back whichever way the relogin ends; wiped after.
class SavedKeys {
public:
    explicit SavedKeys(CSocketStream& stream) : m_stream(stream), m_context(stream.AttachContext(nullptr)) {
        stream.GetKeySync(m_streamSync.data(), m_streamKey.data(), false);
        stream.GetKeySync(m_headerSync.data(), m_headerKey.data(), true);
    }
    ~SavedKeys() {
        Restore();
        WipeBytes(m_streamKey.data(), m_streamKey.size());
        WipeBytes(m_streamSync.data(), m_streamSync.size());
        WipeBytes(m_headerKey.data(), m_headerKey.size());
        WipeBytes(m_headerSync.data(), m_headerSync.size());
    }
    SavedKeys(const SavedKeys&) = delete;
    SavedKeys& operator=(const SavedKeys&) = delete;

    void Restore() {
        m_stream.AttachContext(m_context);
        m_stream.SetKeySync(m_streamSync.data(), m_streamKey.data(), false);
        m_stream.SetKeySync(m_headerSync.data(), m_headerKey.data(), true);
    }

private:
    CSocketStream& m_stream;
    CCryptoContext* m_context;
    std::array<uint8_t, 32> m_streamKey{};
    std::array<uint8_t, 8> m_streamSync{};
    std::array<uint8_t, 32> m_headerKey{};
    std::array<uint8_t, 8> m_headerSync{};
};

}  // namespace

int32_t CTSClient::Reconnect(uint32_t budgetMs) {
    if (budgetMs == 0) return TS_ERR_RECONNECT_TIMEOUT;
    // A session given up for a shutdown is not reconnected.
    if (m_giveUp.Asked()) Fail("Shutdown requested.", true);
    const CDeadline deadline(budgetMs);
    m_owner->reloginServerId = CConnectionData::kReloginInProgress;
    m_owner->netStat.CountReconnect();
    if (m_closeRequested.IsSet()) {
        Pause(kShutdownPauseMs);
        Fail("Shutdown requested.", true);
    }
    ++m_owner->reconnections;
    m_owner->recoveryEvent.Set();
    const char* host = m_settings.GetHost();
    const uint32_t port = m_settings.GetPort();
    LogLine() << "ReConnecting to " << host << ":" << port << "...";
    CConnectTarget target = ServerTarget(m_owner->proxy, host, port, m_giveUp);
    transport::SocketHandle socket = transport::kInvalidSocket;
    const int32_t connected =
        NetConnect(target, socket, std::min<uint32_t>(BudgetOf(deadline.Remaining()), kReconnectTimeoutMs));
    if (connected != 0) {
        LogLine() << "Connect error #" << connected << " " << ConnectErrorText(connected);
        return TS_ERR_GENERAL;
    }
    if (socket == transport::kInvalidSocket) return TS_ERR_GENERAL;
    LogLine() << "ReConnected.";
    // The old socket stays open: the executor's copy of the request holds it
    // and closes it once the recovery has succeeded.
    m_stream.Attach(socket, false, true);
    const int32_t result = Relogin(BudgetOf(deadline.Remaining()));
    if (result < 0) {
        // A failed exchange may have closed the socket already.
        m_stream.Attach(transport::kInvalidSocket, m_stream.GetSocket() == socket, false);
        // A relogin given up for a shutdown ends the recovery, not one attempt of it.
        if (m_giveUp.Asked()) return TS_ERR_SHUTDOWN;
    } else {
        m_resubscribe = true;
    }
    return result;
}

int32_t CTSClient::Relogin(uint32_t budgetMs) {
    const CDeadline deadline(budgetMs);
    std::array<uint8_t, 255> token{};
    struct TokenWipe {
        std::array<uint8_t, 255>& t;
        ~TokenWipe() { WipeBytes(t.data(), t.size()); }
    } tokenWipe{token};
    try {
        SavedKeys saved(m_stream);
        m_stream.SetKeySync(m_initialKeys.synchro.data(), m_initialKeys.key.data(), false);
        m_stream.SetKeySync(m_initialKeys.synchro.data(), m_initialKeys.key.data(), true);
        m_stream.Reset(true);
        if (!m_stream.WriteString(CConnectParams::kLoginMax, m_settings.login.data())) return TS_ERR_GENERAL;
        m_stream.ResetWrite();
        const int32_t relogin = ExecuteRequest(RQ_RELOGIN, "RQ_RELOGIN", BudgetOf(deadline.Remaining()));
        if (relogin < 1) return relogin;
        uint8_t length = 0;
        if (!m_stream.ReadByte(length) || !m_stream.ReadBytes(length, token.data(), false)) return relogin;
        uint8_t server = 0;
        if (m_stream.ReadByte(server)) {
            m_owner->reloginServerId = server;
            if (server != m_owner->serverId) return TS_ERR_OTHER_SERVER;
        } else if (m_owner->serverId != 0) {
            // A session that has a server number resumes only where that number is confirmed.
            return TS_ERR_OTHER_SERVER;
        }
        m_stream.Reset(true);
        saved.Restore();
        if (!m_stream.WriteBytes(length, token.data(), false) ||
            !m_stream.WritePacked32(static_cast<int32_t>(m_requestCounter)))
            return TS_ERR_GENERAL;
        m_stream.ResetWrite();
        return ExecuteRequest(RQ_RECOVER, "RQ_RECOVER", BudgetOf(deadline.Remaining()));
    } catch (...) {
        return TS_ERR_GENERAL;
    }
}

}  // namespace qxa

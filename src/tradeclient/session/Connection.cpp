// Opening and ending the connection: the log and its banner, the TCP
// connection (directly or through the proxy), the logout and the close summary.
#include <memory>

#include "common/TradeClientLog.h"
#include "common/Version.h"
#include "crypto/CryptoContext.h"
#include "tradeclient/session/ClientVersion.h"
#include "tradeclient/session/ServerTarget.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

// Passed to NetConnect as its time limit in milliseconds; Connect holds the session's lock while
// that call runs.
constexpr uint32_t kConnectTimeoutMs = 10000;

}  // namespace

// Returns NetConnect's result, 0 for a connected socket. The log is opened before the attempt, so
// a failure can be written too, and the write lock is held to the end, so requests that take the
// lock wait for the outcome.
int32_t CTSClient::Connect(const char* host, uint32_t port, uint32_t connectionKind, const char* logPath) {
    CWriteGuard guard(m_lock);
    // A new connection must not show the version values of the previous server; an accepted login
    // fills them in again.
    m_cache.Write([](CacheStores& s) {
        s.session.serverSysVersion = 0;
        s.session.serverBuild = 0;
    });
    OpenTradeClientLog(m_log, logPath && *logPath ? logPath : kDefaultTradeClientLog, 0,
                       static_cast<int32_t>(connectionKind));
    // The packet size less 8 bytes, kept at 0 for a smaller setting so the unsigned subtraction
    // cannot wrap: 4096 gives 4088. It is only logged here.
    const uint32_t largest = m_owner->packetSize >= 8 ? m_owner->packetSize - 8 : 0;
    if (connectionKind == 0) {
        m_log << " QXmlAccessor, ver." << kClientBannerPrefix << kFullVersion;
        LogLine() << "Connecting to " << host << ":" << port << " buf=" << largest << "...";
        if (!m_settings.connectString.empty()) LogLine() << "Connection string: " << m_settings.connectString;
    }
    if (connectionKind == 0 && m_owner->proxyReport && m_owner->proxy.enabled) {
        const CProxySettings& proxy = m_owner->proxy;
        std::ostream& line = LogLine() << "Use proxy "
                                       << (proxy.type == CProxySettings::kHttpConnect ? "HTTP(" : "SOCKS(")
                                       << unsigned{proxy.type} << ") " << proxy.addr << ":" << proxy.port;
        if (ProxyCarriesLogin(proxy)) line << " Auth:" << unsigned{proxy.auth};
    }
    CConnectTarget target = ServerTarget(m_owner->proxy, host, port, m_giveUp);
    transport::SocketHandle socket = transport::kInvalidSocket;
    int32_t result = NetConnect(target, socket, kConnectTimeoutMs);
    // A success without a socket counts as a failure, so the branch that attaches the stream has a
    // valid handle.
    if (result == 0 && socket == transport::kInvalidSocket) result = kConnectServerFailed;
    if (result != 0) {
        if (connectionKind == 0) LogLine() << "Connection error #" << result << ".";
    } else {
        // Stream, gates, counter and statistics change only on success; a failed attempt leaves
        // them as they were.
        m_requestCounter = 0;
        m_stream.Attach(socket, true, true);
        // The gates stay closed until the login reopens the session gate, so a gated request
        // cannot run between connecting and logging in.
        ClearGates();
        if (connectionKind == 0) LogLine() << "Connected.";
        for (CRQStat* stat : {&m_owner->requestStat, &m_owner->mainRequestStat}) {
            stat->Enable(false);
            stat->Reset();
        }
        m_lastStatisticsDump = platform::TickCount32();
    }
    m_timeSync.Note(platform::TickCount32());
    return result;
}

// Lets no exception out. The inner catch is there so that a failed logout still reaches the reset
// of the recovery event.
void CTSClient::LogoutRequest() {
    try {
        CWriteGuard guard(m_lock);
        // A connection already closed (a failed request closes it) gets no logout.
        if (m_stream.GetSocket() != transport::kInvalidSocket) {
            try {
                m_stream.Reset(true);
                m_stream.ResetWrite();
                ExecuteRequest(RQ_LOGOUT, "RQ_LOGOUT", kLogoutTimeoutMs);
            } catch (...) {
            }
        }
        m_owner->recoveryEvent.Reset();
    } catch (...) {
    }
}

// The order matters: the statistics and the summary need the open log, so it is flushed and closed
// after them.
void CTSClient::CloseStream(uint32_t connectionKind, const char* reason) {
    m_owner->recoveryEvent.Reset();
    m_owner->netStat.OnDisconnect();
    // Kept for the reconnections of a session only.
    m_owner->proxy.WipePassword();
    // What the connection's requests took, before its summary line.
    DumpStatistics(true);
    if (m_log.is_open()) {
        if (connectionKind == 0) {
            uint64_t received = 0, sent = 0, sendCalls = 0, receiveCalls = 0, reconnections = 0, connected = 0,
                     generation = 0, recoveries = 0;
            m_owner->netStat.GetAll(received, sent, sendCalls, receiveCalls, reconnections, connected, generation,
                                    recoveries);
            std::ostream& line = LogLine() << "Trade Stream Closed. ";
            if (reason) line << "Reason: '" << reason << "'. ";
            // Each pair is bytes over calls: 1200 bytes sent in 3 calls print as S:1200/3.
            line << "S:" << sent << "/" << sendCalls << ", R:" << received << "/" << receiveCalls
                 << ", E:" << reconnections << ", Rl:" << recoveries;
            TsLogLineBreak(line);
        }
        m_log.flush();
        m_log.close();
    }
    // After a successful login the stream owns the context it was handed.
    std::unique_ptr<CCryptoContext> context(m_stream.AttachContext(nullptr));
}

}  // namespace qxa

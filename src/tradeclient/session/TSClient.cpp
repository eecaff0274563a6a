// The client object: its life, its gates and the facade the dispatcher calls.
#include "tradeclient/session/TSClient.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "common/TradeClientLog.h"
#include "tradeclient/dumps/StreamTraceDump.h"
#include "tradeclient/requests/HoldingsRequests.h"

namespace qxa {

CTSClient::CTSClient(CConnectionData* owner, const crypto::StreamKeySetting& initialKeys)
    : m_ownRecord(owner ? nullptr : std::make_unique<CConnectionData>()),
      m_owner(owner ? owner : m_ownRecord.get()),
      m_initialKeys(initialKeys),
      m_cache(m_owner) {
    m_owner->tsClient = this;
}

CTSClient::~CTSClient() {
    {
        CWriteGuard guard(m_lock);
        CloseStream(0, "Destruct");
    }
    if (m_owner->tsClient == this) m_owner->tsClient = nullptr;
}

int32_t CTSClient::ConnectAndLogin(CConnectParams& settings) {
    std::string host;
    uint32_t port;
    std::string logPath;
    {
        CWriteGuard guard(m_lock);
        m_settings = settings;
        m_settings.WipePassword();
        // The diagnostic dumps of the event readers name the session's user.
        m_owner->traceLogin = m_settings.login.data();
        m_transactions.CoverAmounts().clear();
        m_transactions.SetShortSaleCover(settings.shortSaleCover);
        host = m_settings.GetHost();
        port = m_settings.GetPort();
        logPath = m_settings.logPath.data();
    }
    m_closeRequested.Reset();
    {
        platform::MutexLock lock(m_endReasonLock);
        m_endReason.clear();
    }
    // A new session starts without subscriptions.
    m_resubscribe = false;
    m_cache.Clear(true);
    m_templates.Clear();
    int32_t result = Connect(host.c_str(), port, settings.loginMode, logPath.c_str());
    if (result == 0) {
        try {
            result = LoginRequest(settings);
        } catch (...) {
            result = kLoginFailed;
        }
    }
    // The login has used the password: the caller's record does not keep it.
    settings.WipePassword();
    if (result != 0) Close(settings.loginMode, "Connect/Login failed");
    return result;
}

void CTSClient::Close(uint32_t connectionKind, const char* reason) {
    // A request waiting on the socket in another thread gives up and lets the
    // logout take the lock.
    m_closeRequested.Set();
    if (IsSessionEstablished()) LogoutRequest();
    CWriteGuard guard(m_lock);
    m_closeRequested.Reset();
    m_giveUp.Clear();
    m_stream.Attach(transport::kInvalidSocket, true, true);
    CloseStream(connectionKind, reason);
    ClearGates();
    // What waited for a security of this session is not replayed into the next.
    m_keptBack.Clear();
    // The session's data end with it: a large cache is not kept until the next connection.
    m_cache.EndSession();
    m_templates.Clear();
}

void CTSClient::WriteStreamTrace() {
    CWriteGuard guard(m_lock);
    qxa::DumpStreamTrace(m_lock, m_stream, m_log);
}

void CTSClient::OnRequestFailure(std::string_view reason) {
    // A failure the host's disconnect caused is no reason of the session's own.
    if (!reason.empty() && !m_giveUp.Asked() && !m_closeRequested.IsSet()) {
        platform::MutexLock lock(m_endReasonLock);
        if (m_endReason.empty()) m_endReason = reason;
    }
    ClearGates();
    m_owner->abortEvent.Set();
    LogoutRequest();
}

std::string CTSClient::EndReason() const {
    platform::MutexLock lock(m_endReasonLock);
    return m_endReason;
}

void CTSClient::OnSnapshotAccepted() {
    // A request failure on another thread may have ended the session meanwhile.
    if (m_gates.Open(SessionGates::kSnapshot)) LogLine() << "Snapshot accepted";
}

std::optional<CClientHoldings> CTSClient::GetClientHoldings(const CClientHoldingsRequest& request) {
    return qxa::GetClientHoldings(*this, request);
}

std::optional<CClientLimits> CTSClient::GetClientLimits(const CClientLimitsRequest& request) {
    return qxa::GetClientLimits(*this, request);
}

void CTSClient::SetStaticDataLoaded() { m_gates.Open(SessionGates::kReferenceData); }

uint32_t CTSClient::GetConnectionStatus() const {
    const uint32_t gates = m_gates.Word();
    if (gates & SessionGates::kSnapshot) return kStatusReady;
    if (gates & SessionGates::kSession) return kStatusLoggedIn;
    return kStatusNoSession;
}

std::ostream& CTSClient::LogLine() { return TsLogLinePrefix(m_log); }

void CTSClient::ClearGates() {
    m_gates.Clear();
    // An upload's permission to poll early ends with its session, whether or
    // not its last chunk came.
    m_refreshOverride = 0;
}

void CTSClient::Pause(uint32_t ms) const { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void CTSClient::Fail(const char* text, bool withTrace) {
    LogLine() << text;
    if (withTrace) DumpStreamTrace(m_lock, m_stream, m_log);
    throw std::runtime_error(text);
}

void CTSClient::FailPassword(const char* text) {
    m_stream.AttachContext(nullptr);
    Fail(text, false);
}

void CTSClient::DumpTrace() { DumpStreamTrace(m_lock, m_stream, m_log); }

void CTSClient::TraceUnlessPassword(uint32_t code) {
    if (code != RQ_PWD) DumpStreamTrace(m_lock, m_stream, m_log);
}

}  // namespace qxa

#pragma once
// The session with the trading server over its binary request protocol: it
// connects and logs in, runs every request through one executor that survives
// a dropped connection (reconnect, relogin, recover, then resend or take the
// replayed reply), and logs out and closes. It owns the socket stream, the
// cache, the gates and the lock that makes every exchange with the server take
// its turn. The requests are families of their own that run on the session
// through GatedRun (GatedRun.h).
//
// The client starts no thread. Every exchange holds its lock exclusively; the
// close-requested event and the give-up are the signals another thread gives
// without it; the gates are one atomic word any thread may read or close.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cache/stores/TSCache.h"
#include "common/RWLock.h"
#include "crypto/ProtocolConstants.h"
#include "model/ClientHoldings.h"
#include "model/ClientLimits.h"
#include "model/ConnectParams.h"
#include "model/ConnectionData.h"
#include "common/TradeClientLogStream.h"
#include "platform/Event.h"
#include "platform/Mutex.h"
#include "risk/RiskTemplateStore.h"
#include "tradeclient/poll/ChangedClientMarks.h"
#include "tradeclient/poll/KeptBackOperations.h"
#include "tradeclient/poll/MainDataSink.h"
#include "tradeclient/session/ConnectionStatus.h"
#include "tradeclient/session/Deadline.h"
#include "tradeclient/session/GiveUpSignal.h"
#include "tradeclient/session/SessionGates.h"
#include "tradeclient/session/TimeSyncSchedule.h"
#include "tradeclient/transactions/TransactionSession.h"
#include "model/RequestCodes.h"
#include "transport/SocketStream.h"

namespace qxa {

// Results of ConnectAndLogin and LoginRequest besides the server's refusals 1 to 14.
inline constexpr int32_t kLoginCryptoFailure = 9;
inline constexpr int32_t kLoginNoExchangeCertificate = 12;
inline constexpr int32_t kLoginProviderNotSupported = 13;
inline constexpr int32_t kLoginServerText = 14;
inline constexpr int32_t kLoginFailed = 30010;

// Flags of the login reply.
inline constexpr uint8_t kLoginFlagVersionBlock = 1;
inline constexpr uint8_t kLoginFlagIncompatible = 2;
inline constexpr uint8_t kLoginFlagNoCertificate = 4;
inline constexpr uint8_t kLoginFlagProviderType = 8;

class CTSClient final : public IConnectionStatus {
public:
    // Without a session record the client keeps one of its own. The initial
    // stream keys must be the server's; they are never logged.
    explicit CTSClient(CConnectionData* owner,
                       const crypto::StreamKeySetting& initialKeys = crypto::DefaultStreamKeySetting());
    ~CTSClient() override;
    CTSClient(const CTSClient&) = delete;
    CTSClient& operator=(const CTSClient&) = delete;

    // --- the facade the dispatcher calls ---
    // Connects to the selected server and logs in with the settings, which still
    // hold the password; the login leaves its outputs in them and wipes the
    // password. 0, a refusal 1 to 14, 30010, or the connect result (8, 30014 to 30031).
    int32_t ConnectAndLogin(CConnectParams& settings);
    // Logs out when a session is established, closes the socket and the log.
    // Any thread may call it: a request waiting on the socket gives up first.
    void Close(uint32_t connectionKind, const char* reason);
    // A shutdown from another thread gives up the waits (GiveUpSignal.h).
    GiveUpSignal& GiveUp() { return m_giveUp; }
    // Where each poll's change batch goes (none: it is dropped). Set before
    // the polling starts; the sink outlives the polling.
    void SetMainDataSink(IMainDataSink* sink) { m_sink.store(sink); }
    IMainDataSink* MainDataSink() const { return m_sink.load(); }
    void SetChangedClientMarks(IChangedClientMarks* marks) { m_marks.store(marks); }
    IChangedClientMarks* ChangedClientMarks() const { return m_marks.load(); }
    // Writes the last exchange's trace into the trade log (see StreamTraceDump.h).
    void WriteStreamTrace();

    // --- the gates ---
    const SessionGates& Gates() const { return m_gates; }
    // Clears the gates, signals the record's abort event and logs out. The
    // reason is what ended the session; the first one of a session is kept,
    // unless a shutdown or a close from another thread caused the failure.
    void OnRequestFailure(std::string_view reason = {});
    // Why the session ended of its own accord (a protocol fault, a connection
    // that could not be restored, the server's end): empty while it holds and
    // when the host ended it. Kept until the next connect.
    std::string EndReason() const;
    // Opens the snapshot gate, and logs it, only while the session is established.
    void OnSnapshotAccepted() QXA_REQUIRES(m_lock);
    void SetStaticDataLoaded();
    bool IsSessionEstablished() const { return m_gates.Has(SessionGates::kSession); }
    bool IsReferenceDataLoaded() const { return m_gates.Has(SessionGates::kReferenceData); }
    bool IsSnapshotAccepted() const { return m_gates.Has(SessionGates::kSnapshot); }
    uint32_t GetConnectionStatus() const override;
    // While an upload asks for it the data refresh polls before the reference
    // data is loaded; the upload's last chunk clears it.
    bool RefreshOverridden() const { return m_refreshOverride.load() != 0; }
    void SetRefreshOverride() { m_refreshOverride = 1; }
    void ClearRefreshOverride() { m_refreshOverride = 0; }

    // --- what the session holds ---
    CTSCache& GetCache() { return m_cache; }
    // The risk templates of the session's client categories (own lock, after the cache's).
    CRiskTemplateStore& Templates() { return m_templates; }
    CRWLock& GetLock() QXA_RETURN_CAPABILITY(m_lock) { return m_lock; }
    CConnectionData& Owner() { return *m_owner; }
    const CConnectParams& Settings() const QXA_REQUIRES(m_lock) { return m_settings; }
    // The operations waiting for a security the cache does not hold yet.
    CKeptBackOperations& KeptBack() QXA_REQUIRES(m_lock) { return m_keptBack; }
    // The flag word that follows the market list of the start-up data.
    uint16_t GetStartupFlags() const { return m_startupFlags.load(); }
    void SetStartupFlags(uint16_t flags) { m_startupFlags = flags; }
    // When the server's clock is measured again.
    TimeSyncSchedule& TimeSync() { return m_timeSync; }
    // A recovered connection may have cost the server the session's market-data
    // subscriptions: the next poll sends them again (SubscriptionRequests.h).
    bool TakeResubscribe() { return m_resubscribe.exchange(false); }

    // --- on-demand requests (HoldingsRequests.h); none while the session or the
    // first snapshot is missing, and after a failed request ---
    std::optional<CClientHoldings> GetClientHoldings(const CClientHoldingsRequest& request);
    std::optional<CClientLimits> GetClientLimits(const CClientLimitsRequest& request);

    // --- transactions ---
    // What the transactions keep for the session (TransactionSession.h).
    TransactionSession& Transactions() QXA_REQUIRES(m_lock) { return m_transactions; }

    // --- connection, login, logout ---
    int32_t Connect(const char* host, uint32_t port, uint32_t connectionKind, const char* logPath);
    int32_t LoginRequest(CConnectParams& settings);
    void LogoutRequest();

    // --- the executor and what it stands on; the caller holds the lock ---
    // The request body is written into Stream() and finished (ResetWrite). On
    // return the stream holds the reply at the start of its body. A time-out of
    // kSessionTimeout means the session time-out.
    int32_t ExecuteRequest(uint32_t code, const char* name, uint32_t timeoutMs) QXA_REQUIRES(m_lock);
    int32_t WaitSocket(bool forReading, uint32_t budgetMs, bool readyFirst) QXA_REQUIRES(m_lock);
    int32_t Send(uint32_t code, const char* name, uint32_t budgetMs) QXA_REQUIRES(m_lock);
    int32_t Recv(uint32_t code, const char* name, uint32_t budgetMs) QXA_REQUIRES(m_lock);
    int32_t Reconnect(uint32_t budgetMs) QXA_REQUIRES(m_lock);
    int32_t Relogin(uint32_t budgetMs) QXA_REQUIRES(m_lock);
    CSocketStream& Stream() QXA_REQUIRES(m_lock) { return m_stream; }
    // Receives and drops the whole replies that wait on the socket, as before
    // every request: a poll's reply among them is a second answer to one poll
    // and fails the session ("RQ_MAIN second answer to one request").
    void DropWaitingReplies(const char* name) QXA_REQUIRES(m_lock);
    uint32_t RequestCounter() const QXA_REQUIRES(m_lock) { return m_requestCounter; }

    // --- the trade log ---
    // The trade log's next line (after its prefix).
    std::ostream& LogLine() QXA_REQUIRES(m_lock);
    std::ostream& Log() QXA_REQUIRES(m_lock) { return m_log; }
    // The stream's trace on the trade log.
    void DumpTrace() QXA_REQUIRES(m_lock);
    // Logs the text (with the stream's trace) and throws it.
    [[noreturn]] void Fail(const char* text, bool withTrace) QXA_REQUIRES(m_lock);
    // Writes the request statistics to the trade log; returns the tick count
    // it stored as the last dump.
    uint32_t DumpStatistics(bool resetRequestStatistics) QXA_REQUIRES(m_lock);
    uint32_t LastStatisticsDump() const QXA_REQUIRES(m_lock) { return m_lastStatisticsDump; }

private:
    enum class RecoveryEnd { Resend, Replayed, TimedOut };
    class BackupGuard;

    bool SessionGateOpen(uint32_t code) const;
    uint32_t PerTryBudget(const CDeadline& total) const;
    RecoveryEnd Recover(const char* name, const CDeadline& total, CDeadline& perTry, CSocketStream& backup,
                        int32_t& result) QXA_REQUIRES(m_lock);
    void Pause(uint32_t ms) const;
    void ClearGates();
    void CloseStream(uint32_t connectionKind, const char* reason) QXA_REQUIRES(m_lock);
    int32_t LoginLocked(CConnectParams& settings) QXA_REQUIRES(m_lock);
    void SendFiller() QXA_REQUIRES(m_lock);
    int32_t Handshake(CCryptoContext& context) QXA_REQUIRES(m_lock);
    void SendHandshakeStep(const uint8_t* token, uint32_t length) QXA_REQUIRES(m_lock);
    // Fail after detaching the crypto context, without the trace: the
    // password request's trace is never logged.
    [[noreturn]] void FailPassword(const char* text) QXA_REQUIRES(m_lock);
    void TraceUnlessPassword(uint32_t code) QXA_REQUIRES(m_lock);
    std::ostream& TransferLine(const char* name, const char* direction, uint32_t passes, int64_t bytes,
                               const char* what) QXA_REQUIRES(m_lock);
    void ReadHandshakeToken(uint8_t* buffer, uint32_t& length, const char* failure) QXA_REQUIRES(m_lock);

    std::atomic<IMainDataSink*> m_sink{nullptr};
    std::atomic<IChangedClientMarks*> m_marks{nullptr};
    std::unique_ptr<CConnectionData> m_ownRecord;  // only without an owner's record
    CConnectionData* const m_owner;
    const crypto::StreamKeySetting m_initialKeys;
    platform::Event m_closeRequested{platform::EventMode::ManualReset, false};
    GiveUpSignal m_giveUp;
    TimeSyncSchedule m_timeSync;
    uint32_t m_lastStatisticsDump QXA_GUARDED_BY(m_lock) = 0;
    std::atomic<uint32_t> m_refreshOverride{0};
    std::atomic<bool> m_resubscribe{false};
    uint32_t m_requestCounter QXA_GUARDED_BY(m_lock) = 0;
    // The code of the last request other than RQ_RELOGIN and RQ_RECOVER: a
    // replayed reply answers it.
    uint32_t m_lastRequestCode QXA_GUARDED_BY(m_lock) = 0;
    bool m_timeoutWarning QXA_GUARDED_BY(m_lock) = true;
    CRWLock m_lock;
    CTSCache m_cache;
    CRiskTemplateStore m_templates;
    CConnectParams m_settings QXA_GUARDED_BY(m_lock);  // never holds the password
    SessionGates m_gates;
    std::atomic<uint16_t> m_startupFlags{0};
    TradeClientLogStream m_log QXA_GUARDED_BY(m_lock);
    CSocketStream m_stream QXA_GUARDED_BY(m_lock);
    CKeptBackOperations m_keptBack QXA_GUARDED_BY(m_lock);
    TransactionSession m_transactions QXA_GUARDED_BY(m_lock);
    // A leaf lock: a failing request on any thread writes the reason, the
    // dispatcher reads it for the session's last status.
    mutable platform::Mutex m_endReasonLock;
    std::string m_endReason QXA_GUARDED_BY(m_endReasonLock);
};

}  // namespace qxa

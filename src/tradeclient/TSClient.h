#pragma once
// The client of the trading server's binary request protocol: it connects and
// logs in, runs every request through one executor that survives a dropped
// connection (reconnect, relogin, recover, then resend or take the replayed
// reply), and logs out and closes. It owns the socket stream, the cache and the
// lock that makes every exchange with the server take its turn.
//
// The client starts no thread. Every exchange holds its lock exclusively; the
// close-requested event is the one signal another thread gives without it.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "cache/TSCache.h"
#include "common/RWLock.h"
#include "crypto/ProtocolConstants.h"
#include "model/ConnectParams.h"
#include "model/ConnectionData.h"
#include "model/NewsRequest.h"
#include "platform/Event.h"
#include "tradeclient/ConnectionStatus.h"
#include "tradeclient/Deadline.h"
#include "tradeclient/KeptBackOperations.h"
#include "tradeclient/MainDataSink.h"
#include "model/RequestCodes.h"
#include "transport/SocketStream.h"

namespace qxa {

struct CLoginExtParams;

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
    // One data refresh: 0 or more the load hint, negative: poll again at once.
    // A failed poll ends the session and answers 0.
    int32_t RefreshMainData();
    // Where each poll's change batch goes (none: it is dropped). Set before
    // the polling starts; the sink outlives the polling.
    void SetMainDataSink(IMainDataSink* sink) { m_sink.store(sink); }
    // Clears the gates, signals the record's abort event and logs out.
    void OnRequestFailure();
    void OnSnapshotAccepted() QXA_REQUIRES(m_lock);
    void SetStaticDataLoaded();
    // Writes the last exchange's trace into the trade log (see StreamTraceDump.h).
    void WriteStreamTrace();
    // The last chunk of an upload: the data refresh keeps to its own schedule again.
    void ClearRefreshOverride() { m_refreshOverride = 0; }

    // --- the second login step, the initial load, the server's clock ---
    // One RQ_LOGIN_EXT exchange: 1 when the server answered with an action 0 to
    // 7 (the record then holds the answer), 0 when the exchange brought no
    // answer or failed; a malformed answer or an unknown action also resets the
    // session.
    uint32_t LoginExt(CLoginExtParams& record);
    // The same without the reset: it throws what LoginExt catches.
    uint32_t LoginExtRequest(CLoginExtParams& record);
    // The server's clock, the reference lists of the start-up data, the clock
    // again: 1 loaded (the reference-data gate is set), 0 not.
    int32_t LoadStaticData();
    // Measures and stores the difference to the server's clock: 1 stored, 0 not.
    uint8_t SyncServerTime();
    // The flag word that follows the market list.
    uint16_t GetStartupFlags() const { return m_startupFlags.load(); }

    // --- news (NewsRequest.cpp) ---
    // Asks for a news body or older headers: 1 sent, 0 not: no session, no
    // accepted snapshot (the stream is not touched) or a failed exchange (the
    // session then ends).
    uint32_t GetNews(const CNewsRequest& request);
    // The RQ_GETNEWS exchange; it takes the lock itself. 1 answered, 0 not;
    // throws "RQ_GETNEWS write failed" or the executor's failure.
    uint32_t GetNewsRequest(const CNewsRequest& request);

    CTSCache& GetCache() { return m_cache; }
    CRWLock& GetLock() QXA_RETURN_CAPABILITY(m_lock) { return m_lock; }
    CConnectionData& Owner() { return *m_owner; }
    uint32_t GetConnectionStatus() const override;
    bool IsSessionEstablished() const { return m_sessionEstablished.load() != 0; }
    bool IsReferenceDataLoaded() const { return m_referenceDataLoaded.load() != 0; }
    bool IsSnapshotAccepted() const { return m_snapshotAccepted.load() != 0; }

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

    // --- the start-up data and the clock; the caller holds the lock ---
    // Fetches the next portion of the start-up data into the stream: the
    // executor's result; throws when the exchange fails.
    int32_t StartupRequest() QXA_REQUIRES(m_lock);
    // The reference list readers, in the order of the load. Each reads its list
    // across as many portions as it spans and stores it in the cache: 1 read,
    // 0 not (the load stops); a record cut short throws its list's text.
    int32_t MarketsRequest() QXA_REQUIRES(m_lock);
    int32_t BoardTypesRequest() QXA_REQUIRES(m_lock);
    // With `startup` the whole list (1 also for an empty one); without it the
    // one record of an R_BOARD event, stored when its slot allows: the cache's
    // answer, or 1 for an event without a board.
    int32_t BoardsRequest(bool startup) QXA_REQUIRES(m_lock);
    int32_t SecTypeRequest() QXA_REQUIRES(m_lock);
    int32_t CandleKindRequest() QXA_REQUIRES(m_lock);
    // The 13 built-in columns first, then the server's.
    int32_t SymbolColumnsRequest() QXA_REQUIRES(m_lock);
    // RQ_TIME: the server's wall clock in seconds; its zone goes into the
    // cache. Throws when the exchange fails or the reply cannot be read.
    int32_t TimeRequest() QXA_REQUIRES(m_lock);
    // --- the main data poll (MainRequest.cpp) ---
    // One RQ_MAIN cycle; it takes the lock itself. 0 when the session is being
    // aborted (nothing is sent), -1 to poll again at once, else the load hint
    // 0 to 7. A failure is logged with where the reading stood and rethrown.
    int32_t MainRequest();
    // --- the securities inquiry (SecurityInquiry.cpp) ---
    // Asks the server for the securities the readers met without knowing them
    // (the cache's waiting ids), stores what comes (announced in the batch when
    // one is given), logs and drops the ids that did not come, then replays the
    // operations kept back for the securities that are now held. The number
    // of securities received. Nothing is sent without a session; a failed
    // exchange runs the request-failure handling.
    int32_t InquirePendingSecurities(CMainData* batch);
    // The exchanges of one inquiry: the ids received, in the order they came.
    // Each round asks only for the ids still missing and the inquiry ends after
    // a reply that brings none of them, or after kMaxInquiryRounds. Throws on a
    // failed exchange or a malformed reply.
    std::vector<uint16_t> InquireSecurityRequest(const std::vector<uint16_t>& ids, CMainData* batch);
    static constexpr uint32_t kMaxInquiryRounds = 32;
    // --- the security specification request (SecSpecRequest.cpp) ---
    // With the session established and the first snapshot accepted, asks for
    // the specifications of the held securities among `ids` that do not have
    // theirs yet and writes them into the cache's records; the ids, or none
    // when the gate is closed (nothing is sent). Exceptions of the request pass on.
    std::optional<std::vector<uint16_t>> GetSecSpec(const std::vector<uint16_t>& ids);
    // The request itself, rounds bounded as the inquiry's. Throws "RQ_SEC_SPEC
    // failed" for a failed exchange and "RQ_SEC_SPEC incorrect server response"
    // for a reply it cannot read or that names a security the cache lacks.
    std::vector<uint16_t> SecSpecRequest(const std::vector<uint16_t>& ids);
    // The operations waiting for a security the cache does not hold yet.
    CKeptBackOperations& KeptBack() QXA_REQUIRES(m_lock) { return m_keptBack; }

    // Writes the request statistics to the trade log; returns the tick count
    // it stored as the last dump.
    uint32_t DumpStatistics(bool resetRequestStatistics) QXA_REQUIRES(m_lock);

    CSocketStream& Stream() QXA_REQUIRES(m_lock) { return m_stream; }
    // The trade log's next line (after its prefix).
    std::ostream& LogLine() QXA_REQUIRES(m_lock);
    std::ostream& Log() QXA_REQUIRES(m_lock) { return m_log; }
    uint32_t RequestCounter() const QXA_REQUIRES(m_lock) { return m_requestCounter; }
    const CConnectParams& Settings() const QXA_REQUIRES(m_lock) { return m_settings; }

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
    // Logs the text (with the stream's trace) and throws it.
    [[noreturn]] void Fail(const char* text, bool withTrace) QXA_REQUIRES(m_lock);
    // The same after detaching the crypto context, without the trace: the
    // password request's trace is never logged.
    [[noreturn]] void FailPassword(const char* text) QXA_REQUIRES(m_lock);
    void TraceUnlessPassword(uint32_t code) QXA_REQUIRES(m_lock);
    std::ostream& TransferLine(const char* name, const char* direction, uint32_t passes, int64_t bytes,
                               const char* what) QXA_REQUIRES(m_lock);
    void ReadHandshakeToken(uint8_t* buffer, uint32_t& length, const char* failure) QXA_REQUIRES(m_lock);
    int32_t LoadStaticDataLocked() QXA_REQUIRES(m_lock);
    // False when nothing was asked (no session, no local clock); throws when
    // the time request fails.
    bool MeasureServerTime() QXA_REQUIRES(m_lock);
    // The id of the next record of a start-up list, read by `readId` from the
    // stream it is given; the next portion is fetched when the current one is
    // used up. False (logged as the reader's invalid data) when no portion
    // brings one; an id cut short by the portion's end throws `label`.
    template <typename ReadId>
    bool ReadStartupId(ReadId readId, const char* reader, const char* label) QXA_REQUIRES(m_lock);
    void CallbackAtom(CMainData& batch, bool snapshotEnd) QXA_REQUIRES(m_lock);
    void MainStatistics(bool snapshotEnd) QXA_REQUIRES(m_lock);

    std::atomic<IMainDataSink*> m_sink{nullptr};
    std::unique_ptr<CConnectionData> m_ownRecord;  // only without an owner's record
    CConnectionData* const m_owner;
    const crypto::StreamKeySetting m_initialKeys;
    platform::Event m_closeRequested{platform::EventMode::ManualReset, false};
    uint32_t m_lastStatisticsDump QXA_GUARDED_BY(m_lock) = 0;
    uint32_t m_lastTimeSync QXA_GUARDED_BY(m_lock) = 0;
    uint32_t m_refreshOverride = 0;
    uint32_t m_requestCounter QXA_GUARDED_BY(m_lock) = 0;
    // The code of the last request other than RQ_RELOGIN and RQ_RECOVER: a
    // replayed reply answers it.
    uint32_t m_lastRequestCode QXA_GUARDED_BY(m_lock) = 0;
    bool m_timeoutWarning QXA_GUARDED_BY(m_lock) = true;
    CRWLock m_lock;
    CTSCache m_cache;
    CConnectParams m_settings QXA_GUARDED_BY(m_lock);  // never holds the password
    std::atomic<uint32_t> m_sessionEstablished{0};
    std::atomic<uint32_t> m_referenceDataLoaded{0};
    std::atomic<uint32_t> m_snapshotAccepted{0};
    std::atomic<uint16_t> m_startupFlags{0};
    std::ofstream m_log QXA_GUARDED_BY(m_lock);
    CSocketStream m_stream QXA_GUARDED_BY(m_lock);
    CKeptBackOperations m_keptBack QXA_GUARDED_BY(m_lock);
};

}  // namespace qxa

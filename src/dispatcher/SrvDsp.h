#pragma once
// The dispatcher: the one object behind every connection to the trading server. It
// owns the session record, the callback channel ("clbk" thread), the state mutex, the
// connection's states and its WorkUp thread ("main"), the trade client and the message
// output; every command handler reaches the session through it, as its command
// context.
//
// It is the connection states' steps, the output's host and the sink of the trade
// client's change batches; the posted commands' tasks (PostedTasks.h) act through it
// on the WorkUp thread.
//
// Builders push with SendToClient (kind 0) or PushCallbackMessage (any kind) from any
// thread; only the callback thread calls the client's callback.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <string_view>

#include "common/CallbackQueue.h"
#include "common/Helpers.h"
#include "common/Log.h"
#include "crypto/CertRQClient.h"
#include "dispatcher/AccountPushes.h"
#include "dispatcher/CallbackChannel.h"
#include "dispatcher/ConnectParameters.h"
#include "dispatcher/NotesDocument.h"
#include "dispatcher/OutputBookkeeping.h"
#include "dispatcher/TaskRunner.h"
#include "dispatcher/ChangedClients.h"
#include "dispatcher/CommandContext.h"
#include "dispatcher/ConnectionStateMachine.h"
#include "dispatcher/ConnectionSteps.h"
#include "dispatcher/HeldBackPositions.h"
#include "dispatcher/PositionPushContent.h"
#include "dispatcher/PostedCommands.h"
#include "dispatcher/WorkUpThread.h"
#include "model/ConnectionData.h"
#include "model/TimeZoneNames.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "output/ServerStatus.h"
#include "platform/CriticalSection.h"
#include "platform/ThreadSafety.h"
#include "tradeclient/files/Downloader.h"
#include "tradeclient/poll/MainDataSink.h"
#include "tradeclient/poll/SecurityInquiry.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

class CTSCache;
struct CLoginExtParams;
class IConnectionStatus;
class IServerStatusBuilder;

class CSrvDsp : public IConnectionSteps, public IOutputHost, public IMainDataSink, public CommandContext {
public:
    using Callback = CallbackChannel::Callback;
    using CallbackEx = CallbackChannel::CallbackEx;

    explicit CSrvDsp(xclog::Logger& logger);
    // Ends a live connection and joins its thread, then stops the callback thread.
    ~CSrvDsp() override;
    CSrvDsp(const CSrvDsp&) = delete;
    CSrvDsp& operator=(const CSrvDsp&) = delete;

    // Where the connection status and the server status text come from: the trade
    // client and the message output. Each is set once, before it is needed, and
    // outlives the dispatcher. By default they are the dispatcher's own trade client
    // and server status builder; tests put their own in place.
    void SetConnectionStatus(const IConnectionStatus* source) { m_connectionStatus.store(source); }
    void SetServerStatusBuilder(IServerStatusBuilder* builder) { m_statusBuilder.store(builder); }

    // Readiness: one of the statuses of tradeclient/session/ConnectionStatus.h.
    uint32_t GetConnectionStatus() const;
    bool IsReady() const override;
    // Set only while disconnected, so the output of a session reads it unchanged.
    bool IsUtcTime() const override { return SetupOfConnection().options.utcTime; }
    // The current state is not Disconnected.
    bool IsConnected() const;
    // Disconnects a live connection and waits at most `limit` (negative: without a
    // limit, 0: only asks) for its WorkUp thread to end; true when it has ended. False, doing
    // nothing, on the WorkUp thread itself.
    bool EndSession(std::chrono::milliseconds limit);

    // Serialises connect, authenticate, disconnect and every change of state;
    // re-entrant, since a command that holds it calls into states that take it again.
    platform::CriticalSection& StateMutex() override QXA_RETURN_CAPABILITY(m_stateMutex) { return m_stateMutex; }

    // The callback registration (see CallbackChannel).
    void SetCallbackMode(uint32_t mode, void* userData) { m_channel.SetMode(mode, userData); }
    void SetCallback(Callback callback) { m_channel.SetCallback(callback); }
    void SetCallbackEx(CallbackEx callback) { m_channel.SetCallbackEx(callback); }
    // What SetCallback and SetCallbackEx register, each in one step.
    void UseCallback(Callback callback) { m_channel.Use(callback); }
    void UseCallbackEx(CallbackEx callback, void* userData) { m_channel.Use(callback, userData); }
    uint32_t GetCallbackMode() const { return m_channel.Mode(); }
    void* GetCallbackUserData() const { return m_channel.UserData(); }
    CallbackEx GetCallbackEx() const { return m_channel.GetCallbackEx(); }

    // Reporting to the client. Texts are Windows-1251.
    void PushCallbackMessage(const ClientMessage& message) override { m_channel.Push(message); }
    void SendToClient(std::string_view text) override;
    // "<error>text</error>"; the text is escaped.
    void SendError(std::string_view text) override;
    // "<error>context: what</error>\n"; both texts are escaped.
    void SendException(const std::exception& e, std::string_view context);
    void SendException(std::string_view what, std::string_view context);
    // One error line: "Exception: what; err: context; file: file:line".
    void LogException(std::string_view what, std::string_view context, std::string_view file, uint32_t line) override;

    // The callback thread. Start: true when it runs (also when it ran already).
    // Shutdown: delivers the messages queued when the thread sees it, then ends and
    // joins the thread (see CallbackChannel::Stop); false, doing nothing, when called
    // on the callback thread itself (it cannot wait for its own end).
    bool StartCallbackThread() { return m_channel.Start(); }
    bool Shutdown();
    bool IsCallbackThread() const { return m_channel.IsChannelThread(); }
    bool IsCallbackThreadRunning() { return m_channel.IsRunning(); }
    // Nothing more reaches the client's callback (see CallbackChannel::EndDelivery).
    void EndCallbackDelivery() { m_channel.EndDelivery(); }
    // A connect was accepted: drops the messages the last connection's threads pushed
    // that are still queued (not the answers of commands), resets the
    // session's abort event, the command event, the changed-client sets and a give-up.
    void ResetForConnect() override;

    // The server status of the message output (recover="true" while the recovery
    // event is set); SendServerStatus queues it as a kind-1 message.
    std::string BuildServerStatus();
    void SendServerStatus() override;
    // <overnight status="..."/> from the cache's flag (kind 0), ahead of a server
    // status the client asked for.
    void SendOvernightStatus();

    CallbackQueue& Queue() { return m_channel.Queue(); }
    CConnectionData& SessionRecord() { return m_sessionRecord; }
    // What the connect and set_csp commands set; changed only while disconnected,
    // under the state mutex.
    CConnectionSetup& ConnectionSetup() QXA_REQUIRES(m_stateMutex) { return m_connectionSetup; }

    // The push periods of united limits and positions (0: none); ClearPushes also
    // forgets the unions announced so far and the pushes scheduled.
    uint64_t GetUnitedLimitsPushPeriod() const { return m_unitedLimitsPushPeriod.load(); }
    uint64_t GetPositionsPushPeriod() const { return m_positionsPushPeriod.load(); }
    void SetPushPeriods(uint64_t unitedLimits, uint64_t positions) {
        m_unitedLimitsPushPeriod.store(unitedLimits);
        m_positionsPushPeriod.store(positions);
    }
    IdRefCounter& UnionCounter() { return m_unionCounter; }
    void ClearPushes();
    // Position items the output holds back until the first snapshot is accepted.
    HeldBackPositions& HeldBack() { return m_heldBackPositions; }

    // --- IOutputHost: the accounts' bookkeeping and the notes, for the output of the batches ---
    IAccountBook& Accounts() override { return m_outputAccounts; }
    IOrderNotes& OrderNotes() override { return m_outputNotes; }
    // The scheduled pushes, the position reports and the touched unions.
    AccountPushes& Pushes() { return m_accountPushes; }

    // Started by the Loading state and stopped by Disconnecting when a push period is set.
    xc::TaskRunnerThread& TaskRunner() { return m_taskRunner; }

    // The notes: the connect parameter notes_file switches them on with their file;
    // Shutdown saves them.
    void SetNotesFileName(std::string path) { m_notes.SwitchOn(std::move(path)); }
    NotesDocument& Notes() { return m_notes; }

    // Where the trade client's log and the notes go (Windows-1251): the library's log
    // directory, set under the state mutex whenever the logs are opened.
    void SetLogDirectory(std::string directory) {
        platform::CriticalSectionLock lock(m_stateMutex);
        m_logDirectory = std::move(directory);
    }

    // --- CommandContext: what the command handlers use (SrvDspCommands.cpp) ---
    bool Post(uint32_t id, int64_t lParam) override { return m_postedCommands.Post(id, lParam); }
    CTSClient& TradeClient() override { return m_tradeClient; }
    // The trade client's cache.
    CTSCache& Cache() override { return m_tradeClient.GetCache(); }
    uint32_t ServerId() const override { return m_sessionRecord.serverId.load(); }
    uint8_t PasswordRulesSwitch() const override { return m_passwordRules.load(); }
    // The order commands call these under the trade client's lock.
    bool NotesOn() const override { return m_notes.IsOn(); }
    void AddNote(const std::string& text, uint32_t transactionId) override { m_notes.AddNote(text, transactionId); }
    void AddNoteByKey(const std::string& text, const OrderNoteKey& key) override { m_notes.AddNoteByKey(text, key); }
    ConnectionState State() const override { return m_states.State(); }
    bool Connect(const TiXmlElement& command, std::string& result) override;
    // An accepted disconnect is remembered by the calling thread, so that its wait
    // (WaitWorkUpEnd, on the same thread) is for the connection it ended and never for
    // one a connect on another thread started meanwhile.
    bool Disconnect(std::string& result) override;
    bool HasWorkUpThread() const override { return m_workUpThread.HasThread(); }
    bool WaitWorkUpEnd(std::chrono::milliseconds limit) override;
    // The PIN is wiped once sent.
    bool LoginExt(CLoginExtParams& record, int32_t& status) override;
    void AcceptPin() override;
    bool SetCsp(const TiXmlElement& command, std::string& error) override;

    // --- the dispatcher's own parts, for its posted commands ---
    CTimeZoneNames& ZoneNames() { return m_zoneNames; }
    // The WorkUp thread's posted commands: their tasks, their queue's address, their event.
    qxa::PostedCommands& Posted() { return m_postedCommands; }
    qxa::ChangedClients& Changed() { return m_changedClients; }
    // get_forts_positions: the client's holdings (the empty code: every client's) wait for GETFORTSPOS.
    void RequestPositions(const std::string& clientCode) override { m_changedClients.Positions().Add(clientCode); }

    // --- IConnectionSteps: the steps of one connection (SrvDspSteps.cpp) ---
    bool PrepareConnection(const TiXmlElement& element, std::string& result) override;
    bool Init() override;
    int32_t Login(int32_t mode) override;
    bool IsAuthComplete() const override;
    // Asked by the Connecting state with the state mutex held.
    bool IsSmsAuth() const override QXA_REQUIRES(m_stateMutex);
    bool LoginExt(uint32_t kind, int32_t& status) override;
    bool HasPushPeriods() const override;
    void StartTaskRunner() override;
    void StopTaskRunnerAndClearPushes() override;
    bool LoadStaticData() override;
    void SendMarkets() override;
    void SendBoards() override;
    void SendCandleKinds() override;
    void SendPendingPositions() override;
    void ReadyLoop(platform::Event& shutdown) override;
    // One data refresh of the Ready loop: the load level 0..7, negative when it failed.
    // One refresh of the Ready loop; the tick of the last snapshot progress line is the loop's.
    int32_t RefreshData(uint32_t& lastProgressTick);
    void Logout(bool force) override;
    void DumpStreamTrace() override;
    void ReportWorkUpFailure(std::string_view what) override;
    void SendStatusMessage(std::string_view text) override;
    void GiveUpWaits() override;
    void ConnectionOver() override;

    // --- IMainDataSink: the trade client's change batches, on the WorkUp thread ---
    void OnCallbackAtom(CMainData& batch, bool snapshotEnd) override;
    void OnSnapshotDone() override;
    void SendMarketOrderPermit(uint16_t secid, bool permit) override;

private:
    // The login's and the proxy's passwords, once the connection is over (or its
    // login failed).
    void WipeConnectionSecrets();

    // The setup as the steps of the running connection read it (and wipe its
    // passwords): without the state mutex, by the rule stated at the mutex.
    CConnectionSetup& SetupOfConnection() QXA_NO_THREAD_SAFETY_ANALYSIS { return m_connectionSetup; }
    const CConnectionSetup& SetupOfConnection() const QXA_NO_THREAD_SAFETY_ANALYSIS { return m_connectionSetup; }

    xclog::Logger& m_logger;
    CConnectionData m_sessionRecord;
    // Taken first of all. Re-entrant: a command that holds it calls into the states,
    // which take it again; the analysis sees each hold on its own. It guards the setup
    // and the log directory, with one rule the analysis cannot see: the setup changes
    // only while disconnected, so the steps of a running connection (its WorkUp
    // thread, the output of its batches, a disconnect that logs it out) read it and
    // wipe its passwords without the mutex, through SetupOfConnection alone.
    platform::CriticalSection m_stateMutex;
    CConnectionSetup m_connectionSetup QXA_GUARDED_BY(m_stateMutex);
    std::string m_logDirectory QXA_GUARDED_BY(m_stateMutex);
    // The login needs no second step, or the PIN was accepted: set by each connect,
    // by the login and by the authenticate command; read by the WorkUp thread.
    std::atomic<bool> m_authComplete{true};
    // A disconnect gave the connection's waits up: a login that fails now failed for it.
    std::atomic<bool> m_givingUp{false};
    // Set by each login on the WorkUp thread, read by change_pass on the caller's.
    std::atomic<uint8_t> m_passwordRules{0};
    std::atomic<const IConnectionStatus*> m_connectionStatus{nullptr};
    std::atomic<IServerStatusBuilder*> m_statusBuilder{nullptr};
    HeldBackPositions m_heldBackPositions;              // until the first snapshot is accepted
    IdRefCounter m_unionCounter;                        // the clients announced per union
    std::atomic<uint64_t> m_unitedLimitsPushPeriod{0};  // 0: no push
    std::atomic<uint64_t> m_positionsPushPeriod{0};
    // The pushes post to the task runner, which is declared after them: it goes
    // first, and no task of theirs outlives them.
    PositionPushContent m_pushContent{
        [this]() -> CTSCache& { return Cache(); }, [this] { return m_outputAccounts.PositionOptions(); },
        [this](const ClientMessage& m) { PushCallbackMessage(m); },
        PositionPushContent::TradeClientCalc([this]() -> CTSClient& { return m_tradeClient; }),
        [this] { InquirePendingSecurities(m_tradeClient, nullptr); }};
    RunnerPoster m_pushPoster{m_taskRunner};
    AccountPushes m_accountPushes{m_pushPoster, m_unionCounter, m_pushContent};
    NotesDocument m_notes;
    // Makes new user keys and takes the server's answers to their registration;
    // declared before the file receiver that hands those answers over.
    QCRYPTO::CCertRQClient m_certClient;
    // The files the server sends, stored in the session record's folders.
    CDownloader m_downloader{m_sessionRecord};
    // The session: the trade client (the session record is its owner's), the output
    // of its batches and the server status built from its cache.
    CTSClient m_tradeClient{&m_sessionRecord};
    CTimeZoneNames m_zoneNames;
    CBatchOutput m_batchOutput{*this, m_tradeClient.GetCache(), &m_zoneNames};
    CServerStatus m_serverStatus{m_tradeClient.GetCache(), m_sessionRecord, m_zoneNames, *this, m_logger};
    qxa::PostedCommands m_postedCommands;
    qxa::ChangedClients m_changedClients{m_postedCommands};
    OutputAccounts m_outputAccounts{m_accountPushes,
                                    m_unionCounter,
                                    m_unitedLimitsPushPeriod,
                                    m_positionsPushPeriod,
                                    m_changedClients,
                                    m_tradeClient.GetCache(),
                                    [this] { return SetupOfConnection().options.autopos; },
                                    [this] { return SetupOfConnection().options.micexRegisters; }};
    OutputNotes m_outputNotes{m_notes};
    // Last, so that they go first: their threads use the members above (the runner's
    // tasks push to the channel, so it goes before the channel; the WorkUp thread is
    // joined by the destructor before any of them goes).
    CallbackChannel m_channel{*this, m_logger};
    xc::TaskRunnerThread m_taskRunner{"task_runner"};
    WorkUpThread m_workUpThread{[this](uint32_t threadId) {
        m_postedCommands.SetTargetThread(threadId);
        CallbackChannel::MarkThreadOfConnection(threadId != 0);
    }};
    ConnectionStateMachine m_states{m_stateMutex, *this, m_workUpThread};
};

}  // namespace qxa

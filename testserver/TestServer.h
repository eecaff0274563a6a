#pragma once
// Our own trading server for the tests and the demo: it listens on a loopback
// port, accepts connections and runs the server side of the packet frame on
// each, answering requests from a table of handlers. The session's requests
// (login, logout, relogin, recover) have handlers of their own. On request it
// misbehaves (drops the connection, stalls, says BYE, sends a damaged or
// over-long packet) so that every failure path of the client can be provoked.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/Mutex.h"
#include "testserver/AccountsService.h"
#include "testserver/AutomationService.h"
#include "testserver/Connection.h"
#include "testserver/Fault.h"
#include "testserver/FileService.h"
#include "testserver/HoldingsService.h"
#include "testserver/LoadService.h"
#include "testserver/InquiryService.h"
#include "testserver/MainService.h"
#include "testserver/MarketDataService.h"
#include "testserver/MarketModel.h"
#include "testserver/SecurityEvents.h"
#include "testserver/SpecService.h"
#include "testserver/TemplateService.h"
#include "testserver/NewsService.h"
#include "testserver/PositionBook.h"
#include "testserver/ServerFrame.h"
#include "testserver/SessionOptions.h"
#include "testserver/SessionService.h"
#include "testserver/TradingService.h"
#include "transport/NetSocket.h"

namespace qxa {

class CSocketStream;

namespace testserver {

class TestServer {
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral port). False when it cannot.
    bool Start(uint16_t port = 0);
    // Stops accepting, closes every connection and joins the threads.
    void Stop();
    uint16_t Port() const { return m_port; }

    // The initial stream key and synchro (the protocol's defaults until set).
    void SetInitialKeys(const uint8_t synchro[8], const uint8_t key[32]);
    // A handler of a session code (1, 2, 46, 63, 64) replaces the built-in one.
    void SetHandler(uint8_t code, Handler handler);
    // Without a handler a request gets an empty reply of its own code.
    void SetDefaultHandler(Handler handler);

    // The next `count` requests misbehave (only those of `onlyCode` when it is
    // 0 to 255); a delay applies to Delay and Stall. Replaces the previous
    // call's misbehaviour, not the scripted ones.
    void Misbehave(Misbehaviour kind, uint32_t count = 1, uint32_t delayMs = 0, int onlyCode = kAnyCode);
    // Adds a misbehaviour for the n-th request of a code from now on; several
    // may be scripted at once.
    void Script(const Fault& fault);
    void ClearScript();
    // Ends every stall in progress: the held replies are sent.
    void ReleaseStalled();
    // Connections waiting in a stall now: a release from here on ends their wait.
    uint32_t StallsWaiting();

    // The session's settings: users, login options, randomness.
    bool AddUser(const std::string& login, const std::string& password,
                 const std::optional<std::array<uint8_t, 8>>& ownSynchro = std::nullopt) {
        return m_sessions.AddUser(login, password, ownSynchro);
    }
    // Users who log in with a crypto provider, and the CA the kind 4 users'
    // certificates chain to.
    ProviderLogins& Providers() { return m_sessions.Providers(); }
    // A user of kind 1, known by the certificate's DER bytes.
    bool AddCertificateUser(const std::string& login, const std::vector<uint8_t>& certificate) {
        return m_sessions.Providers().AddCertificateUser(login, certificate);
    }
    void SetSessionOptions(const SessionOptions& options) { m_sessions.SetOptions(options); }
    SessionOptions GetSessionOptions() const { return m_sessions.Options(); }
    void SetRandomSource(RandomSource source) { m_sessions.SetRandomSource(std::move(source)); }

    // The scripted market; its second-step byte and pipe status, when it has
    // them, go into the session options, and its main replies are queued after
    // those queued already. Every session's start-up data begins again; every snapshot carries
    // its securities (those not kept for the inquiry), then its accounts when the
    // file sends them, and the securities inquiry can bring each security. The
    // books start anew with the file's resting orders.
    void SetMarket(const MarketModel& model);
    MarketModel Market() const { return m_load.Market(); }
    // How RQ_STARTUP cuts the start-up data into replies, and its units.
    void SetStartupOptions(const StartupOptions& options) { m_load.SetStartupOptions(options); }
    std::vector<StartupRecord> StartupRecords() const { return m_load.Startup(); }
    // The clock RQ_TIME reports.
    void SetClock(const ClockOptions& clock) { m_load.SetClock(clock); }
    int32_t ServerTime() const { return m_load.ServerTime(); }
    // The answer to one kind of RQ_LOGIN_EXT (without one: action 1), and what came.
    void SetLoginExtReply(int32_t kind, const LoginExtReply& reply) { m_load.SetLoginExtReply(kind, reply); }
    // The answer to the code submitted with exactly this text (kind 1), before the kind's.
    void SetLoginExtCodeReply(const std::string& code, const LoginExtReply& reply) {
        m_load.SetLoginExtCodeReply(code, reply);
    }
    std::vector<LoginExtRequest> LoginExtRequests() const { return m_load.LoginExtRequests(); }

    // RQ_MAIN: a session's first poll gets the snapshot and its end; each
    // later poll one queued reply (or nothing). The load hint goes into every
    // reply; the next reply can be filled to a body size.
    void QueueMainReply(std::vector<uint8_t> events) { m_main.QueueReply(std::move(events)); }
    void SetMainLoadHint(uint8_t hint) { m_main.SetLoadHint(hint); }
    void SetSnapshotEndApart(bool apart) { m_main.SetSnapshotEndApart(apart); }
    void FillNextMainReply(uint32_t bodySize) { m_main.FillNextReply(bodySize); }
    uint32_t MainPolls() const { return m_main.Polls(); }
    size_t MainSnapshotsHeld() const { return m_main.SnapshotsHeld(); }
    // A security announced in the next queued reply; the inquiry can bring it too.
    void AnnounceSecurity(const SecNewRecord& record);
    // The clients, unions and the rest of the accounts: what the snapshot carries
    // when the market file asks for it, and the changes a test queues for the next poll.
    AccountsService& Accounts() { return m_accounts; }
    // RQ_INQUIRE_SECURITY: what it can bring and how much per reply, what was asked.
    InquiryService& Inquiry() { return m_inquiry; }
    // RQ_SEC_SPEC: the security details it answers (the market's securities have
    // their name and ISIN), what was asked.
    SpecService& Specs() { return m_specs; }

    // RQ_INQUIRE_UT: the risk templates it holds (the market file's), the
    // piece size, templates damaged on purpose, the changes it announces with
    // a later poll, and the requests as they came.
    TemplateService& Templates() { return m_templates; }

    // RQ_GETNEWS: the news the server holds; what is asked for of them is queued
    // for the next poll (a body in its parts, older headers). The requests as they came.
    void AddNews(const NewsItem& item) { m_news.AddNews(item); }
    std::vector<NewsRequestSeen> NewsRequests() const { return m_news.Requests(); }

    // RQ_SUBSCRIBE, RQ_HISTORY_EXT, RQ_SUBSCRIBE_TICKS and the deals requests:
    // what each connection is streamed, and the requests as they came.
    MarketDataService& MarketData() { return m_marketData; }

    // The files it offers and sends as event 97, the files and blocks sent to
    // it, uploads and their cancel, securities packets (FileService.h).
    FileService& Files() { return m_files; }

    // RQ_TRANSACT: the books, the orders placed, the stop orders held
    // (Stops), the own trades sent (Trades), the scripted refusals and the
    // record of every transaction processed; SetLastPrice moves a board's last
    // price so that stops and conditional orders fire. Fills reach the all
    // trades of subscribed connections. A transaction whose reply is lost
    // after it was processed is scripted as a fault of its code:
    // Script({Misbehaviour::DropAfterProcessing, RQ_TRANSACT}).
    TradingService& Trading() { return m_trading; }

    // The clients' positions: what each snapshot reports after the accounts,
    // what own trades move, what RQ_CLIENT_HOLDINGS and RQ_CLIENT_LIMITS answer
    // (in pages of the market file's size), and those requests as they came.
    PositionBook& Positions() { return m_positions; }
    HoldingsService& Holdings() { return m_holdings; }
    // The requests of the automation interface: scripted replies, the requests seen.
    AutomationService& Automation() { return m_automation; }

    // What the handlers processed, in order (requests dropped before
    // processing or refused with BYE are not in it).
    std::vector<ProcessedRequest> Processed() const { return m_sessions.Processed(); }
    uint32_t ProcessedCount(uint8_t code) const { return m_sessions.ProcessedCount(code); }
    uint32_t LiveSessions() const { return m_sessions.LiveSessions(); }
    uint32_t PasswordChanges() const { return m_sessions.PasswordChanges(); }

    uint32_t ConnectionsAccepted() const { return m_accepted.load(); }
    uint32_t RequestsServed() const { return m_served.load(); }

private:
    struct Worker {
        transport::SocketHandle socket;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(Worker* worker, uint32_t id);
    bool SendReply(transport::SocketHandle s, Connection& c, uint8_t flags, uint8_t code, const CSocketStream& body,
                   bool plainBody, Misbehaviour how);
    // False when the server stops during the stall.
    bool WaitStall(uint32_t limitMs);
    Handler HandlerFor(uint8_t code);
    void ReapFinished();

    platform::Event m_stop{platform::EventMode::ManualReset};
    transport::SocketHandle m_listener = transport::kInvalidSocket;
    uint16_t m_port = 0;
    std::thread m_acceptThread;

    // Locks are never nested: each of these guards its own members only.
    platform::Mutex m_lock;  // handlers, keys, workers
    std::map<uint8_t, Handler> m_handlers QXA_GUARDED_BY(m_lock);
    Handler m_default QXA_GUARDED_BY(m_lock);
    std::array<uint8_t, 8> m_initialSynchro QXA_GUARDED_BY(m_lock){};
    std::array<uint8_t, 32> m_initialKey QXA_GUARDED_BY(m_lock){};
    std::list<std::unique_ptr<Worker>> m_workers QXA_GUARDED_BY(m_lock);

    FaultScript m_faults;
    SessionService m_sessions;
    LoadService m_load;
    MainService m_main;
    AccountsService m_accounts{m_main};  // after m_main, which it queues on
    InquiryService m_inquiry;
    SpecService m_specs;
    TemplateService m_templates;
    NewsService m_news;
    FileService m_files;
    MarketDataService m_marketData;
    TradingService m_trading;
    PositionBook m_positions;
    HoldingsService m_holdings{m_positions};
    AutomationService m_automation;

    platform::Mutex m_stallLock;
    std::condition_variable m_stallChanged;
    uint64_t m_releases QXA_GUARDED_BY(m_stallLock) = 0;
    uint32_t m_stallsWaiting QXA_GUARDED_BY(m_stallLock) = 0;
    bool m_stopping QXA_GUARDED_BY(m_stallLock) = false;

    std::atomic<uint32_t> m_accepted{0};
    std::atomic<uint32_t> m_served{0};
};

}  // namespace testserver

}  // namespace qxa

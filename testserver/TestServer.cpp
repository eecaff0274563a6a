#include "testserver/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "crypto/ProtocolConstants.h"
#include "testserver/EdpRateEvents.h"
#include "testserver/ProviderLogins.h"
#include "testserver/SecurityEvents.h"
#include "model/RequestCodes.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

// Waits for the socket or the stop event: true when the socket is readable.
bool WaitReadable(transport::SocketHandle s, const platform::Event& stop) {
    pollfd p[2] = {{s, POLLIN, 0}, {stop.WaitFd(), POLLIN, 0}};
    for (;;) {
        const int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        if (p[1].revents) return false;
        return (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
}

bool WriteAll(transport::SocketHandle s, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

}  // namespace

void Connection::SetStreamKeysAfterReply(const uint8_t synchro[8], const uint8_t key[32]) {
    std::memcpy(m_nextSynchro.data(), synchro, 8);
    std::memcpy(m_nextKey.data(), key, 32);
    m_pendingKeys = true;
}

Connection::~Connection() {
    explicit_bzero(m_key.data(), m_key.size());
    explicit_bzero(m_nextKey.data(), m_nextKey.size());
    if (!m_challenge.empty()) explicit_bzero(m_challenge.data(), m_challenge.size());
}

TestServer::TestServer() {
    const crypto::StreamKeySetting keys = crypto::DefaultStreamKeySetting();
    m_initialKey = keys.key;
    m_initialSynchro = keys.synchro;
    auto bind = [this](void (SessionService::*member)(Connection&, CSocketStream&, CSocketStream&, ReplyOptions&)) {
        return [this, member](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
            (m_sessions.*member)(c, in, out, o);
        };
    };
    platform::MutexLock g(m_lock);
    m_handlers[RQ_LOGIN] = bind(&SessionService::OnLogin);
    m_handlers[RQ_LOGOUT] = bind(&SessionService::OnLogout);
    m_handlers[RQ_PWD] = bind(&SessionService::OnPassword);
    m_handlers[RQ_HANDSHAKE] = bind(&SessionService::OnHandshake);
    m_handlers[RQ_RELOGIN] = bind(&SessionService::OnRelogin);
    m_handlers[RQ_RECOVER] = bind(&SessionService::OnRecover);
    m_handlers[RQ_CHANGE_PWD] = bind(&SessionService::OnChangePassword);
    auto load = [this](void (LoadService::*member)(Connection&, CSocketStream&, CSocketStream&, ReplyOptions&)) {
        return [this, member](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
            (m_load.*member)(c, in, out, o);
        };
    };
    m_handlers[RQ_LOGIN_EXT] = load(&LoadService::OnLoginExt);
    m_handlers[RQ_TIME] = load(&LoadService::OnTime);
    m_handlers[RQ_STARTUP] = load(&LoadService::OnStartup);
    m_handlers[RQ_MAIN] = [this](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
        m_main.OnMain(c, in, out, o);
    };
    m_handlers[RQ_INQUIRE_SECURITY] = [this](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
        m_inquiry.OnInquire(c, in, out, o);
    };
    m_handlers[RQ_SEC_SPEC] = [this](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
        m_specs.OnSpec(c, in, out, o);
    };
    m_handlers[RQ_INQUIRE_UT] = [this](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
        m_templates.OnInquire(c, in, out, o);
    };
    m_main.SetNoticeSource([this](uint32_t room) {
        std::vector<uint8_t> events = m_templates.TakeEvents(room);
        const std::vector<uint8_t> files =
            m_files.TakeEvents(room > events.size() ? room - static_cast<uint32_t>(events.size()) : 0);
        events.insert(events.end(), files.begin(), files.end());
        return events;
    });
    m_handlers[RQ_GET_FILE] = [this](Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
        m_files.OnGetFile(in, out);
    };
    m_handlers[RQ_SEND_FILE] = [this](Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
        m_files.OnSendFile(in, out);
    };
    m_handlers[RQ_UPLOAD] = [this](Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
        m_files.OnUpload(in, out);
    };
    m_handlers[RQ_CANCEL_UPLOAD] = [this](Connection&, CSocketStream&, CSocketStream&, ReplyOptions&) {
        m_files.OnCancelUpload();
    };
    m_handlers[RQ_PACKET] = [this](Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
        m_files.OnPacket(in, out);
    };
    m_handlers[RQ_GETNEWS] = [this](Connection&, CSocketStream& in, CSocketStream&, ReplyOptions&) {
        EventBytes events = m_news.OnGetNews(in);
        if (!events.empty()) m_main.QueueReply(std::move(events));
    };
    // The books' fills go to the market's all trades, outside the trading lock.
    const auto publishFills = [this] {
        for (const TradeFill& f : m_trading.TakeNewFills()) {
            TradeRecord trade;
            trade.security = f.security;
            trade.board = f.board;
            trade.number = f.tradeNo;
            trade.time = f.time;
            trade.price = f.price;
            trade.quantity = static_cast<int32_t>(f.quantity);
            trade.side = f.aggressorSide;
            m_marketData.PublishTrade(trade);
        }
    };
    // One book: what the quotes show is the trading book, and the ticker's trades
    // are made in it (outside the market data's lock) before the poll's market data.
    m_marketData.SetBookSource([this](uint16_t security, uint16_t board) { return m_trading.Levels(security, board); });
    m_main.SetMarketSource([this, publishFills](const Connection& c, uint32_t room) {
        for (const auto& [security, board] : m_marketData.TickerMoves(c))
            m_trading.ScriptedTrade(security, board, m_load.ServerTime());
        publishFills();
        return m_marketData.TakeEvents(c, room);
    });
    m_marketData.SetClock([this] { return m_load.ServerTime(); });
    m_handlers[RQ_SUBSCRIBE] = [this](Connection& c, CSocketStream& in, CSocketStream&, ReplyOptions&) {
        m_marketData.OnSubscribe(c, in);
    };
    m_handlers[RQ_HISTORY_EXT] = [this](Connection& c, CSocketStream& in, CSocketStream&, ReplyOptions&) {
        m_marketData.OnHistory(c, in);
    };
    m_handlers[RQ_SUBSCRIBE_TICKS] = [this](Connection& c, CSocketStream& in, CSocketStream&, ReplyOptions&) {
        m_marketData.OnSubscribeTicks(c, in);
    };
    m_handlers[RQ_GET_RPSREPO] = [this](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
        m_marketData.OnGetDeals(c, in, out);
    };
    m_handlers[RQ_TRANSACT] = [this, publishFills](Connection& c, CSocketStream& in, CSocketStream& out,
                                                   ReplyOptions&) {
        // Gathered first: each service takes its own lock, never inside the trading one.
        TradingContext t;
        t.session = SessionKey(c);
        t.sessionId = c.SessionId();
        t.connection = c.Id();
        t.login = m_sessions.Login(c.SessionId());
        t.clients = m_accounts.Clients();
        t.now = m_load.ServerTime();
        t.subBrokers = m_sessions.Options().subBroker != 0;
        if (std::shared_ptr<ProviderSession> peer = c.m_provider; peer && peer->active)
            t.signatureCheck = [peer](const uint8_t* signature, std::size_t length) {
                return peer->SignedByUser(signature, static_cast<uint32_t>(length));
            };
        m_trading.OnTransact(t, in, out);
        publishFills();
    };
    m_handlers[RQ_MAKE_COND_OWN] = [this](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
        m_trading.OnMakeCondOwn(m_sessions.Login(c.SessionId()), in, out);
    };
    m_main.SetOrderSource([this, publishFills](const Connection& c, uint32_t room) {
        EventBytes events =
            m_trading.TakeEvents(SessionKey(c), m_sessions.Login(c.SessionId()), room, m_load.ServerTime());
        publishFills();
        return events;
    });
    m_main.SetTradedSource(
        [this](const Connection& c) { return m_trading.HasTraded(m_sessions.Login(c.SessionId())); });
    m_trading.SetPositions(&m_positions);
    m_main.SetPositionSource([this] { return m_positions.SnapshotEvents(); });
    m_handlers[RQ_CLIENT_HOLDINGS] = [this](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
        m_holdings.OnHoldings(c, in, out, o);
    };
    m_handlers[RQ_CLIENT_LIMITS] = [this](Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
        m_holdings.OnLimits(c, in, out, o);
    };
    for (const uint8_t code : AutomationService::Codes()) {
        m_handlers[code] = [this, code](Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
            m_automation.OnRequest(code, in, out);
        };
    }
    m_handlers[RQ_RPSREPO_SUBSCR] = [this](Connection& c, CSocketStream& in, CSocketStream&, ReplyOptions&) {
        m_marketData.OnDealsSubscribe(c, in);
    };
}

TestServer::~TestServer() {
    Stop();
    explicit_bzero(m_initialKey.data(), m_initialKey.size());
}

bool TestServer::Start(uint16_t port) {
    if (m_listener != transport::kInvalidSocket) return false;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) return false;
    const int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || ::listen(s, 16) < 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) < 0) {
        ::close(s);
        return false;
    }
    m_listener = s;
    m_port = ntohs(a.sin_port);
    m_stop.Reset();
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void TestServer::Stop() {
    if (m_listener == transport::kInvalidSocket) return;
    m_stop.Set();
    {
        platform::MutexLock g(m_stallLock);
        m_stopping = true;
    }
    m_stallChanged.notify_all();
    if (m_acceptThread.joinable()) m_acceptThread.join();
    ::close(m_listener);
    m_listener = transport::kInvalidSocket;
    std::list<std::unique_ptr<Worker>> workers;
    {
        platform::MutexLock g(m_lock);
        workers.swap(m_workers);
    }
    for (auto& w : workers)
        if (w->thread.joinable()) w->thread.join();
    platform::MutexLock g(m_stallLock);
    m_stopping = false;
}

void TestServer::SetInitialKeys(const uint8_t synchro[8], const uint8_t key[32]) {
    platform::MutexLock g(m_lock);
    std::memcpy(m_initialSynchro.data(), synchro, 8);
    std::memcpy(m_initialKey.data(), key, 32);
}

void TestServer::SetMarket(const MarketModel& model) {
    m_load.SetMarket(model);
    for (const auto& reply : model.mainReplies) m_main.QueueReply(reply);
    // The rate records after the securities, so that each finds its security.
    std::vector<std::vector<uint8_t>> snapshot = SecNewEvents(model, kServerSystemVersion);
    for (std::vector<uint8_t>& rate : EdpRateEvents(model.edpRates)) snapshot.push_back(std::move(rate));
    m_main.SetSnapshotEvents(std::move(snapshot));
    m_accounts.SetMarket(model);
    std::map<uint16_t, std::vector<uint8_t>> records;
    for (const SecurityRecord& security : model.securities) {
        records[security.id] = EncodeSecNew(SecNewOf(model, security), kServerSystemVersion);
    }
    m_inquiry.SetRecords(std::move(records));
    std::map<uint16_t, SecSpec> specs;
    for (const SecurityRecord& security : model.securities)
        specs[security.id] = SecSpec{security.name, 0, 0, security.isin, ""};
    m_specs.SetSpecs(std::move(specs));
    m_templates.SetMarket(model.riskTemplates);
    m_marketData.SetMarket(model);
    m_trading.SetMarket(model);
    m_positions.SetMarket(model);
    for (const OfferedFile& file : model.files) m_files.Offer(file);
    if (!model.providerUsers.empty()) {
        std::string error;
        if (!m_sessions.Providers().SetCaCertificate(model.providerCa, error))
            throw std::runtime_error("market providers: " + error);
        if (!model.providerSslKey.empty() &&
            !m_sessions.Providers().SetSslIdentity(model.providerSslKey, model.providerSslCert, error))
            throw std::runtime_error("market providers: " + error);
        for (const ProviderUserEntry& u : model.providerUsers) {
            if (!m_sessions.Providers().AddUser(u.login, u.kind, u.certFile, error))
                throw std::runtime_error("market provider user " + u.login + ": " + error);
        }
    }
    if (model.secondStep || model.pipeStatus) {
        SessionOptions options = m_sessions.Options();
        if (model.secondStep) options.secondStep = *model.secondStep;
        if (model.pipeStatus) options.pipeStatus = *model.pipeStatus;
        m_sessions.SetOptions(options);
    }
}

void TestServer::AnnounceSecurity(const SecNewRecord& record) {
    m_inquiry.AddRecord(record.secid, EncodeSecNew(record, kServerSystemVersion));
    m_main.QueueReply(SecNewEvent(record, kServerSystemVersion));
}

void TestServer::SetHandler(uint8_t code, Handler handler) {
    platform::MutexLock g(m_lock);
    m_handlers[code] = std::move(handler);
}

void TestServer::SetDefaultHandler(Handler handler) {
    platform::MutexLock g(m_lock);
    m_default = std::move(handler);
}

void TestServer::Misbehave(Misbehaviour kind, uint32_t count, uint32_t delayMs, int onlyCode) {
    Fault f;
    f.kind = kind;
    f.code = onlyCode;
    f.times = count;
    f.delayMs = delayMs;
    m_faults.ReplaceSingle(f);
}

void TestServer::Script(const Fault& fault) { m_faults.Add(fault); }

void TestServer::ClearScript() { m_faults.Clear(); }

uint32_t TestServer::StallsWaiting() {
    platform::MutexLock g(m_stallLock);
    return m_stallsWaiting;
}

void TestServer::ReleaseStalled() {
    {
        platform::MutexLock g(m_stallLock);
        ++m_releases;
    }
    m_stallChanged.notify_all();
}

bool TestServer::WaitStall(uint32_t limitMs) {
    platform::UniqueLock g(m_stallLock);
    const uint64_t seen = m_releases;
    ++m_stallsWaiting;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (m_releases == seen && !m_stopping) {
        if (limitMs == 0) {
            m_stallChanged.wait(g.Native());
        } else if (m_stallChanged.wait_until(g.Native(), until) == std::cv_status::timeout) {
            break;
        }
    }
    --m_stallsWaiting;
    return !m_stopping;
}

Handler TestServer::HandlerFor(uint8_t code) {
    platform::MutexLock g(m_lock);
    auto it = m_handlers.find(code);
    if (it != m_handlers.end()) return it->second;
    return m_default;
}

void TestServer::ReapFinished() {
    platform::MutexLock g(m_lock);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if ((*it)->done.load()) {
            (*it)->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void TestServer::AcceptLoop() {
    uint32_t nextId = 1;
    while (WaitReadable(m_listener, m_stop)) {
        const int s = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0) continue;
        const int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++m_accepted;
        ReapFinished();
        auto worker = std::make_unique<Worker>();
        worker->socket = s;
        Worker* w = worker.get();
        const uint32_t id = nextId++;
        platform::MutexLock g(m_lock);
        m_workers.push_back(std::move(worker));
        w->thread = std::thread([this, w, id] { Serve(w, id); });
    }
}

void TestServer::Serve(Worker* worker, uint32_t id) {
    Connection c;
    c.m_id = id;
    {
        platform::MutexLock g(m_lock);
        c.m_synchro = m_initialSynchro;
        c.m_key = m_initialKey;
    }
    // Both streams are large; one of each per connection, reused per request.
    auto in = std::make_unique<CSocketStream>(worker->socket);  // owns and closes the socket
    auto reply = std::make_unique<CSocketStream>();
    in->SetReceiveMode(1);  // requests come in gamma mode
    // A copy of a reply that leaves as the next request arrives, whose reply is
    // then held until released: the copy reaches the client alone, while that
    // request waits for its answer.
    std::vector<uint8_t> late;
    uint32_t lateHoldMs = 0;
    try {
        for (;;) {
            in->SetKeySync(c.m_synchro.data(), c.m_key.data(), false);
            const bool provider = c.m_provider && c.m_provider->active;
            in->AttachContext(provider ? &c.m_provider->context : nullptr);
            const bool headerKey = provider && c.m_provider->headerKey;
            if (headerKey) in->SetKeySync(c.m_provider->synchro.data(), c.m_provider->key.data(), true);
            in->Reset(false);
            bool ok = true;
            while (ok && !in->IsTransferComplete()) {
                ok = WaitReadable(worker->socket, m_stop) && in->RecvPacket(headerKey) >= 0;
            }
            if (!ok) break;
            ++c.m_requests;
            ++m_served;
            const bool holdForLate = !late.empty();
            if (holdForLate) {
                if (!WriteAll(worker->socket, late)) break;
                late.clear();
            }
            const uint8_t code = in->m_requestCode;
            const FaultHit fault = m_faults.Take(code);
            const Misbehaviour how = fault.kind;
            c.m_fault = fault;
            if (how == Misbehaviour::DropBeforeProcessing) break;
            ReplyOptions options;
            options.code = code;
            reply->Reset(true);
            if (how != Misbehaviour::Bye) {
                if (Handler h = HandlerFor(code)) h(c, *in, *reply, options);
                reply->ResetWrite();
                m_sessions.AfterProcessing(c, code, options, *reply);
            } else {
                // Refused unread: the server closes the session.
                reply->ResetWrite();
                options.flags = kByeFlags;
                options.code = code;
                options.plainBody = false;
            }
            c.m_fault = {};

            if (how == Misbehaviour::Close || how == Misbehaviour::DropAfterProcessing) break;
            if (how == Misbehaviour::Delay && m_stop.Wait(fault.delayMs)) break;
            if (how == Misbehaviour::Stall && !WaitStall(fault.delayMs)) break;
            uint8_t replyCode = options.code;
            if (how == Misbehaviour::WrongCode) replyCode = static_cast<uint8_t>(replyCode + 1);
            if (holdForLate && !WaitStall(lateHoldMs)) break;
            if (!options.noReply &&
                !SendReply(worker->socket, c, options.flags, replyCode, *reply, options.plainBody, how))
                break;
            if (how == Misbehaviour::RepeatReplyLate && !options.noReply) {
                lateHoldMs = fault.delayMs;
                const FrameKeys keys{2, c.m_synchro.data(), c.m_key.data()};
                late = BuildServerFrame(static_cast<uint8_t>(options.flags | (options.plainBody ? kPlainBodyFlag : 0)),
                                        replyCode, reply->Body(), reply->WrittenSize(), keys, FrameDamage{});
            }
            // The copy leaves once the client has taken the reply: it waits alone on the socket.
            if (how == Misbehaviour::RepeatReply &&
                (!WaitStall(fault.delayMs) ||
                 !SendReply(worker->socket, c, options.flags, replyCode, *reply, options.plainBody, how)))
                break;
            // A provider's key is in force from the request after the one that exchanged it.
            if (c.m_provider && c.m_provider->ready) c.m_provider->active = true;
            if (c.m_pendingKeys) {
                c.m_synchro = c.m_nextSynchro;
                c.m_key = c.m_nextKey;
                c.m_pendingKeys = false;
            }
            if (options.close) break;
        }
    } catch (...) {
        // A handler that throws ends its connection, nothing more.
    }
    in.reset();  // closes the socket
    worker->done = true;
}

bool TestServer::SendReply(transport::SocketHandle s, Connection& c, uint8_t flags, uint8_t code,
                           const CSocketStream& body, bool plainBody, Misbehaviour how) {
    FrameDamage damage;
    damage.headerCrc = how == Misbehaviour::DamageHeader;
    damage.bodyCrc = how == Misbehaviour::DamageBody;
    damage.overLong = how == Misbehaviour::OverLong;
    damage.extraBytes = how == Misbehaviour::ExtraBytes ? 3 : 0;
    // Replies leave in cipher-feedback mode, the client's receive mode; a
    // provider session's under the provider's cipher.
    FrameKeys keys{2, c.m_synchro.data(), c.m_key.data()};
    if (c.m_provider && c.m_provider->active) {
        keys.context = &c.m_provider->context;
        if (c.m_provider->headerKey) {
            keys.headerSynchro = c.m_provider->synchro.data();
            keys.headerKey = c.m_provider->key.data();
        }
    }
    auto frame = BuildServerFrame(static_cast<uint8_t>(flags | (plainBody ? kPlainBodyFlag : 0)), code, body.Body(),
                                  body.WrittenSize(), keys, damage);
    if (frame.empty()) return false;  // the provider's cipher failed: the connection ends
    if (how == Misbehaviour::CutReply) {
        frame.resize(frame.size() / 2);
        WriteAll(s, frame);
        return false;  // the connection ends here
    }
    return WriteAll(s, frame);
}

}  // namespace testserver

}  // namespace qxa

#include "testserver/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "crypto/ProtocolConstants.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint8_t kLogoutCode = 2;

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

TestServer::TestServer() {
    const crypto::StreamKeySetting keys = crypto::DefaultStreamKeySetting();
    m_initialKey = keys.key;
    m_initialSynchro = keys.synchro;
    // The logout gets no reply: the client reads none.
    m_handlers[kLogoutCode] = [](Connection&, CSocketStream&, CSocketStream&, ReplyOptions& o) {
        o.noReply = true;
        o.close = true;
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
    if (m_acceptThread.joinable()) m_acceptThread.join();
    ::close(m_listener);
    m_listener = transport::kInvalidSocket;
    std::list<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard g(m_lock);
        workers.swap(m_workers);
    }
    for (auto& w : workers)
        if (w->thread.joinable()) w->thread.join();
}

void TestServer::SetInitialKeys(const uint8_t synchro[8], const uint8_t key[32]) {
    std::lock_guard g(m_lock);
    std::memcpy(m_initialSynchro.data(), synchro, 8);
    std::memcpy(m_initialKey.data(), key, 32);
}

void TestServer::SetHandler(uint8_t code, Handler handler) {
    std::lock_guard g(m_lock);
    m_handlers[code] = std::move(handler);
}

void TestServer::SetDefaultHandler(Handler handler) {
    std::lock_guard g(m_lock);
    m_default = std::move(handler);
}

void TestServer::Misbehave(Misbehaviour kind, uint32_t count, uint32_t delayMs, int onlyCode) {
    std::lock_guard g(m_lock);
    m_misbehaviour = kind;
    m_misbehaviourCount = count;
    m_delayMs = delayMs;
    m_misbehaviourCode = onlyCode;
}

Misbehaviour TestServer::TakeMisbehaviour(uint8_t code, uint32_t& delayMs) {
    std::lock_guard g(m_lock);
    if (m_misbehaviourCount == 0) return Misbehaviour::None;
    if (m_misbehaviourCode >= 0 && m_misbehaviourCode != code) return Misbehaviour::None;
    --m_misbehaviourCount;
    delayMs = m_delayMs;
    return m_misbehaviour;
}

Handler TestServer::HandlerFor(uint8_t code) {
    std::lock_guard g(m_lock);
    auto it = m_handlers.find(code);
    if (it != m_handlers.end()) return it->second;
    return m_default;
}

void TestServer::ReapFinished() {
    std::lock_guard g(m_lock);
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
        std::lock_guard g(m_lock);
        m_workers.push_back(std::move(worker));
        w->thread = std::thread([this, w, id] { Serve(w, id); });
    }
}

void TestServer::Serve(Worker* worker, uint32_t id) {
    Connection c;
    c.m_id = id;
    {
        std::lock_guard g(m_lock);
        c.m_synchro = m_initialSynchro;
        c.m_key = m_initialKey;
    }
    // Both streams are large; one of each per connection, reused per request.
    auto in = std::make_unique<CSocketStream>(worker->socket);  // owns and closes the socket
    auto reply = std::make_unique<CSocketStream>();
    in->SetReceiveMode(1);  // requests come in gamma mode
    try {
        for (;;) {
            in->SetKeySync(c.m_synchro.data(), c.m_key.data(), false);
            in->Reset(false);
            bool ok = true;
            while (ok && !in->IsTransferComplete()) {
                ok = WaitReadable(worker->socket, m_stop) && in->RecvPacket(false) >= 0;
            }
            if (!ok) break;
            ++c.m_requests;
            ++m_served;
            const uint8_t code = in->m_requestCode;
            ReplyOptions options;
            options.code = code;
            reply->Reset(true);
            if (Handler h = HandlerFor(code)) h(c, *in, *reply, options);
            reply->ResetWrite();

            uint32_t delayMs = 0;
            const Misbehaviour how = TakeMisbehaviour(code, delayMs);
            if (how == Misbehaviour::Close) break;
            if (how == Misbehaviour::Delay && m_stop.Wait(delayMs)) break;
            uint8_t flags = options.flags;
            uint8_t replyCode = options.code;
            if (how == Misbehaviour::Bye) flags = kByeFlags;
            if (how == Misbehaviour::WrongCode) replyCode = static_cast<uint8_t>(replyCode + 1);
            if (!options.noReply &&
                !SendReply(worker->socket, c, flags, replyCode, *reply, options.plainBody, how))
                break;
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
    explicit_bzero(c.m_key.data(), c.m_key.size());
    explicit_bzero(c.m_nextKey.data(), c.m_nextKey.size());
    worker->done = true;
}

bool TestServer::SendReply(transport::SocketHandle s, Connection& c, uint8_t flags, uint8_t code,
                           const CSocketStream& body, bool plainBody, Misbehaviour how) {
    FrameDamage damage;
    damage.headerCrc = how == Misbehaviour::DamageHeader;
    damage.bodyCrc = how == Misbehaviour::DamageBody;
    damage.overLong = how == Misbehaviour::OverLong;
    damage.extraBytes = how == Misbehaviour::ExtraBytes ? 3 : 0;
    // Replies leave in cipher-feedback mode, the client's receive mode.
    const FrameKeys keys{2, c.m_synchro.data(), c.m_key.data()};
    const auto frame = BuildServerFrame(static_cast<uint8_t>(flags | (plainBody ? kPlainBodyFlag : 0)), code,
                                        body.Body(), body.WrittenSize(), keys, damage);
    return WriteAll(s, frame);
}

}  // namespace testserver

}  // namespace qxa

// The login replies from outside bytes: a server on loopback answers RQ_LOGIN,
// RQ_PWD, RQ_RELOGIN, RQ_RECOVER, RQ_TIME and RQ_STARTUP with bodies taken
// from the input, framed and enciphered as the client expects, so that the
// client's login, its initial load and its relogin read them to the end.
// Nothing may read outside a reply, and every exchange must end.
//
// Input: bodies, each a 16-bit big-endian length and its bytes (what runs out
// is empty): the replies of the four session requests, the RQ_TIME reply (both
// time requests of the load get it), then the RQ_STARTUP portions in order.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "crypto/ProtocolConstants.h"
#include "crypto/Sha1.h"
#include "crypto/SharedGostCipher.h"
#include "model/ConnectParams.h"
#include "model/ConnectionData.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/session/TSClient.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

constexpr const char* kPassword = "fuzz-pw";
using Bytes = std::vector<uint8_t>;
constexpr size_t kSessionBodies = 4;
constexpr size_t kTimeBody = 4;
constexpr size_t kFirstPortion = 5;
constexpr size_t kMostPortions = 32;

struct Keys {
    std::array<uint8_t, 8> synchro{};
    std::array<uint8_t, 32> key{};
};

class ReplyServer {
public:
    explicit ReplyServer(std::vector<Bytes> bodies) : m_bodies(std::move(bodies)) {
        const crypto::StreamKeySetting initial = crypto::DefaultStreamKeySetting();
        m_initial.key = initial.key;
        m_initial.synchro = initial.synchro;
        m_session = m_initial;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_accept = std::thread([this] { Accept(); });
    }
    ~ReplyServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);  // wakes the accept thread's wait
        m_accept.join();
        for (std::thread& t : m_connections) t.join();
        ::close(m_listener);
    }
    uint16_t Port() const { return m_port; }

private:
    bool Readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        while (!m_stop) {
            const int r = ::poll(&p, 1, 20);
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
        return false;
    }

    void Accept() {
        while (Readable(m_listener)) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            m_connections.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        auto in = std::make_unique<CSocketStream>(fd);  // closes the socket at the end
        auto out = std::make_unique<CSocketStream>(fd);
        in->SetReceiveMode(1);
        out->SetSendMode(2);
        Keys keys = m_initial;
        size_t portions = 0;  // RQ_STARTUP replies sent on this connection
        for (;;) {
            in->SetKeySync(keys.synchro.data(), keys.key.data(), false);
            in->Reset(false);
            bool ok = true;
            while (ok && !in->IsTransferComplete()) ok = Readable(fd) && in->RecvPacket(false) >= 0;
            if (!ok) break;
            const uint8_t code = in->m_requestCode;
            size_t which = code == RQ_LOGIN     ? 0
                           : code == RQ_PWD     ? 1
                           : code == RQ_RELOGIN ? 2
                           : code == RQ_RECOVER ? 3
                           : code == RQ_TIME    ? kTimeBody
                           : code == RQ_STARTUP ? kFirstPortion + portions++
                                                : m_bodies.size() + 1;
            if (which > m_bodies.size()) break;
            static const Bytes kEmpty;
            const Bytes& body = which < m_bodies.size() ? m_bodies[which] : kEmpty;
            out->SetKeySync(keys.synchro.data(), keys.key.data(), false);
            out->Reset(true);
            out->WriteBytes(static_cast<uint32_t>(body.size()), body.data(), false);
            out->ResetWrite();
            out->m_packetFlags = 2;
            out->m_requestCode = code;
            while (ok && !out->IsTransferComplete()) ok = out->SendPacket(false) >= 0;
            if (!ok) break;
            if (code == RQ_PWD) {
                // The session keys the client takes from an accepting reply.
                if (body.size() >= 41 && body[0] == 0) {
                    uint8_t passwordKey[32];
                    crypto::PasswordKey(kPassword, passwordKey);
                    std::lock_guard g(m_lock);
                    std::memcpy(m_session.key.data(), &body[1], 32);
                    std::memcpy(m_session.synchro.data(), &body[33], 8);
                    crypto::SharedCipherDecrypt(2, m_session.key.data(), 32, m_initial.synchro.data(), passwordKey);
                    crypto::SharedCipherDecrypt(2, m_session.synchro.data(), 8, m_initial.synchro.data(), passwordKey);
                    keys = m_session;
                }
            } else if (code == RQ_RELOGIN) {
                std::lock_guard g(m_lock);
                keys = m_session;
            }
        }
        out->Attach(-1, false, false);
    }

    const std::vector<Bytes> m_bodies;
    Keys m_initial;
    std::mutex m_lock;
    Keys m_session;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::list<std::thread> m_connections;  // touched by the accept thread only, until it is joined
    std::thread m_accept;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<Bytes> bodies(kFirstPortion);
    size_t at = 0;
    for (size_t i = 0; i < kFirstPortion + kMostPortions && at + 2 <= size; ++i) {
        const size_t n = std::min<size_t>((size_t{data[at]} << 8) | data[at + 1], size - at - 2);
        const Bytes b(data + at + 2, data + at + 2 + std::min<size_t>(n, CSocketStream::kMaxBody));
        if (i < kFirstPortion)
            bodies[i] = b;
        else
            bodies.push_back(b);
        at += 2 + n;
    }
    static_assert(kTimeBody == kSessionBodies);
    ReplyServer server(std::move(bodies));
    CConnectionData record;
    {
        CTSClient client(&record);
        CConnectParams settings;
        settings.SetLogin("fuzzer", kPassword, nullptr, 0);
        settings.SetServers("127.0.0.1", server.Port(), "", 0, 300, 0, 0);
        settings.SetLogPath("/dev/null");
        if (client.ConnectAndLogin(settings) == 0) {
            // The load reads the time replies and the portions to their end;
            // whatever it makes of them, the session may then be gone.
            LoadStaticData(client);
        }
        if (client.IsSessionEstablished()) {
            // The relogin and recovery on a second connection, read to the end.
            CWriteGuard guard(client.GetLock());
            const transport::SocketHandle old = client.Stream().GetSocket();
            client.Reconnect(3000);
            if (client.Stream().GetSocket() != old) transport::net::Close(old);
        }
        // Destroyed without a logout: the close of the stream is all that follows.
    }
    return 0;
}

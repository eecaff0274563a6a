#include "transport/NetConnect.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <string.h>
#include <vector>

#include "platform/Deadline.h"
#include "platform/Socket.h"
#include "platform/SocketError.h"

namespace qxa {

using namespace transport;

namespace {

constexpr int kTimedOut = platform::kSockErrTimedOut;
constexpr uint32_t kHttpSilenceMs = 2000;
constexpr size_t kHttpReplyLimit = 8192;

using platform::Deadline;

// A port in network byte order, as the SOCKS requests carry it.
void PutPort(uint8_t* p, uint16_t port) {
    p[0] = static_cast<uint8_t>(port >> 8);
    p[1] = static_cast<uint8_t>(port);
}

// Secrets in handshake messages are wiped once sent.
struct WipedBytes {
    std::vector<uint8_t> bytes;
    ~WipedBytes() {
        if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
    }
};

// Waits for writability within the limit, then one send of the whole message.
bool SendMessage(SocketHandle s, const void* data, size_t n, uint32_t limitMs, const platform::StopAsked& stop) {
    const int w = platform::WaitSocket(s, false, limitMs, stop);
    if (w == 0) SetSocketError(kTimedOut);
    if (w <= 0) return false;
    const int64_t sent = platform::SocketSend(s, data, n);
    return sent >= 0 && static_cast<size_t>(sent) == n;
}

// Receives exactly n bytes within the deadline. A close by the peer and a
// time-out each leave a code of their own in the last error.
bool RecvExact(SocketHandle s, uint8_t* buf, size_t n, const Deadline& d, const platform::StopAsked& stop) {
    size_t got = 0;
    while (got < n) {
        const int w = platform::WaitSocket(s, true, d.LeftMs(), stop);
        if (w < 0) return false;
        if (w == 0) {
            SetSocketError(kTimedOut);
            return false;
        }
        const int64_t r = platform::SocketRecv(s, buf + got, n - got);
        if (r < 0) return false;
        if (r == 0) {
            SetSocketError(kStreamPeerClosed);
            return false;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

// Receives the proxy's reply up to and including the blank line that ends
// its headers, never beyond it: what follows belongs to the server.
// Returns false when not even the status line's 12 bytes came, or when the
// stop ended the wait: a stopped connect never counts as made.
bool RecvHttpReply(SocketHandle s, std::string& reply, const Deadline& d, const platform::StopAsked& stop) {
    reply.clear();
    uint8_t tmp[1024];
    while (reply.size() < kHttpReplyLimit) {
        const int w = platform::WaitSocket(s, true, d.LeftMs(), stop);
        if (w < 0 && GetSocketError() == platform::kSockErrInterrupted) return false;
        if (w < 0) break;
        if (w == 0) {
            SetSocketError(kTimedOut);
            break;
        }
        const size_t room = std::min(sizeof tmp, kHttpReplyLimit - reply.size());
        const int64_t peeked = platform::SocketPeek(s, tmp, room);
        if (peeked < 0) break;
        if (peeked == 0) {
            SetSocketError(kStreamPeerClosed);
            break;
        }
        // Look for the end of the headers, also across the previous read.
        const size_t keep = std::min<size_t>(reply.size(), 3);
        std::string window = reply.substr(reply.size() - keep);
        window.append(reinterpret_cast<const char*>(tmp), static_cast<size_t>(peeked));
        const size_t end = window.find("\r\n\r\n");
        const size_t take = end == std::string::npos ? static_cast<size_t>(peeked) : end + 4 - keep;
        const int64_t r = platform::SocketRecv(s, tmp, take);
        if (r <= 0) break;
        reply.append(reinterpret_cast<const char*>(tmp), static_cast<size_t>(r));
        if (end != std::string::npos && static_cast<size_t>(r) == take) return true;
    }
    return reply.size() >= 12;
}

// Standard base64 with padding (RFC 4648).
void Base64(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    out.assign(4 * ((in.size() + 2) / 3) + 1, 0);
    const int n = EVP_EncodeBlock(out.data(), in.data(), static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n));
}

class Handshake {
public:
    Handshake(CConnectTarget& t, SocketHandle s, uint32_t timeoutMs) : m_t(t), m_s(s), m_step(timeoutMs / 2) {}

    int Run() {
        if (m_t.m_proxyType == 4) return Socks4();
        if (m_t.m_proxyType == 5) return Socks5();
        return Http();
    }

private:
    // Failures that keep the socket layer's code.
    int Keep(int result) {
        m_t.m_lastError = static_cast<uint32_t>(GetSocketError());
        return result;
    }

    bool ResolveServer(platform::Ipv4Endpoint& server) { return platform::ResolveIPv4(m_t.m_host, m_t.m_port, server); }

    bool Send(const void* data, size_t n) { return SendMessage(m_s, data, n, m_step, m_t.m_stop); }
    bool Recv(uint8_t* buf, size_t n) { return RecvExact(m_s, buf, n, Deadline(m_step), m_t.m_stop); }
    bool Recv(uint8_t* buf, size_t n, const Deadline& d) { return RecvExact(m_s, buf, n, d, m_t.m_stop); }

    int Socks4() {
        platform::Ipv4Endpoint server;
        if (!ResolveServer(server)) return Keep(kConnectServerFailed);
        uint8_t req[9] = {4, 1};
        PutPort(req + 2, server.port);
        std::memcpy(req + 4, server.address.data(), 4);
        req[8] = 0;  // empty user id
        if (!Send(req, sizeof req)) return Keep(kConnectShortSend);
        uint8_t rep[8];
        if (!Recv(rep, sizeof rep)) return Keep(kConnectShortReply);
        if (rep[0] != 0) return kConnectWrongVersion;
        if (rep[1] == 90) return kConnectOk;
        return rep[1] == 92 ? kConnectProxyFailed : kConnectRefused;
    }

    int Socks5() {
        const uint8_t greeting[3] = {5, 1, m_t.m_authMethod};
        if (!Send(greeting, sizeof greeting)) return Keep(kConnectShortSend);
        uint8_t rep[2];
        if (!Recv(rep, 2)) return Keep(kConnectShortReply);
        if (rep[0] != 5) return kConnectWrongVersion;
        if (rep[1] != m_t.m_authMethod && rep[1] != 0) return kConnectBadMethod;
        if (rep[1] == 2) {
            // Login and password sub-negotiation (RFC 1929).
            const size_t nl = m_t.m_login ? std::strlen(m_t.m_login) : 0;
            const size_t np = m_t.m_password ? std::strlen(m_t.m_password) : 0;
            if (nl > 255 || np > 255) return kConnectShortSend;  // the form cannot carry them
            WipedBytes msg;
            msg.bytes.reserve(3 + nl + np);
            msg.bytes.push_back(1);
            msg.bytes.push_back(static_cast<uint8_t>(nl));
            msg.bytes.insert(msg.bytes.end(), m_t.m_login, m_t.m_login + nl);
            msg.bytes.push_back(static_cast<uint8_t>(np));
            if (np) msg.bytes.insert(msg.bytes.end(), m_t.m_password, m_t.m_password + np);
            if (!Send(msg.bytes.data(), msg.bytes.size())) return kConnectShortSend;
            uint8_t auth[2];
            if (!Recv(auth, 2)) return kConnectShortReply;
            if (auth[0] != 1 || auth[1] != 0) return kConnectLoginRefused;
        }
        platform::Ipv4Endpoint server;
        if (!ResolveServer(server)) return Keep(kConnectServerFailed);
        uint8_t req[10] = {5, 1, 0, 1};
        std::memcpy(req + 4, server.address.data(), 4);
        PutPort(req + 8, server.port);
        if (!Send(req, sizeof req)) return Keep(kConnectShortSend);
        // Version and reply first: a refusing proxy may close right after them.
        // Then the bound address by its type, so that nothing of the reply is
        // left for the first packet.
        const Deadline d(m_step);
        uint8_t head[2];
        if (!Recv(head, sizeof head, d)) return Keep(kConnectShortReply);
        if (head[0] != 5) return kConnectWrongVersion;
        if (head[1] >= 1 && head[1] <= 8) return kConnectSocks5Failure + head[1] - 1;
        if (head[1] != 0) return kConnectRefused;
        uint8_t bound[3];  // reserved, address type, first address byte
        if (!Recv(bound, sizeof bound, d)) return Keep(kConnectShortReply);
        size_t rest;
        switch (bound[1]) {
            case 1: rest = 4 - 1 + 2; break;             // IPv4
            case 3: rest = size_t{bound[2]} + 2; break;  // name: its length byte came already
            case 4: rest = 16 - 1 + 2; break;            // IPv6
            default: return kConnectRefused;
        }
        uint8_t tail[258];
        if (!Recv(tail, rest, d)) return Keep(kConnectShortReply);
        return kConnectOk;
    }

    int Http() {
        // A proxy that speaks before being asked is not an HTTP proxy. A stop
        // here fails the send's wait that follows.
        const int early = platform::WaitSocket(m_s, true, kHttpSilenceMs, m_t.m_stop);
        if (early > 0) {
            uint8_t b;
            if (platform::SocketPeek(m_s, &b, 1) > 0) return Keep(kConnectRefused);
        }
        std::string host = m_t.m_host ? m_t.m_host : "";
        platform::Ipv4Endpoint server;
        if (platform::ResolveIPv4(m_t.m_host, 0, server)) host = platform::AddressText(server);  // numeric
        const std::string head =
            "CONNECT " + host + ":" + std::to_string(m_t.m_port) + " HTTP/1.0\r\nHost: " + host + "\r\n";
        // The credentials are built in buffers sized once, so that no copy of
        // them is left behind in memory that a reallocation gave back.
        WipedBytes cred;
        WipedBytes b64;
        if (m_t.m_authMethod != 0) {
            const std::string_view login = m_t.m_login ? m_t.m_login : "";
            const std::string_view password = m_t.m_password ? m_t.m_password : "";
            cred.bytes.reserve(login.size() + 1 + password.size());
            cred.bytes.insert(cred.bytes.end(), login.begin(), login.end());
            cred.bytes.push_back(':');
            cred.bytes.insert(cred.bytes.end(), password.begin(), password.end());
            Base64(cred.bytes, b64.bytes);
        }
        static constexpr std::string_view kAuth = "Proxy-Authorization: Basic ";
        WipedBytes req;
        req.bytes.reserve(head.size() + kAuth.size() + b64.bytes.size() + 4);
        req.bytes.insert(req.bytes.end(), head.begin(), head.end());
        if (m_t.m_authMethod != 0) {
            req.bytes.insert(req.bytes.end(), kAuth.begin(), kAuth.end());
            req.bytes.insert(req.bytes.end(), b64.bytes.begin(), b64.bytes.end());
            req.bytes.insert(req.bytes.end(), {'\r', '\n'});
        }
        req.bytes.insert(req.bytes.end(), {'\r', '\n'});
        if (!Send(req.bytes.data(), req.bytes.size())) return Keep(kConnectShortSend);
        std::string reply;
        if (!RecvHttpReply(m_s, reply, Deadline(m_step), m_t.m_stop)) return Keep(kConnectShortReply);
        char version[64] = {};
        int status = 0;
        char rest[256] = {};
        if (std::sscanf(reply.c_str(), "%63s%d%255[^\r]", version, &status, rest) < 2) return kConnectShortReply;
        if (status == 200) return kConnectOk;
        return status == 407 ? kConnectBadMethod : kConnectRefused;
    }

    CConnectTarget& m_t;
    SocketHandle m_s;
    uint32_t m_step;
};

}  // namespace

int NetConnect(CConnectTarget& target, SocketHandle& socket, uint32_t timeoutMs) {
    socket = kInvalidSocket;
    target.m_lastError = 0;
    const bool proxy = target.m_proxyType != 0;
    const char* host = proxy ? target.m_proxyHost : target.m_host;
    const uint16_t port = proxy ? target.m_proxyPort : target.m_port;
    const int unreachable = proxy ? kConnectProxyFailed : kConnectServerFailed;
    // A connect asked to stop before it starts does not start: the resolution
    // does not look at the stop, nor does a connect that succeeds at once.
    if (target.m_stop && target.m_stop()) {
        target.m_lastError = platform::kSockErrInterrupted;
        return unreachable;
    }

    platform::Ipv4Endpoint peer;
    if (!platform::ResolveIPv4(host, port, peer)) {
        target.m_lastError = static_cast<uint32_t>(GetSocketError());
        return unreachable;
    }
    SocketHandle s;
    const platform::ConnectStage stage = platform::ConnectTcp(peer, timeoutMs, s, target.m_stop);
    if (stage != platform::ConnectStage::Done) {
        target.m_lastError = static_cast<uint32_t>(GetSocketError());
        switch (stage) {
            case platform::ConnectStage::Socket: return kConnectSocketFailed;
            case platform::ConnectStage::BlockingMode: return kConnectBlockingFailed;
            case platform::ConnectStage::NoDelay: return kConnectNoDelayFailed;
            default: return unreachable;
        }
    }
    if (!proxy) {
        socket = s;
        return kConnectOk;
    }
    const int result = Handshake(target, s, timeoutMs).Run();
    if (result != kConnectOk) {
        platform::CloseSocket(s);
        return result;
    }
    socket = s;
    return kConnectOk;
}

}  // namespace qxa

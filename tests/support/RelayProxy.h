/*
 * An accepting thread hands each connection to a thread of its own, which goes through handshake,
 * connection to the target, success reply and relay in that order. The handshake yields an IPv4
 * address and a port, so a client has to resolve names itself. The stop flag is shared by all
 * these threads, and their loops look at it about every 50 ms, which lets the destructor join them
 * while clients are still connected.
 */
#pragma once
// A proxy on loopback that speaks SOCKS4, SOCKS5 (with or without a login) or
// HTTP CONNECT, then relays bytes both ways to the target it was asked for,
// so that a client can reach a real server through it. Every connection it
// accepts gets its own relay; all end with the proxy.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "support/Loopback.h"

namespace looptest {

class RelayProxy {
public:
    enum class Kind { Socks4, Socks5, Http };

    // With a login, SOCKS5 asks for login and password and HTTP for its
    // Basic authorisation; the proxy refuses other credentials.
    explicit RelayProxy(Kind kind, std::string login = "", std::string password = "")
        : m_kind(kind), m_login(std::move(login)), m_password(std::move(password)), m_thread([this] { Accept(); }) {}
    // The accepting thread is joined first, so the list can no longer grow while its threads are
    // joined. A relay notices the flag within about 50 ms, but a thread still in its handshake
    // first waits out its read timeouts.
    ~RelayProxy() {
        m_stop = true;
        m_thread.join();
        std::lock_guard g(m_lock);
        for (std::thread& t : m_relays) t.join();
    }
    RelayProxy(const RelayProxy&) = delete;
    RelayProxy& operator=(const RelayProxy&) = delete;

    uint16_t Port() const { return m_listener.Port(); }
    // Counted after the success reply is written, so a client may see the reply a moment before
    // the number rises; a test should wait for the value.
    int Tunnels() const { return m_tunnels.load(); }
    int Refused() const { return m_refused.load(); }

private:
    void Accept() {
        while (!m_stop) {
            const int fd = m_listener.Accept(50);
            if (fd < 0) continue;
            std::lock_guard g(m_lock);
            // The new thread owns the descriptor and closes it however Serve ends. Finished
            // threads stay in the list until the destructor joins them.
            m_relays.emplace_back([this, fd] {
                Serve(fd);
                ::close(fd);
            });
        }
    }

    // The address is already in network order and is copied as it is, while the port comes in host
    // order.
    static int ConnectTo(const uint8_t address[4], uint16_t port) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        std::memcpy(&a.sin_addr.s_addr, address, 4);
        a.sin_port = htons(port);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }

    // Only a failed handshake counts as refused. When the target cannot be reached, the connection
    // closes without a reply and neither counter changes.
    void Serve(int fd) {
        uint8_t address[4] = {};
        uint16_t port = 0;
        if (!Handshake(fd, address, port)) {
            ++m_refused;
            return;
        }
        const int target = ConnectTo(address, port);
        if (target < 0) return;
        if (!Granted(fd, address, port)) {
            ::close(target);
            return;
        }
        ++m_tunnels;
        Relay(fd, target);
        ::close(target);
    }

    bool Handshake(int fd, uint8_t address[4], uint16_t& port) {
        if (m_kind == Kind::Socks4) {
            // Version, command 1 (connect), two port bytes, four address bytes and the zero ending
            // the user id, so only an empty user id passes. Port bytes 0x1F 0x90 give 7936 + 144 =
            // 8080.
            const Bytes req = ReadSome(fd, 9, 2000);
            if (req.size() != 9 || req[0] != 4 || req[1] != 1 || req[8] != 0) return false;
            port = static_cast<uint16_t>((req[2] << 8) | req[3]);
            std::memcpy(address, &req[4], 4);
            return true;
        }
        if (m_kind == Kind::Socks5) {
            // The client must offer exactly one method, and it must be the expected one: 0 without
            // a login, 2 with one. The answer 0xFF means that no method is acceptable.
            const Bytes greeting = ReadSome(fd, 3, 2000);
            if (greeting.size() != 3 || greeting[0] != 5) return false;
            const uint8_t method = m_login.empty() ? 0 : 2;
            if (greeting[2] != method) {
                WriteAll(fd, Bytes{5, 0xFF});
                return false;
            }
            WriteAll(fd, Bytes{5, method});
            if (method == 2) {
                const Bytes head = ReadSome(fd, 2, 2000);
                if (head.size() != 2 || head[0] != 1) return false;
                // A length of zero makes ReadSome return empty at once, so an empty login or
                // password costs no wait.
                const Bytes login = ReadSome(fd, head[1], 2000);
                const Bytes length = ReadSome(fd, 1, 2000);
                if (length.size() != 1) return false;
                const Bytes password = ReadSome(fd, length[0], 2000);
                const bool ok = std::string(login.begin(), login.end()) == m_login &&
                                std::string(password.begin(), password.end()) == m_password;
                WriteAll(fd, Bytes{1, static_cast<uint8_t>(ok ? 0 : 1)});
                if (!ok) return false;
            }
            const Bytes req = ReadSome(fd, 10, 2000);
            if (req.size() != 10 || req[0] != 5 || req[1] != 1 || req[3] != 1) return false;
            std::memcpy(address, &req[4], 4);
            port = static_cast<uint16_t>((req[8] << 8) | req[9]);
            return true;
        }
        // Headers are read byte by byte up to the blank line, so anything the client sends after
        // them stays in the socket for Relay.
        const std::string headers = ReadHeaders(fd, 5000);
        unsigned a, b, c, d, p;
        // All five numbers must convert, so a host name in place of the dotted address is refused.
        if (std::sscanf(headers.c_str(), "CONNECT %u.%u.%u.%u:%u HTTP/1.0", &a, &b, &c, &d, &p) != 5) return false;
        if (!m_login.empty() && headers.find("Proxy-Authorization: Basic " + Base64(m_login + ":" + m_password) +
                                             "\r\n") == std::string::npos) {
            WriteAll(fd, std::string("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n"));
            return false;
        }
        const uint8_t bytes[4] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                                  static_cast<uint8_t>(d)};
        std::memcpy(address, bytes, 4);
        port = static_cast<uint16_t>(p);
        return true;
    }

    // SOCKS4 puts the port before the address, SOCKS5 after it; both send the high byte first.
    bool Granted(int fd, const uint8_t address[4], uint16_t port) {
        if (m_kind == Kind::Socks4) {
            Bytes rep{0, 90, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)};
            rep.insert(rep.end(), address, address + 4);
            WriteAll(fd, rep);
        } else if (m_kind == Kind::Socks5) {
            Bytes rep{5, 0, 0, 1};
            rep.insert(rep.end(), address, address + 4);
            rep.push_back(static_cast<uint8_t>(port >> 8));
            rep.push_back(static_cast<uint8_t>(port));
            WriteAll(fd, rep);
        } else {
            WriteAll(fd, std::string("HTTP/1.0 200 Connection established\r\n\r\n"));
        }
        return true;
    }

    void Relay(int a, int b) {
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        uint8_t buf[16384];
        while (!m_stop) {
            const int r = ::poll(p, 2, 50);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return;
            for (int i = 0; i < 2; ++i) {
                // A hang-up or error also leads to recv, which hands over bytes still queued
                // before it reports the end. The end of either side ends the whole tunnel.
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
                if (n <= 0) return;
                WriteAll(p[1 - i].fd, buf, static_cast<size_t>(n));
            }
        }
    }

    // Three bytes become four characters, and a shorter tail is padded: "a:b" gives "YTpi", "a:"
    // gives "YTo=" and "a" gives "YQ==". The uint8_t casts keep bytes above 127 from being
    // sign-extended into their neighbours' bits.
    static std::string Base64(const std::string& in) {
        static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        size_t i = 0;
        for (; i + 2 < in.size(); i += 3) {
            const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
            for (int k = 18; k >= 0; k -= 6) out += t[(v >> k) & 63];
        }
        if (i + 1 == in.size()) {
            const uint32_t v = uint8_t(in[i]) << 16;
            out += t[(v >> 18) & 63];
            out += t[(v >> 12) & 63];
            out += "==";
        } else if (i + 2 == in.size()) {
            const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
            out += t[(v >> 18) & 63];
            out += t[(v >> 12) & 63];
            out += t[(v >> 6) & 63];
            out += '=';
        }
        return out;
    }

    const Kind m_kind;
    const std::string m_login;
    const std::string m_password;
    Listener m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_tunnels{0};
    std::atomic<int> m_refused{0};
    std::mutex m_lock;
    std::list<std::thread> m_relays;
    std::thread m_thread;  // last: it starts once the rest is built
};

}  // namespace looptest

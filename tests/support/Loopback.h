#pragma once
// Loopback helpers for the network tests: a listener on an ephemeral port and
// a peer thread that runs a script on the one connection it accepts.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace looptest {

using Bytes = std::vector<uint8_t>;

class Listener {
public:
    explicit Listener(int backlog = 8) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, backlog);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { Close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    // -1 when nothing connects within the time.
    int Accept(int timeoutMs = 5000) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return -1;
        return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    uint16_t Port() const { return m_port; }
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// Reads exactly n bytes, or what came before the peer closed or the time ran out.
inline Bytes ReadSome(int fd, size_t n, int timeoutMs = 5000) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        uint8_t buf[4096];
        const ssize_t r = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r <= 0) break;
        out.insert(out.end(), buf, buf + r);
    }
    return out;
}

// Reads up to and including the blank line that ends HTTP headers.
inline std::string ReadHeaders(int fd, int timeoutMs = 5000) {
    std::string s;
    while (s.find("\r\n\r\n") == std::string::npos) {
        const Bytes b = ReadSome(fd, 1, timeoutMs);
        if (b.empty()) break;
        s.push_back(static_cast<char>(b[0]));
    }
    return s;
}

inline void WriteAll(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return;
        p += r;
        n -= static_cast<size_t>(r);
    }
}
inline void WriteAll(int fd, const Bytes& b) { WriteAll(fd, b.data(), b.size()); }
inline void WriteAll(int fd, const std::string& s) { WriteAll(fd, s.data(), s.size()); }

// Closing the socket then resets the connection (linger 0) instead of ending it in order.
inline void ResetOnClose(int fd) {
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

// Waits until the peer's reset has reached the socket, without reading from it;
// false when it has not come within the time.
inline bool WaitForReset(int fd, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, 0, 0};  // no events asked: only a failure or a hang-up ends the poll
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r > 0) return (p.revents & POLLERR) != 0;
        if (r < 0 && errno != EINTR) return false;
    }
}

// A connected pair on loopback: the client's end and the end the listener accepted.
struct TcpPair {
    int client = -1;
    int server = -1;
    TcpPair() {
        Listener listener;
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(listener.Port());
        ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
        server = listener.Accept();
    }
    ~TcpPair() {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }
    TcpPair(const TcpPair&) = delete;
    TcpPair& operator=(const TcpPair&) = delete;
    // Sends the bytes, then closes the server's end: in order, or with a reset.
    void ServerSendsAndCloses(const Bytes& bytes, bool reset) {
        WriteAll(server, bytes);
        if (reset) ResetOnClose(server);
        ::close(server);
        server = -1;
    }
};

// Accepts one connection on its own thread and runs the script on it; the
// connection is closed when the script returns. Joined on destruction.
class Peer {
public:
    explicit Peer(std::function<void(int)> script)
        : m_thread([this, script] {
              const int fd = m_listener.Accept();
              if (fd < 0) return;
              script(fd);
              ::close(fd);
          }) {}
    ~Peer() { m_thread.join(); }
    uint16_t Port() const { return m_listener.Port(); }

private:
    Listener m_listener;
    std::thread m_thread;
};

}  // namespace looptest

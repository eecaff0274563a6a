#pragma once
// The TCP connection to the trading server, directly or through a SOCKS4,
// SOCKS5 or HTTP CONNECT proxy.
#include <cstdint>

#include "transport/NetSocket.h"

namespace qxa {

// Results of NetConnect besides 0 (connected) and 8 (the server's host does
// not resolve, or the direct connection failed).
enum ConnectResult : int {
    kConnectOk = 0,
    kConnectServerFailed = 8,
    kConnectSocketFailed = 30014,
    kConnectBlockingFailed = 30015,
    kConnectNoDelayFailed = 30016,
    kConnectProxyFailed = 30017,  // proxy unresolvable or unreachable; SOCKS4 reply 92
    kConnectShortSend = 30018,
    kConnectShortReply = 30019,  // also an unparsable HTTP status line
    kConnectWrongVersion = 30020,
    kConnectRefused = 30021,
    kConnectBadMethod = 30022,  // SOCKS5 method not offered; HTTP 407
    kConnectLoginRefused = 30023,
    kConnectSocks5Failure = 30024,  // SOCKS5 reply codes 1 to 8: 30024 to 30031
};

struct CConnectTarget {
    CConnectTarget(const char* host, uint16_t port) : m_host(host), m_port(port) {}
    void SetProxy(uint8_t proxyType, const char* proxyHost, uint16_t proxyPort, uint8_t authMethod, const char* login,
                  const char* password) {
        m_proxyType = proxyType;
        m_proxyHost = proxyHost;
        m_proxyPort = proxyPort;
        m_authMethod = authMethod;
        m_login = login;
        m_password = password;
    }

    // The texts belong to the caller and must outlive the call.
    const char* m_host;
    uint16_t m_port;
    uint8_t m_proxyType = 0;   // 0 none, 4 SOCKS4, 5 SOCKS5, any other HTTP CONNECT
    uint8_t m_authMethod = 0;  // 0 none, 2 login and password
    const char* m_proxyHost = nullptr;
    uint16_t m_proxyPort = 0;
    const char* m_login = nullptr;
    const char* m_password = nullptr;
    uint32_t m_lastError = 0;  // socket code of the last failing socket call
    // Asked on the connecting thread during every wait of the connect and the
    // handshake: once it is true the connect ends at once with the failure of
    // the step it was in (a step that keeps the socket's code leaves
    // kSockErrInterrupted). Without it only the time-out ends a wait.
    platform::StopAsked m_stop;
};

// 0 with a connected, blocking socket (TCP_NODELAY) stored, or a result code
// with the invalid handle stored. The connect and every handshake step are
// bounded by the time-out, and ended early by the target's stop.
int NetConnect(CConnectTarget& target, transport::SocketHandle& socket, uint32_t timeoutMs);

}  // namespace qxa

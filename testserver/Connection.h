#pragma once
// One client connection of the test server: its stream keys, what the session
// handlers remember between its requests, and how a handler replies.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testserver/Fault.h"
#include "testserver/ServerFrame.h"

namespace qxa {

class CSocketStream;

namespace testserver {

class Connection;
class ProviderSession;

// How a handler wants its reply sent.
struct ReplyOptions {
    uint8_t flags = kReplyFlags;
    uint8_t code = 0;        // the request's code unless changed
    bool plainBody = false;  // send the body as it is (flag bit 7)
    bool noReply = false;    // send nothing and keep reading
    bool close = false;      // send the reply (unless noReply), then close
};

// Reads the request (positioned at its body) and writes the reply body; the
// reply stream is reset for writing and finished by the server.
using Handler = std::function<void(Connection&, CSocketStream& request, CSocketStream& reply, ReplyOptions&)>;

class Connection {
public:
    uint32_t Id() const { return m_id; }
    // Keys of the built-in cipher; the change takes effect after the reply
    // that is being prepared has been sent (the login switches keys so).
    void SetStreamKeysAfterReply(const uint8_t synchro[8], const uint8_t key[32]);
    // Requests received on this connection, for the tests.
    uint32_t RequestCount() const { return m_requests; }
    // The session this connection serves (0: none yet).
    uint32_t SessionId() const { return m_session; }
    // The fault scripted for the request being handled (None when it behaves).
    const FaultHit& CurrentFault() const { return m_fault; }

    ~Connection();

private:
    friend class TestServer;
    friend class SessionService;
    uint32_t m_id = 0;
    uint32_t m_requests = 0;
    std::array<uint8_t, 8> m_synchro{};
    std::array<uint8_t, 32> m_key{};
    bool m_pendingKeys = false;
    std::array<uint8_t, 8> m_nextSynchro{};
    std::array<uint8_t, 32> m_nextKey{};
    FaultHit m_fault;

    // Login state of this connection.
    std::string m_login;
    std::vector<uint8_t> m_challenge;
    bool m_loginSeen = false;   // RQ_LOGIN came; the next RQ_PWD answers its challenge
    bool m_cryptoKind = false;  // RQ_LOGIN announced a crypto kind
    bool m_fillerNext = false;  // the next RQ_PWD is the filler after flags 4 or 8
    uint32_t m_counted = 0;     // counted requests before a session exists
    uint32_t m_session = 0;
    uint32_t m_reloginSession = 0;  // the session RQ_RELOGIN found, for RQ_RECOVER
    // A login with a provider kind: the session's crypto context, which
    // enciphers the packets after the login reply, and the user's checks.
    // Shared with the handlers that check the user's signatures.
    std::shared_ptr<ProviderSession> m_provider;
};

// What a connection's requests are kept under: its session, or the connection
// itself before it has one.
inline uint64_t SessionKey(const Connection& c) {
    if (c.SessionId() != 0) return c.SessionId();
    return (uint64_t{1} << 32) | c.Id();
}

}  // namespace testserver

}  // namespace qxa

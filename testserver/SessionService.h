#pragma once
// The session side of the test server: its users, the login (RQ_LOGIN, the
// filler and the real RQ_PWD with the switch to the session keys), the logout,
// and the resumption of a session on a new connection (RQ_RELOGIN,
// RQ_RECOVER: resend or replay). Sessions outlive their TCP connection and are
// found again by the session data handed out at relogin; the record of
// processed requests lets a test prove that a request ran once.
// Logins without a crypto kind run to the end, and so do those of a provider
// kind whose users the server knows (ProviderLogins: kinds 1, 4 and 5). A login with
// another kind is answered up to the RQ_LOGIN reply (with the session-key
// blob) and the filler after flags 4 or 8: its real RQ_PWD would need the
// client's provider.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/Connection.h"
#include "testserver/ProviderLogins.h"
#include "testserver/SessionOptions.h"

namespace qxa {

class CSocketStream;

namespace testserver {

using RandomSource = std::function<void(uint8_t* bytes, uint32_t count)>;

class SessionService {
public:
    SessionService();
    ~SessionService();
    SessionService(const SessionService&) = delete;
    SessionService& operator=(const SessionService&) = delete;

    // A login of at most 12 characters; false when it is longer or empty. The
    // own synchro is the one the user's client encrypts the challenge with.
    bool AddUser(const std::string& login, const std::string& password,
                 const std::optional<std::array<uint8_t, 8>>& ownSynchro = std::nullopt);
    void SetOptions(const SessionOptions& options);
    SessionOptions Options() const;
    // Challenges, session keys and session data come from here (the system
    // generator unless a test sets a source of its own; none: back to it).
    void SetRandomSource(RandomSource source);

    std::vector<ProcessedRequest> Processed() const;
    uint32_t ProcessedCount(uint8_t code) const;
    uint32_t LiveSessions() const;
    // The RQ_CHANGE_PWD requests answered.
    uint32_t PasswordChanges() const;
    // The login of a session (empty for none).
    std::string Login(uint32_t session) const;

    // The handlers the server installs for the session's request codes.
    void OnLogin(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    void OnPassword(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    // RQ_HANDSHAKE of a kind 5 login: one step of its TLS handshake.
    void OnHandshake(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    // RQ_CHANGE_PWD: the new password for the session's user when the old one
    // is right (0), 1 when it is not; the options may script another answer.
    void OnChangePassword(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    void OnLogout(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    void OnRelogin(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    void OnRecover(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);

    // The users who log in with a crypto provider (kinds 1 and 4).
    ProviderLogins& Providers() { return m_providers; }

    // After any handler ran: counts the request and keeps its reply for a replay.
    void AfterProcessing(Connection& c, uint8_t code, const ReplyOptions& o, const CSocketStream& reply);

private:
    struct User {
        std::array<uint8_t, 32> key{};  // of the password: all a login or a change needs
        std::optional<std::array<uint8_t, 8>> ownSynchro;
    };
    struct SavedReply {
        bool valid = false;
        uint8_t flags = 0;
        uint8_t code = 0;
        bool plainBody = false;
        std::vector<uint8_t> body;
    };
    struct Session {
        std::string login;
        std::array<uint8_t, 32> key{};
        std::array<uint8_t, 8> synchro{};
        std::vector<uint8_t> data;
        uint8_t serverId = 0;
        uint32_t counter = 0;
        bool live = true;
        SavedReply last;
    };

    void Draw(uint8_t* bytes, uint32_t count) QXA_REQUIRES(m_lock);
    Session* FindSession(uint32_t id) QXA_REQUIRES(m_lock);
    // A new session of the connection's login, its key and synchro drawn.
    uint32_t OpenSession(Connection& c, const SessionOptions& opt, std::array<uint8_t, 32>& key,
                         std::array<uint8_t, 8>& synchro);
    // Fields 4 to 34 of a successful RQ_PWD reply (13 only with a crypto kind).
    static void WriteSessionFields(CSocketStream& out, const SessionOptions& opt, uint32_t id, bool crypto);
    // RQ_PWD of a provider login: the login and the signature of the challenge.
    void OnProviderPassword(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);

    ProviderLogins m_providers;
    mutable platform::Mutex m_lock;
    std::map<std::string, User> m_users QXA_GUARDED_BY(m_lock);
    SessionOptions m_options QXA_GUARDED_BY(m_lock);
    RandomSource m_random QXA_GUARDED_BY(m_lock);
    std::map<uint32_t, Session> m_sessions QXA_GUARDED_BY(m_lock);
    uint32_t m_nextSession QXA_GUARDED_BY(m_lock) = 1;
    std::vector<ProcessedRequest> m_processed QXA_GUARDED_BY(m_lock);
    uint32_t m_passwordChanges QXA_GUARDED_BY(m_lock) = 0;
};

}  // namespace testserver

}  // namespace qxa

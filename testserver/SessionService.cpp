/*
 * Answers the login, password, logout, relogin and recovery requests, and keeps the users, the
 * sessions and a log of processed requests. OnLogin sends a challenge and OnPassword checks the
 * answer to it, or hands over to OnProviderPassword when a crypto provider is in use; one provider
 * kind has OnHandshake steps in between. Either way OpenSession creates the session, which another
 * connection can take over with OnRelogin followed by OnRecover. What must last from one request
 * to the next is held in the Connection. AfterProcessing counts requests and saves replies, and
 * OnRecover relies on both. m_lock guards the users, sessions, options and log.
 */
#include "testserver/SessionService.h"

#include <cstring>
#include <stdexcept>

#include "crypto/CipherKey.h"
#include "crypto/Random.h"
#include "crypto/Sha1.h"
#include "crypto/SharedGostCipher.h"
#include "model/RequestCodes.h"
#include "testserver/SslSession.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

// Buffers for a login have one byte more, for the terminating zero.
constexpr uint32_t kLoginMaxLength = 12;
constexpr uint16_t kProtocolNumber = 64;  // field 34 of the RQ_PWD reply
constexpr uint8_t kWrongPassword = 2;
constexpr uint8_t kChangeWrongOld = 1;
constexpr uint8_t kKeyPeriod = 10;        // the signature key's period has run out
constexpr uint8_t kBadSignatureKey = 11;  // no or a wrong certificate of the signature key

// The signature as the server checks it: with its first bit changed when the
// options say it was altered on the way.
std::vector<uint8_t> Altered(const uint8_t* signature, uint16_t length, bool alter) {
    // Works on a copy, so the request's own bytes stay as they came. Flipping the lowest bit turns
    // a first byte 0x30 into 0x31, and a signature of no bytes is returned as it is.
    std::vector<uint8_t> out(signature, signature + length);
    if (alter && !out.empty()) out[0] ^= 1;
    return out;
}

constexpr int32_t kTextCounterStart = 1;
constexpr uint32_t kDigestSize = 20;

// Replies of these codes are never replayed: the client does not recover them.
bool IsDirectErrorCode(uint8_t code) {
    // AfterProcessing asks this before it saves a reply. A code added here still counts as a
    // request, but a client asking to recover it gets BYE.
    switch (code) {
        case RQ_LOGIN:
        case RQ_LOGOUT:
        case RQ_PWD:
        case RQ_RELOGIN:
        case RQ_RECOVER:
        case RQ_HANDSHAKE:
        case RQ_LOGIN_EXT: return true;
        default: return false;
    }
}

// A request the server cannot read ends its connection without a reply.
void Malformed(ReplyOptions& o) {
    // Both flags are needed: noReply alone would leave the connection open. Handlers return right
    // after this call, so anything already written to the reply stays unsent.
    o.noReply = true;
    o.close = true;
}

// Collects the differences of all n bytes instead of stopping at the first, so the time taken
// doesn't tell how much of a secret matched. Both buffers must hold n bytes, which callers check
// beforehand.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    uint8_t diff = 0;
    for (size_t i = 0; i < n; ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

// Overwrites the contents with explicit_bzero, which the compiler may not drop even when the
// container is about to die. The size stays as it was, so callers that want an empty vector also
// call clear().
template <typename Container>
void Wipe(Container& c) {
    if (!c.empty()) explicit_bzero(c.data(), c.size() * sizeof(c[0]));
}

// Fields 2 to 9 of RQ_PWD after the challenge proof: the workstation, the
// password digest of a handshake login (into `digest`, 20 bytes) and the
// language. The server reads the workstation only to check the layout.
bool ReadWorkstation(CSocketStream& in, uint8_t* digest = nullptr) {
    char computer[17];
    char user[33];
    char os[81];
    int64_t mac = 0;
    if (!in.ReadString(16, computer) || !in.ReadString(32, user) || !in.ReadString(80, os) || !in.ReadPacked64(mac))
        return false;
    // At most four addresses, then a 0.
    for (int i = 0;; ++i) {
        // Four addresses and the 0 make five reads at most. With i at 4 only the 0 is accepted; a
        // fifth address makes the request malformed.
        int32_t address = 0;
        if (!in.ReadPacked32(address)) return false;
        if (address == 0) break;
        if (i == 4) return false;
    }
    // The digest lies between the addresses and the language, so a caller that expects one has to
    // pass the buffer; otherwise its 20 bytes would be read as the language and leftover data.
    if (digest && !in.ReadBytes(kDigestSize, digest, false)) return false;
    uint8_t language = 0;
    // The language must be the last byte: a longer request is refused just like a short one.
    return in.ReadByte(language) && in.GetCursor() == in.GetDataEnd();
}

}  // namespace

SessionService::SessionService() = default;

// Clears the users' keys and each session's key, synchro and data before the maps release their
// memory.
SessionService::~SessionService() {
    platform::MutexLock g(m_lock);
    for (auto& [login, user] : m_users) Wipe(user.key);
    for (auto& [id, s] : m_sessions) {
        Wipe(s.key);
        Wipe(s.synchro);
        Wipe(s.data);
    }
}

bool SessionService::AddUser(const std::string& login, const std::string& password,
                             const std::optional<std::array<uint8_t, 8>>& ownSynchro) {
    // A login has 1 to 12 characters, the most the requests can carry. A zero byte is refused
    // because logins read from a request end at the first zero, so such a user could never be
    // found.
    if (login.empty() || login.size() > kLoginMaxLength || login.find('\0') != std::string::npos) return false;
    platform::MutexLock g(m_lock);
    // Adding a login again replaces its password key and its own synchro; a missing ownSynchro
    // removes the earlier one.
    User& u = m_users[login];
    crypto::PasswordKey(password.c_str(), u.key.data());
    u.ownSynchro = ownSynchro;
    return true;
}

// Takes effect from the next time a handler reads the options. A challenge already sent keeps its
// length, because OnPassword goes by the stored challenge and not by the option.
void SessionService::SetOptions(const SessionOptions& options) {
    platform::MutexLock g(m_lock);
    m_options = options;
}

SessionOptions SessionService::Options() const {
    platform::MutexLock g(m_lock);
    return m_options;
}

void SessionService::SetRandomSource(RandomSource source) {
    platform::MutexLock g(m_lock);
    m_random = std::move(source);
}

std::vector<ProcessedRequest> SessionService::Processed() const {
    platform::MutexLock g(m_lock);
    return m_processed;
}

uint32_t SessionService::ProcessedCount(uint8_t code) const {
    platform::MutexLock g(m_lock);
    uint32_t n = 0;
    // The comparison adds 1 for each entry with this code, else 0.
    for (const auto& p : m_processed) n += p.code == code;
    return n;
}

uint32_t SessionService::LiveSessions() const {
    platform::MutexLock g(m_lock);
    uint32_t n = 0;
    // Logged-out sessions stay in the map with live false, so the flags are counted and not the
    // map's entries.
    for (const auto& [id, s] : m_sessions) n += s.live;
    return n;
}

// Call it with m_lock held, since it reads m_random without locking; a scripted source therefore
// runs under the lock as well. A count of 0 returns before the source is asked.
void SessionService::Draw(uint8_t* bytes, uint32_t count) {
    if (count == 0) return;
    if (m_random) {
        m_random(bytes, count);
    } else if (!crypto::RandomBytes(bytes, count)) {
        throw std::runtime_error("no random bytes");  // ends the connection
    }
}

std::string SessionService::Login(uint32_t session) const {
    platform::MutexLock g(m_lock);
    const auto it = m_sessions.find(session);
    return it == m_sessions.end() ? std::string() : it->second.login;
}

// The caller must hold m_lock for as long as it uses the pointer. An unknown id gives null, and
// callers use 0 to mean no session.
SessionService::Session* SessionService::FindSession(uint32_t id) {
    auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : &it->second;
}

// Reads the login and answers with flags, perhaps a key blob, the challenge and perhaps a version
// block. An unknown login isn't refused here for the built-in cipher; OnPassword finds that out.
// The connection's login state is set only at the end, so a malformed request leaves it as it was.
void SessionService::OnLogin(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    char marker = 0;
    uint16_t version = 0, word2 = 0, word3 = 0, largestBody = 0;
    char login[kLoginMaxLength + 1];
    if (!in.ReadChar(marker) || !in.ReadWord(version) || !in.ReadWord(word2) || !in.ReadWord(word3) ||
        !in.ReadString(kLoginMaxLength, login) || !in.ReadWord(largestBody))
        return Malformed(o);
    // With a crypto kind: its byte, and for every kind but 5 (4 with the
    // header key) the certificate's identification blob.
    uint8_t kind = 0;
    // The kind byte is optional: if the request ends before it, the read fails and the login is
    // one for the built-in cipher, with kind left at 0.
    const bool crypto = in.ReadByte(kind);
    const bool namesCertificate = crypto && kind != 5;
    uint16_t n = 0;
    const uint8_t* blob = nullptr;
    if (namesCertificate && (!in.ReadWord(n) || !in.GetBytes(blob, n))) return Malformed(o);
    if (in.GetCursor() != in.GetDataEnd()) return Malformed(o);

    SessionOptions opt;
    std::vector<uint8_t> challenge;
    {
        platform::MutexLock g(m_lock);
        opt = m_options;
        challenge.resize(opt.challengeLength);
        // Drawn under the lock because m_random is shared with SetRandomSource.
        Draw(challenge.data(), opt.challengeLength);
    }
    // A scripted key blob answers any certificate of the kinds but 4;
    // otherwise the certificate must be a known user's and its kind one this
    // server speaks: the session key goes to that certificate.
    uint8_t flags = opt.loginFlags;
    std::vector<uint8_t> keyBlob = opt.sessionKeyBlob;
    std::unique_ptr<ProviderSession> session;
    // A scripted blob skips m_providers altogether, so no provider session exists afterwards and
    // the RQ_PWD that follows is treated as malformed.
    const bool scripted = kind != QCRYPTO::KIND_MP && !keyBlob.empty();
    if (namesCertificate && (flags & 12) == 0 && !scripted) {
        uint8_t refusal = 0;
        // On failure the reason comes back in refusal and joins the reply flags, so refusedKind
        // below covers both the options' refusals and this one.
        session = m_providers.Begin(kind, blob, n, keyBlob, &refusal);
        if (!session) flags |= refusal;
    } else if (crypto && kind == QCRYPTO::KIND_MPSSL && (flags & 12) == 0) {
        // The user is known only after the handshake, by the certificate it shows.
        session = m_providers.BeginSsl();
        if (!session) flags |= ProviderLogins::kKindNotSpoken;
    }
    const bool refusedKind = (flags & 12) != 0;
    out.WriteByte(flags);
    // A refused login has no blob field at all, not even a length of 0, and neither has kind 5,
    // which sent no certificate.
    if (namesCertificate && !refusedKind) {
        out.WriteWord(static_cast<uint16_t>(keyBlob.size()));
        out.WriteBytes(static_cast<uint32_t>(keyBlob.size()), keyBlob.data(), false);
    }
    out.WriteByte(opt.challengeLength);
    out.WriteBytes(opt.challengeLength, challenge.data(), false);
    if (flags & 1) {
        out.WriteString(32, opt.versionText.substr(0, 32).c_str());
        out.WritePacked32(opt.versionNumber1);
        out.WritePacked32(opt.versionNumber2);
    }
    // The old challenge is wiped before the move replaces it; after the move its bytes would be
    // out of reach.
    Wipe(c.m_challenge);
    c.m_challenge = std::move(challenge);
    c.m_login = login;
    c.m_cryptoKind = crypto;
    // After a refusal the next RQ_PWD holds only filler, so OnPassword must not try to read it.
    c.m_fillerNext = refusedKind;
    c.m_loginSeen = true;
    // A new login detaches the connection from an earlier session, so until OpenSession runs its
    // requests are counted in m_counted.
    c.m_session = 0;
    c.m_provider = refusedKind ? nullptr : std::move(session);
}

void SessionService::OnHandshake(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    // The cast gives null when there is no provider session or one of another kind, and the
    // request then ends the connection.
    auto* ssl = dynamic_cast<SslSession*>(c.m_provider.get());
    int32_t length = 0;
    const uint8_t* token = nullptr;
    // The length is signed on the wire, so a negative one is refused before the cast to unsigned.
    // A handshake step counts only between RQ_LOGIN and RQ_PWD, while m_loginSeen is set.
    if (!ssl || !c.m_loginSeen || !in.ReadPacked32(length) || length < 0 ||
        static_cast<uint32_t>(length) > SslSession::kTokenMax || !in.GetBytes(token, static_cast<uint32_t>(length)) ||
        in.GetCursor() != in.GetDataEnd())
        return Malformed(o);
    // Step gets the lookup as a callback, so the SSL session can have a certificate matched to a
    // login without knowing m_providers.
    const auto identify = [this](QCRYPTO::cQCryptoSsl& peer, std::string& login, std::vector<uint8_t>& certificate) {
        return m_providers.IdentifySsl(peer, login, certificate);
    };
    // A handshake that fails, or a certificate of no user, ends the connection.
    if (!ssl->Step(token, static_cast<uint32_t>(length), out, identify)) Malformed(o);
}

// Checks the client's proof, which is the challenge enciphered under the password key, then opens
// a session and sends its keys enciphered under that same key. A wrong proof and an unknown login
// give the same result 2.
void SessionService::OnPassword(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    // Comes first, since a refused login also has m_cryptoKind set and would otherwise end as
    // malformed. The reply stays empty.
    if (c.m_fillerNext) {
        // The client sends it only to finish the exchange and reads nothing of the reply.
        c.m_fillerNext = false;
        return;
    }
    // A provider's RQ_PWD comes enciphered by the provider's session key; a
    // kind this server does not speak never gets this far.
    if (c.m_loginSeen && c.m_cryptoKind && c.m_provider) return OnProviderPassword(c, in, out, o);
    if (!c.m_loginSeen || c.m_cryptoKind) return Malformed(o);
    // Cleared before the proof is read, so each challenge can be answered once; another try needs
    // a new RQ_LOGIN.
    c.m_loginSeen = false;
    const auto n = static_cast<uint32_t>(c.m_challenge.size());
    std::vector<uint8_t> proof(n);
    if (!in.ReadBytes(n, proof.data(), false) || !ReadWorkstation(in)) {
        Wipe(proof);
        return Malformed(o);
    }

    SessionOptions opt;
    uint8_t result = kWrongPassword;
    std::array<uint8_t, 32> passwordKey{};
    std::array<uint8_t, 8> synchro = c.m_synchro;  // the initial synchro, unless the user has an own one
    {
        platform::MutexLock g(m_lock);
        opt = m_options;
        auto it = m_users.find(c.m_login);
        if (it != m_users.end()) {
            passwordKey = it->second.key;
            if (it->second.ownSynchro) synchro = *it->second.ownSynchro;
            std::vector<uint8_t> expected = c.m_challenge;
            // Mode 1 is gamma, the client's direction. The challenge copy is enciphered in place
            // and then compared with the proof byte for byte.
            crypto::SharedCipherEncrypt(1, expected.data(), n, synchro.data(), passwordKey.data());
            if (SameBytes(expected.data(), proof.data(), n)) result = 0;
            Wipe(expected);
        }
    }
    Wipe(proof);
    Wipe(c.m_challenge);
    c.m_challenge.clear();
    // A scripted refusal replaces the computed result, whether the password was right or wrong.
    if (opt.refuseWith != 0) result = opt.refuseWith;

    out.WriteByte(result);
    if (result != 0) {
        if (result == 14) out.WriteString(259, opt.refusalText.substr(0, 259).c_str());
        Wipe(passwordKey);
        return;
    }

    std::array<uint8_t, 32> key{};
    std::array<uint8_t, 8> sessionSynchro{};
    const uint32_t id = OpenSession(c, opt, key, sessionSynchro);
    // Must come before the two calls below, which encipher key and synchro in place: the stream
    // needs the plain values, the reply the enciphered ones.
    c.SetStreamKeysAfterReply(sessionSynchro.data(), key.data());

    // Key and synchro are each enciphered afresh from the same synchro.
    crypto::SharedCipherEncrypt(2, key.data(), 32, synchro.data(), passwordKey.data());
    crypto::SharedCipherEncrypt(2, sessionSynchro.data(), 8, synchro.data(), passwordKey.data());
    out.WriteBytes(32, key.data(), false);
    out.WriteBytes(8, sessionSynchro.data(), false);
    Wipe(key);
    Wipe(sessionSynchro);
    Wipe(passwordKey);
    WriteSessionFields(out, opt, id, false);
}

// Creates the session under a new id, ties the connection to it and hands back copies of its key
// and synchro, which the callers wipe. Result checks must be over before the call, as nothing here
// undoes a session.
uint32_t SessionService::OpenSession(Connection& c, const SessionOptions& opt, std::array<uint8_t, 32>& key,
                                     std::array<uint8_t, 8>& synchro) {
    platform::MutexLock g(m_lock);
    const uint32_t id = m_nextSession++;
    Session& s = m_sessions[id];
    s.login = c.m_login;
    // The order of the draws matters with a scripted source: 32 bytes of key, 8 of synchro, then
    // the session data.
    Draw(s.key.data(), 32);
    Draw(s.synchro.data(), 8);
    s.data.resize(opt.sessionDataLength);
    Draw(s.data.data(), opt.sessionDataLength);
    s.serverId = opt.serverId;
    // Requests counted before the session carry over. After one RQ_LOGIN the counter starts at 1,
    // and AfterProcessing raises it to 2 for the RQ_PWD that opened the session.
    s.counter = c.m_counted;
    key = s.key;
    synchro = s.synchro;
    c.m_session = id;
    return id;
}

// The provider's RQ_PWD: the login, the signature of the challenge as it came,
// then the workstation. The login must be the certificate's and the signature
// its key's.
void SessionService::OnProviderPassword(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    c.m_loginSeen = false;
    char login[kLoginMaxLength + 1];
    uint16_t length = 0;
    const uint8_t* signature = nullptr;
    ProviderSession& peer = *c.m_provider;
    std::array<uint8_t, kDigestSize> digest{};
    if (!peer.ready) return Malformed(o);  // a handshake login whose handshake has not ended
    if (!in.ReadString(kLoginMaxLength, login) || !in.ReadWord(length) || !in.GetBytes(signature, length) ||
        !ReadWorkstation(in, peer.wantsPasswordDigest ? digest.data() : nullptr)) {
        Wipe(c.m_challenge);
        c.m_challenge.clear();
        Wipe(digest);
        return Malformed(o);
    }
    // Options() takes m_lock itself, so it is called before the block below that takes it again.
    SessionOptions opt = Options();
    bool passwordOk = !peer.wantsPasswordDigest;
    if (!passwordOk) {
        platform::MutexLock g(m_lock);
        const auto it = m_users.find(login);
        // The first 20 bytes of a user's key are the password's digest, so they can be compared
        // directly with what the client sent.
        passwordOk = it != m_users.end() && SameBytes(it->second.key.data(), digest.data(), kDigestSize);
    }
    Wipe(digest);
    uint8_t result = 0;
    // The first failing check decides the result: login or password gives 2, then an expired key
    // 10, then the signature 11. A wrong login with an expired key therefore answers 2.
    if (peer.login != login || !passwordOk) {
        result = kWrongPassword;
    } else if (!peer.current) {
        result = kKeyPeriod;
    } else if (!peer.Verify(c.m_challenge.data(), static_cast<uint32_t>(c.m_challenge.size()),
                            Altered(signature, length, opt.alterSignature).data(), length)) {
        result = kBadSignatureKey;
    }
    Wipe(c.m_challenge);
    c.m_challenge.clear();
    if (opt.refuseWith != 0) result = opt.refuseWith;
    out.WriteByte(result);
    if (result != 0) {
        if (result == 14) out.WriteString(259, opt.refusalText.substr(0, 259).c_str());
        return;
    }
    c.m_login = login;
    // These copies aren't sent: unlike OnPassword, this reply carries no session key. The session
    // keeps its own key and synchro, which OnRelogin uses.
    std::array<uint8_t, 32> key{};
    std::array<uint8_t, 8> synchro{};
    const uint32_t id = OpenSession(c, opt, key, synchro);
    Wipe(key);
    Wipe(synchro);
    WriteSessionFields(out, opt, id, true);
}

// Writes the reply from field 4 on; the result, and for the built-in cipher the key and synchro,
// must already be in the stream. Fields have no tags, so a reader finds each by its position and
// none may be moved or left out in the middle.
void SessionService::WriteSessionFields(CSocketStream& out, const SessionOptions& opt, uint32_t id, bool crypto) {
    const auto pipeStatus = static_cast<int32_t>(opt.pipeStatus);
    const char* const letters = opt.flagLetters.c_str();
    out.WriteChar(0);                       // 4 server mode
    out.WriteByte(0);                       // 5 login flag 1
    out.WriteByte(0);                       // 6 login flag 2
    out.WritePacked32(opt.sessionTimeout);  // 7
    out.WriteByte(0);                       // 8-10 session option bytes
    out.WriteByte(opt.passwordRules);       // 9: the password rules apply while it is 1
    out.WriteByte(0);
    out.WriteByte(0);                                  // 11 login flag 3
    out.WritePacked32(pipeStatus);                     // 12 pipe status: the session's rights
    // Present only for provider logins; for the others field 14 follows field 12 directly.
    if (crypto) out.WritePacked32(kTextCounterStart);  // 13 the signed texts' counter
    if (opt.shortPwdReply) return;
    out.WriteByte(0);                             // 14 server flags
    out.WriteByte(0);                             // 15
    out.WriteByte(opt.subBroker);                 // 16
    out.WriteString(129, "");                     // 17
    out.WriteByte(0);                             // 18
    out.WriteString(65, "");                      // 19
    out.WriteString(13, "");                      // 20
    out.WriteByte(opt.sessionByte2);              // 21
    out.WritePacked32(static_cast<int32_t>(id));  // 22 user id
    out.WriteByte(0);                             // 23
    out.WriteByte(opt.serverId);                  // 24
    out.WriteByte(opt.secondStep);                // 25
    out.WriteByte(0);                             // 26 login flag 4
    // Has to agree with kServerSystemVersion: from 618 on, EncodeSecNew adds a settlement currency
    // to each board.
    out.WritePacked32(0);                         // 27 system version
    out.WritePacked32(0);                         // 28 build
    out.WriteByte(0);                             // 29
    out.WritePacked32(0);                         // 30 login-extension value
    out.WriteString(15, letters);                 // 31 letters
    out.WriteString(128, "");                     // 32
    out.WriteString(64, "");                      // 33
    out.WriteWord(kProtocolNumber);               // 34
}

// The request is exactly 56 bytes: a 20-byte digest and 8 bytes for the old password, then the
// same for the new one. Only the user's stored key changes; open sessions go on with the keys they
// were given.
void SessionService::OnChangePassword(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    std::array<uint8_t, 32> oldKey{};
    std::array<uint8_t, 32> newKey{};
    std::array<uint8_t, 8> oldTm{};
    std::array<uint8_t, 8> newTm{};
    const bool read = in.ReadBytes(20, oldKey.data(), false) && in.ReadBytes(8, oldTm.data(), false) &&
                      in.ReadBytes(20, newKey.data(), false) && in.ReadBytes(8, newTm.data(), false) &&
                      in.GetCursor() == in.GetDataEnd();
    if (!read) {
        Wipe(oldKey);
        Wipe(newKey);
        return Malformed(o);
    }
    // The client sends a key's digest; the rest of the key follows from it.
    crypto::NormalizeCipherKey(newKey.data(), 20, 32);
    uint8_t status = kChangeWrongOld;
    std::string text;
    {
        platform::MutexLock g(m_lock);
        // Counts every request that could be read, also those answered with a refusal.
        ++m_passwordChanges;
        const Session* s = FindSession(c.m_session);
        // Without a session the lookup yields end(), and the status stays at "wrong old password".
        auto it = s ? m_users.find(s->login) : m_users.end();
        // A scripted status answers without looking at the old password and leaves the stored key
        // alone.
        if (m_options.changePwdStatus != 0) {
            status = m_options.changePwdStatus;
            text = m_options.changePwdText;
        } else if (it != m_users.end() && SameBytes(it->second.key.data(), oldKey.data(), 20)) {
            status = 0;
            Wipe(it->second.key);
            it->second.key = newKey;
        }
    }
    Wipe(oldKey);
    Wipe(newKey);
    out.WriteByte(status);
    // The text field exists only with status 2; any other reply is the single status byte.
    if (status == 2) out.WriteString(65520, text.substr(0, 65520).c_str());
}

uint32_t SessionService::PasswordChanges() const {
    platform::MutexLock g(m_lock);
    return m_passwordChanges;
}

void SessionService::OnLogout(Connection& c, CSocketStream&, CSocketStream&, ReplyOptions& o) {
    {
        platform::MutexLock g(m_lock);
        // The session is only marked, not erased: OnRelogin and OnRecover pass over it, while
        // Login still finds its name.
        if (Session* s = FindSession(c.m_session)) s->live = false;
    }
    // The client reads no reply.
    o.noReply = true;
    o.close = true;
}

// Hands out the session data a client needs for RQ_RECOVER and switches the stream to the
// session's keys. It doesn't attach the connection to the session; OnRecover does that once the
// data has come back.
void SessionService::OnRelogin(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    char login[kLoginMaxLength + 1];
    if (!in.ReadString(kLoginMaxLength, login) || in.GetCursor() != in.GetDataEnd()) return Malformed(o);
    std::vector<uint8_t> data;
    std::array<uint8_t, 32> key{};
    std::array<uint8_t, 8> synchro{};
    uint8_t serverId = 0;
    uint32_t found = 0;
    {
        platform::MutexLock g(m_lock);
        // The newest live session of that login.
        for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it) {
            if (it->second.live && it->second.login == login) {
                found = it->first;
                data = it->second.data;
                key = it->second.key;
                synchro = it->second.synchro;
                serverId = it->second.serverId;
                break;
            }
        }
    }
    // No live session of this login: the reply says BYE and has no body.
    if (found == 0) {
        o.flags = kByeFlags;
        return;
    }
    // One byte is enough for the size, since the sessionDataLength option is itself a byte.
    out.WriteByte(static_cast<uint8_t>(data.size()));
    out.WriteBytes(static_cast<uint32_t>(data.size()), data.data(), false);
    const FaultHit& fault = c.CurrentFault();
    if (fault.kind == Misbehaviour::ReloginOtherServer) {
        // A negative fault.serverId means the next id after the real one: 1 becomes 2, and 255
        // wraps to 0.
        out.WriteByte(fault.serverId >= 0 ? static_cast<uint8_t>(fault.serverId) : static_cast<uint8_t>(serverId + 1));
    } else if (fault.kind != Misbehaviour::ReloginNoServerId) {
        out.WriteByte(serverId);
    }
    // RQ_RECOVER comes under the session's keys.
    c.SetStreamKeysAfterReply(synchro.data(), key.data());
    c.m_reloginSession = found;
    Wipe(data);
    Wipe(key);
    Wipe(synchro);
}

// Finds the session by the data the client returns and compares the client's request counter with
// the session's. The lock is held throughout, because the session and its saved reply are used up
// to the end.
void SessionService::OnRecover(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    platform::MutexLock g(m_lock);
    const Session* relogin = FindSession(c.m_reloginSession);
    // The data has no length field in the request. The relogged session tells its size even if the
    // options have changed since; without a relogin the current option is used.
    const uint32_t n = relogin ? static_cast<uint32_t>(relogin->data.size()) : m_options.sessionDataLength;
    const uint8_t* data = nullptr;
    int32_t counter = 0;
    if (!in.GetBytes(data, n) || !in.ReadPacked32(counter) || in.GetCursor() != in.GetDataEnd()) return Malformed(o);
    uint32_t found = 0;
    for (auto& [id, s] : m_sessions) {
        // The sizes are compared first so that SameBytes never reads past the shorter data. If
        // several sessions match, the one with the highest id wins.
        if (s.live && s.data.size() == n && SameBytes(s.data.data(), data, n)) found = id;
    }
    Session* s = FindSession(found);
    if (!s) {
        o.flags = kByeFlags;
        return;
    }
    const auto asked = static_cast<uint32_t>(counter);
    // With the session's counter at 7, asking for 7 replays the saved reply, 8 tells the client to
    // send its request again, and anything else ends in BYE. So does 7 when the last request left
    // no reply to save.
    if (asked == s->counter && s->last.valid) {
        // The interrupted request was processed: its reply once more, with its own code.
        o.flags = s->last.flags;
        o.code = s->last.code;
        o.plainBody = s->last.plainBody;
        out.WriteBytes(static_cast<uint32_t>(s->last.body.size()), s->last.body.data(), false);
    } else if (asked == s->counter + 1) {
        // Not processed: the client sends it again (the reply keeps code 64).
    } else {
        // Nothing this server could hand back safely.
        o.flags = kByeFlags;
        return;
    }
    // Reached only on success; from here on the connection's requests count in the recovered
    // session.
    c.m_session = found;
}

// Counts a processed request, saves its reply for OnRecover and logs it. It must see the
// connection as the handler left it, so that the RQ_PWD that opened a session is counted in that
// session.
void SessionService::AfterProcessing(Connection& c, uint8_t code, const ReplyOptions& o, const CSocketStream& reply) {
    platform::MutexLock g(m_lock);
    Session* s = FindSession(c.m_session);
    ProcessedRequest p{c.m_id, c.m_session, code, 0};
    // These two neither raise the counter nor touch the saved reply, so a recovery that is itself
    // interrupted can be tried again.
    if (code == RQ_RELOGIN || code == RQ_RECOVER) {
        p.sequence = s ? s->counter : c.m_counted;
    } else if (s) {
        p.sequence = ++s->counter;
        // Cleared before the test, so a request without a saved reply can't leave an older one to
        // be replayed under the new counter.
        s->last = SavedReply{};
        if (!o.noReply && !IsDirectErrorCode(code)) {
            s->last.valid = true;
            s->last.flags = o.flags;
            s->last.code = o.code;
            s->last.plainBody = o.plainBody;
            s->last.body.assign(reply.Body(), reply.Body() + reply.WrittenSize());
        }
    } else {
        // No session yet, so the connection keeps the count until OpenSession takes it over.
        p.sequence = ++c.m_counted;
    }
    m_processed.push_back(p);
}

}  // namespace testserver

}  // namespace qxa

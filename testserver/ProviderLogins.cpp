/*
 * Keeps the users' certificates, the CA file, the server keys and the SSL files, and starts login
 * sessions from them. Begin finds a user by certificate serial and goes on either to BeginMsgPro
 * or to ProviderPeer, while SSL logins start in BeginSsl without a user and get one later from
 * IdentifySsl. The shared lists are guarded by m_lock, but they are copied out first and library
 * calls and file reads run without the lock. Certificate files are kept by name and read again for
 * each session, so they must stay in place.
 */
#include "testserver/ProviderLogins.h"

#include <algorithm>

#include "crypto/CryptLibs.h"
#include "crypto/CryptoError.h"
#include "crypto/CryptoFactory.h"
#include "crypto/GostBlobs.h"
#include "crypto/MsgProApi.h"
#include "crypto/MsgProCrypto.h"
#include "crypto/SslCrypto.h"
#include "crypto/SslProApi.h"
#include "testserver/SignerCheck.h"
#include "testserver/SslSession.h"

namespace qxa {

namespace testserver {

using namespace QCRYPTO;

namespace {

// Room offered for the exported session key; BeginMsgPro cuts the buffer to the length really
// used.
constexpr uint32_t kBlobRoom = 8192;
constexpr size_t kLoginMaxLength = 12;

// Loads the library on first need and returns at once afterwards. The error text is written only
// on failure.
bool EnsureMsgPro(std::string& error) {
    if (MsgProLoaded()) return true;
    const int32_t result = InitCryptLibs(QC_CRYPTLIBTYPE_MSGPRO);
    if (result == 0) return true;
    error = "cannot load the message-protection library " + MsgProLibraryName();
    return false;
}

bool EnsureSslPro(std::string& error) {
    if (SslProLoaded()) return true;
    if (InitCryptLibs(QC_CRYPTLIBTYPE_SSLPRO) == 0) return true;
    error = "cannot load the SSL library " + SslProLibraryName();
    return false;
}

// A kind 4 session: the server's CA-only own object and a session object
// holding the user's certificate and the session key.
class MsgProSession final : public ProviderSession {
public:
    bool Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) override;
    // Its one signer must be the user's certificate and its signature value
    // must open with the user's public key to a digest.
    bool SignedByUser(const uint8_t* signature, uint32_t length) override;
};

}  // namespace

// The library reports success as 0. Without a session object the answer is false.
bool MsgProSession::Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) {
    return context.session && context.session->verifySign(data, length, signature, signatureLength, SIGN_ALL) == 0;
}

bool MsgProSession::SignedByUser(const uint8_t* signature, uint32_t length) {
    if (!context.session || !signature || length == 0) return false;
    uint32_t certLength = 0;
    // The first call, with no buffer, only asks for the size; the second one fills the buffer and
    // sets the length again.
    if (context.session->getPublicKeyBlob(nullptr, &certLength) != 0 || certLength == 0) return false;
    std::vector<uint8_t> certBytes(certLength);
    if (context.session->getPublicKeyBlob(certBytes.data(), &certLength) != 0) return false;
    return SignatureMadeBy(certBytes.data(), certLength, signature, length);
}

bool ProviderLogins::SetCaCertificate(const std::string& file, std::string& error) {
    if (!EnsureMsgPro(error)) return false;
    // A throwaway object tries the file, so an unreadable one is refused here and the former CA
    // file stays in use. Sessions begun later open the file again by name.
    cQMyCryptoMsgPro probe;
    if (probe.initMP("", file.c_str(), nullptr, nullptr, nullptr) != 0) {
        error = "cannot read the CA certificate " + file;
        return false;
    }
    platform::MutexLock g(m_lock);
    m_caFile = file;
    return true;
}

bool ProviderLogins::AddUser(const std::string& login, uint32_t kind, const std::string& certFile, std::string& error,
                             const std::string& envelopeCertFile) {
    if (kind != KIND_MP && kind != KIND_MPSSL) {
        error = "provider kind not served";
        return false;
    }
    // An SSL user needs both libraries, because its certificate is still read through the
    // message-protection one just below.
    if (!EnsureMsgPro(error) || (kind == KIND_MPSSL && !EnsureSslPro(error))) return false;
    cQCryptoMsgPro reader;
    // No time is passed here, unlike in BeginMsgPro, where the current time is given and an
    // expired certificate stops the session.
    if (reader.setPublicKey(certFile.c_str(), nullptr) != 0) {
        error = "cannot read the certificate " + certFile;
        return false;
    }
    User u;
    u.login = login;
    u.kind = kind;
    u.certFile = certFile;
    u.envelopeCertFile = envelopeCertFile;
    // Copied out of the reader, which ends with this call. Begin compares this serial with the one
    // the client sends.
    u.serial.assign(reader.getPeerSerial(), reader.getPeerSerial() + reader.getPeerSerialLen());
    platform::MutexLock g(m_lock);
    m_users.push_back(std::move(u));
    return true;
}

bool ProviderLogins::AddCertificateUser(const std::string& login, const std::vector<uint8_t>& certificate) {
    // A login of 12 bytes passes and one of 13 does not; an embedded zero byte is refused because
    // it would cut the name short wherever it is used as a C string.
    if (login.empty() || login.size() > kLoginMaxLength || login.find('\0') != std::string::npos) return false;
    User u;
    u.login = login;
    u.kind = KIND_MS;
    // Fills the serial and the certificate together. On failure it returns before the list is
    // touched, so an earlier entry survives.
    if (!ReadCertificateUser(login, certificate.data(), certificate.size(), u.serial, u.certificate)) return false;
    platform::MutexLock g(m_lock);
    // Begin takes the first match, so an old entry with this serial would hide the new one. Adding
    // the same certificate under another login therefore moves it to that login; users of other
    // kinds stay.
    m_users.erase(std::remove_if(m_users.begin(), m_users.end(),
                                 [&](const User& o) { return o.kind == KIND_MS && o.serial == u.serial; }),
                  m_users.end());
    m_users.push_back(std::move(u));
    return true;
}

bool ProviderLogins::AddServerKey(std::shared_ptr<EVP_PKEY> key) {
    // The null test must come first, as the key is looked into right after. Keys add up over
    // calls, and each session gets the list as it was when it began.
    if (!key || !csp::IsGostKey(key.get())) return false;
    platform::MutexLock g(m_lock);
    m_serverKeys.push_back(std::move(key));
    return true;
}

std::unique_ptr<ProviderSession> ProviderLogins::Begin(uint32_t kind, const uint8_t* serial, uint32_t serialLength,
                                                       std::vector<uint8_t>& blob, uint8_t* refusal) {
    uint8_t ignored = 0;
    // Bound to the caller's byte or to a local one, so the code below can set a reason without
    // testing for null.
    uint8_t& why = refusal ? *refusal : ignored;
    // Set ahead of the lookup, so every failure reports this reason unless the kind itself is not
    // spoken. It is also left there on success, so a caller should read it only when no session is
    // returned.
    why = kNoCertificate;
    User user;
    std::string ca;
    std::vector<std::shared_ptr<EVP_PKEY>> serverKeys;
    {
        platform::MutexLock g(m_lock);
        // A kind 1 certificate answers every kind of that layer: the layer
        // then says whether it speaks the kind asked for.
        const auto it = std::find_if(m_users.begin(), m_users.end(), [&](const User& u) {
            // Kind 4 users answer only kind 4 requests and the other non-SSL users all the rest.
            // Lengths are compared before the bytes, and an empty serial skips std::equal, so a
            // null pointer is not used there.
            return u.kind != KIND_MPSSL && (u.kind == KIND_MP) == (kind == KIND_MP) &&
                   u.serial.size() == serialLength &&
                   (serialLength == 0 || std::equal(u.serial.begin(), u.serial.end(), serial));
        });
        if (it == m_users.end()) return nullptr;
        // Copied because the list may change once the lock is released, which would leave the
        // iterator pointing at an erased or moved entry.
        user = *it;
        ca = m_caFile;
        serverKeys = m_serverKeys;
    }
    if (kind == KIND_MP) return BeginMsgPro(user, ca, blob);
    std::unique_ptr<ProviderPeer> peer = ProviderPeer::Start(kind, user.certificate, serverKeys, blob);
    if (!peer) why = kKindNotSpoken;
    return peer;
}

// No session when the certificate is no longer valid or the key cannot be enveloped.
std::unique_ptr<ProviderSession> ProviderLogins::BeginMsgPro(const User& user, const std::string& ca,
                                                             std::vector<uint8_t>& blob) {
    // The own object is set up from the CA file, the peer object is tied to it and given the
    // user's certificate, and then the session key is exported into blob. Any failing step returns
    // null, and both objects are released with it.
    auto session = std::make_unique<MsgProSession>();
    session->login = user.login;
    session->kind = KIND_MP;
    CCryptoContext& ctx = session->context;
    ctx.kind = KIND_MP;
    auto own = std::make_unique<cQMyCryptoMsgPro>();
    auto peer = std::make_unique<cQCryptoMsgPro>();
    SystemTime now = CurrentSystemTime();
    if (own->initMP("", ca.c_str(), nullptr, nullptr, nullptr) != 0 || peer->initCln(own.get(), nullptr) != 0 ||
        peer->setPublicKey(user.certFile.c_str(), &now) != 0)
        return nullptr;
    uint32_t certLength = 0;
    peer->getPublicKeyBlob(nullptr, &certLength);
    std::vector<uint8_t> cert(certLength);
    if (peer->getPublicKeyBlob(cert.data(), &certLength) != 0) return nullptr;
    // Changes only whom the session key is enveloped for. The peer object keeps the user's
    // certificate, so SignedByUser still compares signatures with that one.
    if (!user.envelopeCertFile.empty()) {
        FileContents other;
        if (!other.Read(user.envelopeCertFile.c_str())) return nullptr;
        cert.assign(other.data(), other.data() + other.size());
        certLength = other.size();
    }
    // The length goes in as the room and comes back as the bytes written. If the export fails,
    // blob is left with 8192 zero bytes, so the caller must go by the null result.
    blob.assign(kBlobRoom, 0);
    uint32_t length = kBlobRoom;
    if (peer->exportSessionKey(cert.data(), certLength, blob.data(), &length) != 0) return nullptr;
    blob.resize(length);
    // The peer object was set up with a pointer to the own one, so both go into the context
    // together. Moving the owners does not move the objects, and that pointer still fits.
    ctx.own = std::move(own);
    ctx.session = std::move(peer);
    return session;
}

}  // namespace testserver

}  // namespace qxa

namespace qxa {

namespace testserver {

bool ProviderLogins::SetSslIdentity(const std::string& keyFile, const std::string& certFile, std::string& error,
                                    const std::string& caFile) {
    if (!EnsureMsgPro(error) || !EnsureSslPro(error)) return false;
    std::string ca = caFile;
    {
        platform::MutexLock g(m_lock);
        // The CA file is fixed at this moment: a later SetCaCertificate does not change what SSL
        // sessions use.
        if (ca.empty()) ca = m_caFile;
    }
    // Tried once now, so that a file it cannot use is refused at once.
    if (!SslSession::Start(keyFile, certFile, ca, error)) return false;
    // The three names are stored under one lock, so BeginSsl cannot pick up a key from one call
    // and a certificate from another.
    platform::MutexLock g(m_lock);
    m_sslKey = keyFile;
    m_sslCert = certFile;
    m_sslCa = ca;
    return true;
}

std::unique_ptr<ProviderSession> ProviderLogins::BeginSsl() {
    std::string key, cert, ca;
    {
        platform::MutexLock g(m_lock);
        key = m_sslKey;
        cert = m_sslCert;
        ca = m_sslCa;
    }
    // An empty key name means SetSslIdentity has not yet succeeded, and no session is started.
    if (key.empty()) return nullptr;
    std::string error;
    return SslSession::Start(key, cert, ca, error);
}

// Tries the SSL users in the order they were added, and the first whose certificate the peer
// verifies against wins. Login and certificate are written only then and keep their old contents
// otherwise.
bool ProviderLogins::IdentifySsl(cQCryptoSsl& peer, std::string& login, std::vector<uint8_t>& certificate) const {
    std::vector<User> users;
    {
        platform::MutexLock g(m_lock);
        for (const User& u : m_users)
            if (u.kind == KIND_MPSSL) users.push_back(u);
    }
    SystemTime now = CurrentSystemTime();
    for (const User& u : users) {
        if (peer.VerifyClientCert(u.certFile.c_str(), &now) != 0) continue;
        FileContents bytes;
        // If the matching file cannot be read, the search ends with false instead of going on to
        // the next user.
        if (!bytes.Read(u.certFile.c_str())) return false;
        certificate.assign(bytes.data(), bytes.data() + bytes.size());
        login = u.login;
        return true;
    }
    return false;
}

}  // namespace testserver

}  // namespace qxa

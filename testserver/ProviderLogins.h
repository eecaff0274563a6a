#pragma once
// The test server's users of the provider kinds: who logs in with which
// certificate, and at RQ_LOGIN the session for the certificate the login
// names with the session key for it (kind 5: the handshake that finds the
// user by the certificate shown). Kind 4 and 5 users come with their certificate
// file and the CA it chains to (the same message-protection library and
// binding as the client's do the work); users of kinds 1-3 and 6-8 with the
// certificate's DER bytes (ProviderPeer), the GOST kinds also with the
// server's own key of the user key's type.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/ProviderPeer.h"
#include "testserver/ProviderSession.h"

namespace qxa {

namespace QCRYPTO {
class cQCryptoSsl;
}

namespace testserver {

class ProviderLogins {
public:
    // The RQ_LOGIN reply's flags when no session starts.
    static constexpr uint8_t kNoCertificate = 4;  // no user has the certificate named
    static constexpr uint8_t kKindNotSpoken = 8;  // the kind is not one this server speaks

    // The CA certificate the kind 4 users' certificates must chain to. Loads
    // the message-protection library when it is not in place yet.
    bool SetCaCertificate(const std::string& file, std::string& error);
    // The server's own key and certificate for the logins of kind 5 (their CA
    // certificate: `caFile`, else the users' CA). Loads the SSL library when it
    // is not in place yet.
    bool SetSslIdentity(const std::string& keyFile, const std::string& certFile, std::string& error,
                        const std::string& caFile = "");
    // A user of kind 4 or 5 and the certificate it logs in with; false when the
    // kind is not served or the certificate cannot be read.
    // A misbehaving server envelopes the key for `envelopeCertFile` instead.
    bool AddUser(const std::string& login, uint32_t kind, const std::string& certFile, std::string& error,
                 const std::string& envelopeCertFile = "");
    // A user of kind 1, known by the certificate (DER); false when the bytes
    // hold none or the login is longer than 12 characters or empty. A
    // certificate of the same serial number replaces the one before.
    bool AddCertificateUser(const std::string& login, const std::vector<uint8_t>& certificate);
    // The server's own key of a GOST kind (the key of the server certificate
    // its users hold): the session keys of users whose keys are of its type
    // and parameters are wrapped under the key agreed with it. False for a
    // key that is not a GOST private key.
    bool AddServerKey(std::shared_ptr<EVP_PKEY> key);

    // RQ_LOGIN of a provider kind with the certificate's identification blob
    // (its serial number): the session and the session key blob for the
    // reply, or null when none starts (`refusal`, when given, says why: no
    // user of that certificate, or a kind this server does not speak).
    std::unique_ptr<ProviderSession> Begin(uint32_t kind, const uint8_t* serial, uint32_t serialLength,
                                           std::vector<uint8_t>& blob, uint8_t* refusal = nullptr);
    // RQ_LOGIN of kind 5: the server's side of the handshake to come (the user
    // is found by the certificate the client shows), null when the server has
    // no SSL identity.
    std::unique_ptr<ProviderSession> BeginSsl();
    // Kind 5 after the handshake: the user whose certificate the peer holds,
    // valid now, with the certificate's bytes; false when there is none.
    bool IdentifySsl(QCRYPTO::cQCryptoSsl& peer, std::string& login, std::vector<uint8_t>& certificate) const;

private:
    struct User {
        std::string login;
        uint32_t kind = 0;
        std::vector<uint8_t> serial;  // as the client's login names it
        // Kind 4: the certificate file, and the one a misbehaving server envelopes for.
        std::string certFile;
        std::string envelopeCertFile;
        // Kind 1: the certificate's key and period.
        CertificateUser certificate;
    };

    std::unique_ptr<ProviderSession> BeginMsgPro(const User& user, const std::string& ca, std::vector<uint8_t>& blob);

    mutable platform::Mutex m_lock;
    std::string m_caFile QXA_GUARDED_BY(m_lock);
    std::string m_sslKey QXA_GUARDED_BY(m_lock);
    std::string m_sslCert QXA_GUARDED_BY(m_lock);
    std::string m_sslCa QXA_GUARDED_BY(m_lock);
    std::vector<User> m_users QXA_GUARDED_BY(m_lock);
    std::vector<std::shared_ptr<EVP_PKEY>> m_serverKeys QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa

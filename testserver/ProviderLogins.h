#pragma once
// The test server's side of the provider logins of crypto kind 4: which users
// log in with their certificate, the session key enveloped for the certificate
// the login names, the check of the user's signatures, and the packet frame
// under the exchanged key. The same message-protection library and binding
// as the client's do the work.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crypto/CryptoContext.h"
#include "platform/Mutex.h"

namespace qxa {

namespace testserver {

// One connection's provider session: the user it is for and the crypto
// context (the server's CA-only own object and a session object holding the
// user's certificate and the session key).
struct ProviderSession {
    std::string login;
    uint32_t kind = 0;
    CCryptoContext context;
    // The session key is in force from the request after the login reply.
    bool active = false;

    // A detached signature of the data by the user's certificate, checked now.
    bool Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength);
    // A signature of a text this server cannot rebuild: its one signer must be
    // the user's certificate and its signature value must open with the user's
    // public key to a digest (the text itself is not checked).
    bool SignedByUser(const uint8_t* signature, uint32_t length);
};

class ProviderLogins {
public:
    // The CA certificate the users' certificates must chain to. Loads the
    // message-protection library when it is not in place yet.
    bool SetCaCertificate(const std::string& file, std::string& error);
    // A user of kind 4 and the certificate it logs in with; false when the
    // kind is not served or the certificate cannot be read.
    // A misbehaving server envelopes the key for `envelopeCertFile` instead.
    bool AddUser(const std::string& login, uint32_t kind, const std::string& certFile, std::string& error,
                 const std::string& envelopeCertFile = "");
    bool Serves(uint32_t kind) const;

    // RQ_LOGIN of a provider kind with the certificate's serial number: the
    // session and the session key blob for the reply, or null when no user has
    // that certificate (or its certificate is no longer valid).
    std::unique_ptr<ProviderSession> Begin(uint32_t kind, const uint8_t* serial, uint32_t serialLength,
                                           std::vector<uint8_t>& blob);

private:
    struct User {
        std::string login;
        uint32_t kind = 0;
        std::string certFile;
        std::string envelopeCertFile;
        std::vector<uint8_t> serial;
    };

    mutable platform::Mutex m_lock;
    std::string m_caFile QXA_GUARDED_BY(m_lock);
    std::vector<User> m_users QXA_GUARDED_BY(m_lock);
};

// The reply frame with a provider's packet cipher, as the client reads it:
// the header's checksum in its low byte beside 7 enciphered bytes, the body
// enciphered by the session object. Empty when the cipher fails.
std::vector<uint8_t> BuildProviderFrame(uint8_t flags, uint8_t code, const uint8_t* body, uint32_t length,
                                        CCryptoContext& context);

}  // namespace testserver

}  // namespace qxa

#pragma once
// The server's half of a login with the provider kinds 1-3 and 6-8: the users
// known by their certificates, and per connection the server's own crypto
// context that wraps a fresh session key for the user's certificate key (for
// the GOST kinds under the key agreed with the server's own key), enciphers
// the packets after the login reply and checks the user's signatures (the
// challenge at login, each signed transaction text).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crypto/CryptoContext.h"
#include "crypto/CspBlobs.h"
#include "testserver/ProviderSession.h"

namespace qxa {

namespace testserver {

// A user of a provider kind: the login and the certificate's public key.
struct CertificateUser {
    std::string login;
    std::shared_ptr<EVP_PKEY> key;
    bool current = true;  // the certificate is valid now
};

// The user of a certificate; false when the bytes hold no certificate.
bool ReadCertificateUser(const std::string& login, const uint8_t* der, std::size_t size, std::vector<uint8_t>& serial,
                         CertificateUser& out);

// A session of kinds 1-3 and 6-8: the server's own context wraps a fresh session key for the
// user's certificate key, enciphers the packets and checks the user's signatures.
class ProviderPeer final : public ProviderSession {
public:
    // For a client of `kind` whose certificate is `user`: the session key blob
    // (32-bit length, wrapped key, vector) goes into `blob`. None when the kind
    // is not one this server's layer speaks or the key cannot be wrapped.
    // `serverKeys`: the server's own GOST keys; the one of the user key's type
    // and parameters agrees the key that wraps a GOST kind's session key.
    static std::unique_ptr<ProviderPeer> Start(uint32_t kind, const CertificateUser& user,
                                               const std::vector<std::shared_ptr<EVP_PKEY>>& serverKeys,
                                               std::vector<uint8_t>& blob);

    // A signature of the user's key over the data, as the client's provider wrote it.
    bool Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) override;
    // Whether the signature is one the user's key made (over whatever text).
    // A GOST signature cannot be opened without its text: it must have the
    // size of the user key's signatures and both halves in the group's range.
    bool SignedByUser(const uint8_t* signature, uint32_t length) override;

private:
    static std::unique_ptr<ProviderPeer> StartGost(uint32_t kind, const CertificateUser& user,
                                                   const std::vector<std::shared_ptr<EVP_PKEY>>& serverKeys,
                                                   std::vector<uint8_t>& blob);
    // The peer whose own crypto object `own` wraps a fresh session key for the user's public key blob.
    static std::unique_ptr<ProviderPeer> Open(uint32_t kind, const CertificateUser& user, uint32_t ownKind,
                                              std::unique_ptr<QCRYPTO::IMyCRYPTO> own, const csp::Bytes& userBlob,
                                              std::vector<uint8_t>& blob);

    std::shared_ptr<EVP_PKEY> m_key;
    uint32_t m_ownKind = 1;  // the kind whose hash the user signs with
};

}  // namespace testserver

}  // namespace qxa

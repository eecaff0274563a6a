#pragma once
// One connection's login with a provider kind: the user its certificate names,
// the server's crypto context that holds the exchanged session key and
// enciphers the packets, and the checks of the user's signatures. Each kind
// the server speaks brings its own (ProviderPeer: kinds 1-3, 6-8; ProviderLogins:
// kind 4).
#include <cstdint>
#include <string>

#include "crypto/CryptoContext.h"

namespace qxa {

namespace testserver {

class ProviderSession {
public:
    virtual ~ProviderSession() = default;

    // The user's signature of the data (the challenge at login).
    virtual bool Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) = 0;
    // A signature of a text this server cannot rebuild (a transaction's): whether
    // the user's key made it.
    virtual bool SignedByUser(const uint8_t* signature, uint32_t length) = 0;

    std::string login;  // the certificate's user
    uint32_t kind = 0;
    CCryptoContext context;
    bool current = true;  // the user's certificate is valid now
    // The session key is in force from the request after the login reply.
    bool active = false;
};

}  // namespace testserver

}  // namespace qxa

#pragma once
// One connection's login with a provider kind: the user its certificate names,
// the server's crypto context that holds the exchanged session key and
// enciphers the packets, and the checks of the user's signatures. Each kind
// the server speaks brings its own (ProviderPeer: kinds 1-3, 6-8; ProviderLogins:
// kind 4; SslSession: kind 5).
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "crypto/CryptoContext.h"

namespace qxa {

namespace testserver {

class ProviderSession {
public:
    virtual ~ProviderSession() {
        explicit_bzero(key.data(), key.size());
        explicit_bzero(synchro.data(), synchro.size());
    }

    // The user's signature of the data (the challenge at login).
    virtual bool Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) = 0;
    // A signature of a text this server cannot rebuild (a transaction's): whether
    // the user's key made it.
    virtual bool SignedByUser(const uint8_t* signature, uint32_t length) = 0;

    std::string login;  // the certificate's user
    uint32_t kind = 0;
    CCryptoContext context;
    bool current = true;  // the user's certificate is valid now
    // The session key is in force from the request after the one that
    // exchanged it (ready: it has been exchanged).
    bool ready = true;
    bool active = false;
    // Kind 5: the headers travel under the header key and synchro the
    // handshake's last reply carried; the bodies are the session's records.
    bool headerKey = false;
    std::array<uint8_t, 32> key{};
    std::array<uint8_t, 8> synchro{};
    // Kind 5: the digest of the password RQ_PWD ends with must be the user's.
    bool wantsPasswordDigest = false;
};

}  // namespace testserver

}  // namespace qxa

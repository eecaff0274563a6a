#pragma once
// The server's half of a login with crypto kind 5: its own TLS side on the
// server's key and certificate, the RQ_HANDSHAKE steps, the user found by the
// certificate the client showed, the header key and synchro handed over as
// records at the end, and the checks of the user's signatures.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testserver/ProviderSession.h"

namespace qxa {

class CSocketStream;

namespace QCRYPTO {
class cQCryptoSsl;
}

namespace testserver {

class SslSession final : public ProviderSession {
public:
    // The client's token is at most what its handshake buffer holds.
    static constexpr uint32_t kTokenMax = 2040;

    // Names the user whose certificate the connection's peer holds: its login
    // and certificate bytes; false when no user has it.
    using Identify =
        std::function<bool(QCRYPTO::cQCryptoSsl& peer, std::string& login, std::vector<uint8_t>& certificate)>;

    // On the server's files (its certificate's period is not checked, so that
    // a client can be shown an expired one), trusting the CA for its users'
    // certificates. Null when they cannot be used (`error` says why).
    static std::unique_ptr<SslSession> Start(const std::string& keyFile, const std::string& certFile,
                                             const std::string& caFile, std::string& error);

    // One RQ_HANDSHAKE: the client's token in, the reply written. False when
    // the handshake fails or its user is unknown: the connection ends.
    bool Step(const uint8_t* token, uint32_t length, CSocketStream& out, const Identify& identify);

    bool Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) override;
    bool SignedByUser(const uint8_t* signature, uint32_t length) override;

private:
    std::vector<uint8_t> m_certificate;  // the user's
};

}  // namespace testserver

}  // namespace qxa

#pragma once
// Whether a session's packet headers travel under the header key of the
// handshake: crypto kind 5 always (its bodies are its TLS records), kind 4
// when the session record's header-key option asks for it.
#include "crypto/CryptoFactory.h"
#include "model/ConnectionData.h"

namespace qxa {

inline bool UsesHeaderKey(const CConnectionData& session) {
    return session.headerKeyOption != 0 || session.cryptoKind == QCRYPTO::KIND_MPSSL;
}

// The login runs RQ_HANDSHAKE: kind 5, or kind 4 with the header-key option.
inline bool HandshakeLogin(const CConnectionData& session) {
    return session.cryptoKind == QCRYPTO::KIND_MPSSL ||
           (session.cryptoKind == QCRYPTO::KIND_MP && session.headerKeyOption != 0);
}

}  // namespace qxa

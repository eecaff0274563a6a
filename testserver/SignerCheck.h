#pragma once
// Whether a detached PKCS #7 signature is one the certificate's key made: its
// one signer is that certificate and its signature value opens with the
// certificate's public key. For signatures of texts the server cannot rebuild.
#include <cstdint>

namespace qxa {

namespace testserver {

bool SignatureMadeBy(const uint8_t* cert, uint32_t certLength, const uint8_t* signature, uint32_t length);

}  // namespace testserver

}  // namespace qxa

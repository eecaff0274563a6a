#pragma once
// The detached signatures the message-protection library makes with the
// private key last added to it (AddPSEPrivateKeyFromBufferEx) and checks
// against a signer's certificate under its CA: shared by the bindings that
// sign and check through it.
#include <cstddef>
#include <cstdint>

namespace qxa {

namespace QCRYPTO {

// The step that failed and its result code; no step when the data was signed.
struct MsgProSignFailure {
    const char* step = nullptr;
    uint32_t code = 0;
};

// Into `signature` (room in *signatureLength) or, without a buffer, only the
// signature's length into *signatureLength. `verifyFlags` other than 0 are set
// for the signer's certificate first. The library's CAs, certificates and
// private keys are cleared on every path after the context is asked for.
MsgProSignFailure MsgProSignDetached(const uint8_t* caCert, size_t caLength, const uint8_t* cert, size_t certLength,
                                     int verifyFlags, const uint8_t* data, uint32_t length, uint8_t* signature,
                                     uint32_t* signatureLength);

// Checks a detached signature of `data` by the certificate's holder under the
// CA: one signature, whose status is good. `verifyFlags` as above. The
// library's certificates and CAs are cleared on every path.
MsgProSignFailure MsgProVerifyDetached(const uint8_t* caCert, size_t caLength, const uint8_t* cert, size_t certLength,
                                       int verifyFlags, const uint8_t* data, uint32_t length, const uint8_t* signature,
                                       uint32_t signatureLength);

}  // namespace QCRYPTO

}  // namespace qxa

#pragma once
// How the SSL classes record a failure: a missing step text becomes "Unknown
// SSL error", a code of 0 becomes 0x2000000B.
#include <cstdint>

#include "crypto/CryptoError.h"

namespace qxa {

namespace QCRYPTO {

// Records "<className>::<operation>" with the step and code; returns the code recorded.
uint32_t SetSslError(cQCError& error, const char* className, const char* operation, const char* step, uint32_t code);

// A library answer a of the connection procedures as a result code.
inline uint32_t SslLibraryCode(int answer) { return QC_SSL_BASE + static_cast<uint32_t>(answer); }

}  // namespace QCRYPTO

}  // namespace qxa

#pragma once
// The key blobs of the GOST provider kinds, in this layer's own layout (every
// number little-endian; no vendor's provider reads them):
//   PUBLICKEYBLOB  header(6, 0x20, 0, key algId) "MAG1"(4) bits(4)
//                  parameters: the key's DER SEQUENCE of parameter-set OIDs (short form, 2..129 bytes)
//                  key: X then Y, each least significant byte first (bits / 8 bytes in all)
//     key algIds: 0xAA24 GOST R 34.10-2001 (512 bits), 0xAA46 GOST R 34.10-2012
//     256 (512 bits), 0xAA42 GOST R 34.10-2012 512 (1024 bits)
//   The wrapped session key (SIMPLEBLOB, or SYMMETRICWRAPKEYBLOB for kind 3):
//                  header(1 or 11, 0x20, 0, session algId) magic 0x374A51FD(4) wrap algId(4)
//                  UKM(8) encrypted key(32) MAC(4) cipher parameter set OID (11: param-Z)
//   71 bytes in all. A blob whose sizes or fields do not agree is refused, never read past.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "crypto/CspBlobs.h"
#include "crypto/GostCipher.h"
#include "crypto/SecureBytes.h"

namespace qxa {

namespace csp {

inline constexpr uint8_t kGostBlobVersion = 0x20;
inline constexpr uint8_t kSymmetricWrapKeyBlob = 11;
inline constexpr uint32_t kAlgGost2001Exchange = 0xAA24;
inline constexpr uint32_t kAlgGost2012_256Exchange = 0xAA46;
inline constexpr uint32_t kAlgGost2012_512Exchange = 0xAA42;
inline constexpr uint32_t kGostPublicMagic = 0x3147414D;  // "MAG1"
inline constexpr uint32_t kGostSimpleMagic = 0x374A51FD;
inline constexpr std::size_t kGostSimpleBlobSize = 71;

// Whether the key is one of the three GOST key types.
bool IsGostKey(const EVP_PKEY* key);
// The key algId of a GOST key, 0 for another key.
uint32_t GostKeyAlg(const EVP_PKEY* key);

Bytes GostPublicBlob(const EVP_PKEY* key);
PKey GostFromPublicBlob(const uint8_t* blob, std::size_t size);
// The public key blob of either layout: GOST for a GOST key, else RSA.
Bytes PublicKeyBlob(const EVP_PKEY* key);

// The wrapped key and the algIds its header carries.
struct GostSimpleBlob {
    uint8_t type = kSimpleBlob;
    uint32_t sessionAlg = 0x661E;
    uint32_t wrapAlg = 0x661E;
    GostWrappedKey wrapped;
};
Bytes GostSimpleBlobBytes(const GostSimpleBlob& blob);
std::optional<GostSimpleBlob> GostSimpleBlobFrom(const uint8_t* blob, std::size_t size);

}  // namespace csp

}  // namespace qxa

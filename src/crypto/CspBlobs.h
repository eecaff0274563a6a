#pragma once
// The key blobs of the RSA provider kind, byte by byte as the peers and the
// key files hold them (every number little-endian):
//   BLOBHEADER   type(1) version(1)=2 reserved(2)=0 algId(4)
//   PUBLICKEYBLOB  header(6, 2, 0, 0xA400) "RSA1"(4) bits(4) exponent(4) modulus(bits/8)
//   PRIVATEKEYBLOB header(7, 2, 0, 0xA400) "RSA2"(4) bits(4) exponent(4) modulus(bits/8)
//                  prime1 prime2 exponent1 exponent2 coefficient (bits/16 each) privateExponent(bits/8)
//   SIMPLEBLOB     header(1, 2, 0, session algId) wrapping algId(4) RSA PKCS #1 v1.5 block, byte-reversed
// A blob whose sizes do not agree with its header is refused, never read past.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <openssl/evp.h>

#include "crypto/SecureBytes.h"

namespace qxa {

namespace csp {

inline constexpr uint8_t kSimpleBlob = 1;
inline constexpr uint8_t kPublicKeyBlob = 6;
inline constexpr uint8_t kPrivateKeyBlob = 7;
inline constexpr uint8_t kBlobVersion = 2;
inline constexpr uint32_t kAlgRsaKeyExchange = 0xA400;  // CALG_RSA_KEYX
inline constexpr uint32_t kAlg3Des = 0x6603;            // CALG_3DES
inline constexpr uint32_t kAlgSha1 = 0x8004;            // CALG_SHA1
inline constexpr uint32_t kRsa1 = 0x31415352;           // "RSA1"
inline constexpr uint32_t kRsa2 = 0x32415352;           // "RSA2"
inline constexpr std::size_t kBlobHeaderSize = 8;
inline constexpr uint32_t kMaxRsaBits = 16384;

struct PKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;

struct BlobHeader {
    uint8_t type = 0;
    uint8_t version = kBlobVersion;
    uint16_t reserved = 0;
    uint32_t algId = 0;
};

// False when fewer than 8 bytes are given.
bool ReadBlobHeader(const uint8_t* blob, std::size_t size, BlobHeader& out);
void AppendBlobHeader(Bytes& out, const BlobHeader& h);
void AppendBlobHeader(SecureBytes& out, const BlobHeader& h);
void PutLe32(uint8_t* p, uint32_t v);
uint32_t GetLe32(const uint8_t* p);

// RSA keys of whole bytes (bits a multiple of 16). Empty or null on failure.
Bytes RsaPublicBlob(const EVP_PKEY* key);
PKey RsaFromPublicBlob(const uint8_t* blob, std::size_t size);
SecureBytes RsaPrivateBlob(const EVP_PKEY* key);
PKey RsaFromPrivateBlob(const uint8_t* blob, std::size_t size);

// The modulus length in bytes of an RSA key, 0 when it is none.
std::size_t RsaModulusBytes(const EVP_PKEY* key);

}  // namespace csp

}  // namespace qxa

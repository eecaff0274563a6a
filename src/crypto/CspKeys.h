#pragma once
// The operations of the RSA provider kind over OpenSSL, as the peers and the
// key files expect them: 3DES-CBC keys with PKCS #5 padding whose every
// message starts from the key's vector (a message is one final block
// sequence), keys derived from a SHA-1 hash as the platform derives them,
// SHA-1 signatures in RSA PKCS #1 v1.5 with the bytes reversed, and the
// session key wrapped for a peer in a SIMPLEBLOB.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "crypto/CspBlobs.h"
#include "crypto/SecureBytes.h"

namespace qxa {

namespace csp {

class TripleDesKey {
public:
    static constexpr std::size_t kKeySize = 24;
    static constexpr std::size_t kBlockSize = 8;

    // A fresh random key and vector; none when the random source fails.
    static std::optional<TripleDesKey> Generate();
    // The key of the platform's derivation from a hash of up to 64 bytes:
    // SHA-1(0x36-block ^ hash) || SHA-1(0x5C-block ^ hash), its first 24
    // bytes; the vector is all zero.
    static TripleDesKey DeriveFromHash(const uint8_t* hash, std::size_t size);
    // Key bytes as they travel in a SIMPLEBLOB; the vector starts all zero.
    static std::optional<TripleDesKey> FromBytes(const uint8_t* key, std::size_t size);

    TripleDesKey(const TripleDesKey&) = default;
    TripleDesKey& operator=(const TripleDesKey&) = default;
    ~TripleDesKey();

    // In place. Encrypt pads by 1 to 8 bytes and needs that room: false when
    // `capacity` is short. Decrypt takes the padding off: false when it is
    // not sound (a wrong key), the platform's "bad data".
    bool Encrypt(uint8_t* buffer, uint32_t* length, uint32_t capacity) const;
    bool Decrypt(uint8_t* buffer, uint32_t* length) const;

    void SetIv(const uint8_t iv[kBlockSize]);
    const std::array<uint8_t, kBlockSize>& Iv() const { return m_iv; }
    const uint8_t* KeyBytes() const { return m_key.data(); }

private:
    TripleDesKey() = default;
    std::array<uint8_t, kKeySize> m_key{};
    std::array<uint8_t, kBlockSize> m_iv{};
};

// SHA-1 of the first text followed by the second (no terminators), then the
// derivation above: the key of the session texts and of the key files.
TripleDesKey DeriveKeyFromTexts(const char* first, const char* second);

// Signatures over a SHA-1 digest, least significant byte first.
bool RsaSignDigest(EVP_PKEY* key, const uint8_t digest[20], Bytes& signature);
bool RsaVerifyDigest(EVP_PKEY* key, const uint8_t digest[20], const uint8_t* signature, std::size_t size);

// The session key wrapped for the holder of `peer` (header, the wrapping
// algorithm, the reversed PKCS #1 v1.5 block), and unwrapped again.
Bytes WrapSessionKey(EVP_PKEY* peer, const TripleDesKey& key);
std::optional<TripleDesKey> UnwrapSessionKey(EVP_PKEY* own, const uint8_t* blob, std::size_t size);

}  // namespace csp

}  // namespace qxa

namespace qxa {

namespace csp {

// A PRIVATEKEYBLOB whose part after the header is encrypted with `exportKey`
// (the platform's form of an exported private key). Only the key files'
// writer uses it, once, when the key is made.
SecureBytes ExportPrivateBlob(EVP_PKEY* key, const TripleDesKey& exportKey);
// The key of such a blob; none when it does not decrypt or is not whole.
PKey ImportPrivateBlob(const uint8_t* blob, std::size_t size, const TripleDesKey& importKey);

}  // namespace csp

}  // namespace qxa

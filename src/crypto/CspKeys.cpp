/*
 * Supplies 3DES session keys and RSA operations on top of OpenSSL, converting between its
 * big-endian numbers and the reversed byte order of signatures and key blobs. A TripleDesKey is
 * drawn at random, derived from a hash or read from bytes; it then encrypts buffers, is wrapped
 * for a peer, or protects the body of a private key blob. Both cipher directions pass through Run,
 * which reads the key's vector without changing it, so messages do not chain. Failures come back
 * as false, an empty result or none.
 */
#include "crypto/CspKeys.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include "crypto/Random.h"
#include "crypto/Sha1.h"

namespace qxa {

namespace csp {

namespace {

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// inLength is taken by value, so a caller may pass the address of the same variable as outLength.
// That is written only on success, while the buffer may already be overwritten when the final step
// fails.
bool Run(bool encrypt, const uint8_t* key, const uint8_t* iv, uint8_t* buffer, uint32_t inLength, uint32_t* outLength) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1) return false;
    // The output never runs ahead of the input by more than a block, so in place is safe
    // through a copy of the input.
    SecureBytes in(buffer, buffer + inLength);
    int n = 0, tail = 0;
    // Encrypting 10 bytes writes 8 here and 8 in the final step, 16 in all. Decrypting those 16
    // writes 8 here, because OpenSSL holds the last block back until its padding is checked, and 2
    // at the end.
    if (EVP_CipherUpdate(ctx.get(), buffer, &n, in.data(), static_cast<int>(inLength)) != 1) return false;
    if (EVP_CipherFinal_ex(ctx.get(), buffer + n, &tail) != 1) return false;
    *outLength = static_cast<uint32_t>(n + tail);
    return true;
}

}  // namespace

// Copies have their own arrays, so each object wipes its own key and vector when it goes.
TripleDesKey::~TripleDesKey() {
    OPENSSL_cleanse(m_key.data(), m_key.size());
    OPENSSL_cleanse(m_iv.data(), m_iv.size());
}

std::optional<TripleDesKey> TripleDesKey::Generate() {
    TripleDesKey k;
    if (!crypto::RandomBytes(k.m_key.data(), k.m_key.size()) || !crypto::RandomBytes(k.m_iv.data(), k.m_iv.size()))
        return std::nullopt;
    return k;
}

TripleDesKey TripleDesKey::DeriveFromHash(const uint8_t* hash, std::size_t size) {
    // Bytes past 64 are ignored; a shorter hash leaves the rest of each block at its constant.
    size = std::min<std::size_t>(size, 64);
    uint8_t inner[64], outer[64];
    std::memset(inner, 0x36, sizeof inner);
    std::memset(outer, 0x5C, sizeof outer);
    for (std::size_t i = 0; i < size; ++i) {
        inner[i] ^= hash[i];
        outer[i] ^= hash[i];
    }
    uint8_t both[40];
    SHA1(inner, sizeof inner, both);
    SHA1(outer, sizeof outer, both + 20);
    TripleDesKey k;
    // The two digests give 40 bytes and the key takes 24: the whole first digest and 4 bytes of
    // the second.
    std::memcpy(k.m_key.data(), both, kKeySize);
    OPENSSL_cleanse(inner, sizeof inner);
    OPENSSL_cleanse(outer, sizeof outer);
    OPENSSL_cleanse(both, sizeof both);
    return k;
}

std::optional<TripleDesKey> TripleDesKey::FromBytes(const uint8_t* key, std::size_t size) {
    if (!key || size != kKeySize) return std::nullopt;
    TripleDesKey k;
    std::memcpy(k.m_key.data(), key, kKeySize);
    return k;
}

bool TripleDesKey::Encrypt(uint8_t* buffer, uint32_t* length, uint32_t capacity) const {
    if (!buffer || !length) return false;
    // A length that is already a multiple of 8 gains a whole block: 16 becomes 24, while 10
    // becomes 16. Near the top of the range the product wraps, as 0xFFFFFFFF gives 0, which the
    // comparison with the length catches.
    const uint32_t padded = (*length / kBlockSize + 1) * kBlockSize;
    if (padded > capacity || padded < *length) return false;
    return Run(true, m_key.data(), m_iv.data(), buffer, *length, length);
}

bool TripleDesKey::Decrypt(uint8_t* buffer, uint32_t* length) const {
    // Padded ciphertext has at least one block and no partial one, so other lengths are refused
    // before OpenSSL is called.
    if (!buffer || !length || *length == 0 || *length % kBlockSize) return false;
    return Run(false, m_key.data(), m_iv.data(), buffer, *length, length);
}

// WrapSessionKey sends only the key bytes, so an unwrapped key works from the zero vector until
// this is called.
void TripleDesKey::SetIv(const uint8_t iv[kBlockSize]) { std::memcpy(m_iv.data(), iv, kBlockSize); }

TripleDesKey DeriveKeyFromTexts(const char* first, const char* second) {
    crypto::Sha1 c;
    c.Init();
    // A null text adds nothing to the hash, just like an empty one.
    if (first) c.Update(first, std::strlen(first));
    if (second) c.Update(second, std::strlen(second));
    uint8_t digest[20];
    c.Final(digest);
    c.Wipe();
    TripleDesKey k = TripleDesKey::DeriveFromHash(digest, sizeof digest);
    OPENSSL_cleanse(digest, sizeof digest);
    return k;
}

bool RsaSignDigest(EVP_PKEY* key, const uint8_t digest[20], Bytes& signature) {
    PkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    // Naming SHA-1 makes OpenSSL place the digest in a DigestInfo structure before padding.
    // RsaVerifyDigest has to set the same two options, or signatures made here would not verify.
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) != 1)
        return false;
    std::size_t size = 0;
    // Without an output buffer the call only reports the largest size. The second call gives the
    // size really written, and the vector is cut to it before the reversal so that no spare bytes
    // end up in front.
    if (EVP_PKEY_sign(ctx.get(), nullptr, &size, digest, 20) != 1) return false;
    signature.resize(size);
    if (EVP_PKEY_sign(ctx.get(), signature.data(), &size, digest, 20) != 1) return false;
    signature.resize(size);
    std::reverse(signature.begin(), signature.end());
    return true;
}

bool RsaVerifyDigest(EVP_PKEY* key, const uint8_t digest[20], const uint8_t* signature, std::size_t size) {
    // The signature must fill the modulus width, such as 256 bytes for a 2048-bit key, so leading
    // zeros of the number may not be dropped.
    if (!signature || size == 0 || size != RsaModulusBytes(key)) return false;
    Bytes big(signature, signature + size);
    std::reverse(big.begin(), big.end());
    PkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
           EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) == 1 &&
           EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) == 1 &&
           EVP_PKEY_verify(ctx.get(), big.data(), big.size(), digest, 20) == 1;
}

Bytes WrapSessionKey(EVP_PKEY* peer, const TripleDesKey& key) {
    const std::size_t width = RsaModulusBytes(peer);
    PkeyCtx ctx(EVP_PKEY_CTX_new(peer, nullptr));
    if (width == 0 || !ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        return {};
    Bytes out;
    AppendBlobHeader(out, BlobHeader{kSimpleBlob, kBlobVersion, 0, kAlg3Des});
    // The layout is 8 header bytes, 4 for the wrapping algorithm, then the RSA block: a 2048-bit
    // peer gets 12 + 256 = 268 bytes. The literal 12 below relies on that header size.
    out.resize(kBlobHeaderSize + 4 + width);
    PutLe32(out.data() + kBlobHeaderSize, kAlgRsaKeyExchange);
    std::size_t size = width;
    if (EVP_PKEY_encrypt(ctx.get(), out.data() + 12, &size, key.KeyBytes(), TripleDesKey::kKeySize) != 1 ||
        size != width)
        return {};
    std::reverse(out.begin() + 12, out.end());
    return out;
}

std::optional<TripleDesKey> UnwrapSessionKey(EVP_PKEY* own, const uint8_t* blob, std::size_t size) {
    BlobHeader h;
    const std::size_t width = RsaModulusBytes(own);
    // The order of the tests matters: ReadBlobHeader fills h before its fields are compared, and
    // the exact size is established before the four bytes at offset 8 are read.
    if (width == 0 || !ReadBlobHeader(blob, size, h) || h.type != kSimpleBlob || h.version != kBlobVersion ||
        h.algId != kAlg3Des || size != kBlobHeaderSize + 4 + width || GetLe32(blob + 8) != kAlgRsaKeyExchange)
        return std::nullopt;
    Bytes big(blob + 12, blob + size);
    std::reverse(big.begin(), big.end());
    PkeyCtx ctx(EVP_PKEY_CTX_new(own, nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        return std::nullopt;
    // The buffer has the full modulus width although the message is shorter. n comes back as the
    // message's real length, and FromBytes accepts it only when it is 24.
    SecureBytes plain(width);
    std::size_t n = width;
    if (EVP_PKEY_decrypt(ctx.get(), plain.data(), &n, big.data(), big.size()) != 1) return std::nullopt;
    return TripleDesKey::FromBytes(plain.data(), n);
}

}  // namespace csp

}  // namespace qxa

namespace qxa {

namespace csp {

SecureBytes ExportPrivateBlob(EVP_PKEY* key, const TripleDesKey& exportKey) {
    SecureBytes blob = RsaPrivateBlob(key);
    if (blob.size() <= kBlobHeaderSize) return {};
    const uint32_t plain = static_cast<uint32_t>(blob.size() - kBlobHeaderSize);
    // Padding adds up to 8 bytes, so the buffer grows first and is cut to the real length
    // afterwards: a plain part of 100 bytes becomes 104. The header stays unencrypted.
    blob.resize(blob.size() + TripleDesKey::kBlockSize);
    uint32_t length = plain;
    if (!exportKey.Encrypt(blob.data() + kBlobHeaderSize, &length, plain + TripleDesKey::kBlockSize)) return {};
    blob.resize(kBlobHeaderSize + length);
    return blob;
}

PKey ImportPrivateBlob(const uint8_t* blob, std::size_t size, const TripleDesKey& importKey) {
    // The upper bound of 64 KiB also lets the length below fit 32 bits without loss.
    if (!blob || size <= kBlobHeaderSize || size > (1u << 16)) return nullptr;
    // Decryption works on a copy, so the caller's blob stays as it was, and the parser is given
    // the length without the padding.
    SecureBytes plain(blob, blob + size);
    uint32_t length = static_cast<uint32_t>(size - kBlobHeaderSize);
    if (!importKey.Decrypt(plain.data() + kBlobHeaderSize, &length)) return nullptr;
    return RsaFromPrivateBlob(plain.data(), kBlobHeaderSize + length);
}

}  // namespace csp

}  // namespace qxa

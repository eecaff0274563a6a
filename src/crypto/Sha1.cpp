/*
 * Splits input of any length into 64-byte blocks, with the chaining words, bit count and partial
 * block held in the caller's context. Init must come first, then Update as often as needed, then
 * Final; Wipe clears the context and makes another Init necessary. Sha1Digest and PasswordKey run
 * that whole sequence over a single input.
 */
#include "crypto/Sha1.h"

// SHA1_Update on a context with an empty buffer is OpenSSL's multi-block
// compression function; EVP does not expose the chaining state, which the
// state-keeping Final needs.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

#include "crypto/CipherKey.h"

namespace qxa {

namespace crypto {
namespace {

void Compress(uint32_t h[5], const uint8_t* blocks, std::size_t count) {
    SHA_CTX c;
    // Zeroing also empties OpenSSL's own block buffer, so whole blocks are compressed at once and
    // none is held back. The length counted in c is dropped; the padding uses the context's own
    // count.
    std::memset(&c, 0, sizeof c);
    c.h0 = h[0];
    c.h1 = h[1];
    c.h2 = h[2];
    c.h3 = h[3];
    c.h4 = h[4];
    SHA1_Update(&c, blocks, count * Sha1::kBlockSize);
    h[0] = c.h0;
    h[1] = c.h1;
    h[2] = c.h2;
    h[3] = c.h3;
    h[4] = c.h4;
    OPENSSL_cleanse(&c, sizeof c);
}

void StoreBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace

void Sha1::Init() {
    h[0] = 0x67452301u;
    h[1] = 0xEFCDAB89u;
    h[2] = 0x98BADCFEu;
    h[3] = 0x10325476u;
    h[4] = 0xC3D2E1F0u;
    countLow = countHigh = 0;
    fill = 0;
}

void Sha1::Transform() { Compress(h, buffer, 1); }

void Sha1::Update(const void* data, std::size_t length) {
    if (!length) return;
    const auto* p = static_cast<const uint8_t*>(data);
    // Adding in 64 bits carries from the low half into the high one: a countLow of 0xFFFFFFF8 plus
    // one byte gives 0 and raises countHigh by 1.
    uint64_t bits = (static_cast<uint64_t>(countHigh) << 32 | countLow) + 8 * static_cast<uint64_t>(length);
    countLow = static_cast<uint32_t>(bits);
    countHigh = static_cast<uint32_t>(bits >> 32);

    if (fill) {
        // With 60 bytes waiting and 10 arriving, 4 complete the block, which is compressed, and
        // the other 6 go on to the code below.
        const std::size_t take = std::min<std::size_t>(kBlockSize - fill, length);
        std::memcpy(buffer + fill, p, take);
        fill += static_cast<uint32_t>(take);
        p += take;
        length -= take;
        if (fill < kBlockSize) return;
        Transform();
        fill = 0;
    }
    if (const std::size_t blocks = length / kBlockSize) {
        Compress(h, p, blocks);
        p += blocks * kBlockSize;
        length -= blocks * kBlockSize;
    }
    // Fewer than 64 bytes are left and the buffer holds nothing pending, so the rest starts at its
    // front.
    std::memcpy(buffer, p, length);
    fill = static_cast<uint32_t>(length);
}

void Sha1::Final(uint8_t digest[kDigestSize]) {
    const uint32_t pos = (countLow / 8) % kBlockSize;
    buffer[pos] = 0x80;
    // Bytes 56 to 63 are kept for the bit count, so 0x80 fits in the same block up to position 55.
    // At position 60, bytes 61 to 63 are zeroed, that block is compressed, and the count goes into
    // a second one.
    if (pos > 55) {
        std::memset(buffer + pos + 1, 0, kBlockSize - pos - 1);
        Transform();
        std::memset(buffer, 0, 56);
    } else {
        std::memset(buffer + pos + 1, 0, 55 - pos);
    }
    StoreBe32(buffer + 56, countHigh);
    StoreBe32(buffer + 60, countLow);
    Transform();
    for (int i = 0; i < 5; ++i) StoreBe32(digest + 4 * i, h[i]);
}

void Sha1::Wipe() { OPENSSL_cleanse(this, sizeof *this); }

void Sha1Digest(uint8_t digest[Sha1::kDigestSize], const void* data, int32_t length) {
    Sha1 ctx;
    ctx.Init();
    // A negative length cast to size_t would become huge, so it must not get as far as Update.
    if (length > 0) ctx.Update(data, static_cast<std::size_t>(length));
    ctx.Final(digest);
    ctx.Wipe();
}

void PasswordKey(const char* text, uint8_t key[32]) {
    Sha1 ctx;
    ctx.Init();
    if (text) ctx.Update(text, std::strlen(text));
    ctx.Final(key);
    ctx.Wipe();
    NormalizeCipherKey(key, 20, 32);
}

}  // namespace crypto

}  // namespace qxa

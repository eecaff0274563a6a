#pragma once
// Streaming SHA-1 with the library's own buffering around OpenSSL's compression
// function, and the 32-byte password key built on it.
//
// Final() does not reinitialise the context: afterwards the chaining words hold
// the digest state and the buffer the padded last block, with the bit count and
// the fill unchanged, so a later Update() continues from there. The fallback
// random generator chains its pieces this way.
#include <cstddef>
#include <cstdint>

namespace qxa {

namespace crypto {

struct Sha1 {
    static constexpr std::size_t kDigestSize = 20;
    static constexpr std::size_t kBlockSize = 64;

    uint32_t h[5]{};
    uint32_t countLow = 0;   // message bits fed so far, low half
    uint32_t countHigh = 0;  // high half
    uint8_t buffer[64]{};
    uint32_t fill = 0;  // bytes waiting in buffer

    void Init();
    // length must stay below 2^32 per call.
    void Update(const void* data, std::size_t length);
    void Final(uint8_t digest[kDigestSize]);
    // Compresses the block buffer into the chaining words.
    void Transform();
    // Overwrites the whole context (chaining words, counts and buffer).
    void Wipe();
};

// SHA-1 of one buffer; a negative length hashes nothing.
void Sha1Digest(uint8_t digest[Sha1::kDigestSize], const void* data, int32_t length);

// The password key: bytes 0..19 SHA-1 of the text (the bytes up to its
// terminator, as held: Windows-1251), bytes 20..31 stretched from them with
// NormalizeCipherKey. A null text counts as empty. The caller wipes the key.
void PasswordKey(const char* text, uint8_t key[32]);

}  // namespace crypto

}  // namespace qxa

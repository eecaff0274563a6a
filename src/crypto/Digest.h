#pragma once
// A family of message digests behind one interface, made by a numeric id, and
// HMAC over any member. MD5, SHA-2 and SHA-3/SHAKE are OpenSSL's; SHA-1 is the
// library's own context (its Final keeps the state); the Keccak members (the
// submission's padding byte 0x01, which OpenSSL 3.0 does not offer) run on
// our Keccak-f[1600] sponge. Each object is used by one thread.
#include <cstdint>
#include <memory>
#include <vector>

#include <openssl/md5.h>
#include <openssl/sha.h>

#include "crypto/Sha1.h"

namespace qxa {

namespace crypto {

class IDigest {
public:
    virtual ~IDigest() = default;
    virtual int64_t DigestSize() const = 0;
    // Bytes per block; the rate for the sponge.
    virtual int64_t BlockSize() const = 0;
    virtual bool Init() = 0;
    virtual void Update(const void* data, uint64_t length) = 0;
    // Writes DigestSize() bytes. A new message starts with Init.
    virtual void Final(uint8_t* out) = 0;
    // Init, Update and Final in one call.
    virtual bool Digest(const void* data, uint64_t length, uint8_t* out) = 0;
    // The same class, parameters and state: the clone continues the message.
    virtual std::unique_ptr<IDigest> Clone() const = 0;
};

// Ids: 0 SHA-1; 1-4 SHA-224/256/384/512; 5 MD5; 6-9 SHA3-224/256/384/512;
// 10-13 Keccak-224/256/384/512; 14-16 SHAKE128 with 16/32/64 output bytes;
// 17-19 SHAKE256 with 16/32/64. Any other id: null.
std::unique_ptr<IDigest> CreateDigest(uint32_t id);

class MD5Digest final : public IDigest {
public:
    MD5Digest() { Init(); }
    ~MD5Digest() override;
    int64_t DigestSize() const override { return 16; }
    int64_t BlockSize() const override { return 64; }
    bool Init() override;
    void Update(const void* data, uint64_t length) override;
    void Final(uint8_t* out) override;
    bool Digest(const void* data, uint64_t length, uint8_t* out) override;
    std::unique_ptr<IDigest> Clone() const override { return std::make_unique<MD5Digest>(*this); }

private:
    MD5_CTX m_ctx{};
};

class ShaDigest final : public IDigest {
public:
    ShaDigest() { Init(); }
    ~ShaDigest() override { m_ctx.Wipe(); }
    int64_t DigestSize() const override { return 20; }
    int64_t BlockSize() const override { return 64; }
    bool Init() override {
        m_ctx.Init();
        return true;
    }
    void Update(const void* data, uint64_t length) override;
    void Final(uint8_t* out) override { m_ctx.Final(out); }
    bool Digest(const void* data, uint64_t length, uint8_t* out) override;
    std::unique_ptr<IDigest> Clone() const override { return std::make_unique<ShaDigest>(*this); }

private:
    Sha1 m_ctx;
};

// The caller-held SHA-2 context: the 256 or the 512 layout, chosen by the
// digest size that follows it (28, 32, 48 or 64; anything else is none).
struct Sha2Context {
    union {
        SHA256_CTX small;
        SHA512_CTX large;
    } state{};
    uint32_t digestSize = 0;
};

// 0, or 1 for a size that is none of 28/32/48/64 bytes or 224/256/384/512 bits.
int Sha2Begin(uint32_t size, Sha2Context& ctx);
int Sha224Begin(Sha2Context& ctx);
int Sha256Begin(Sha2Context& ctx);
int Sha384Begin(Sha2Context& ctx);
int Sha512Begin(Sha2Context& ctx);
// Nothing for a context of no size.
void Sha2Update(const void* data, uint32_t length, Sha2Context& ctx);
// Writes the context's digest size in bytes.
void Sha2End(uint8_t* out, Sha2Context& ctx);
// 0, or 1 for a bad size with nothing written.
int Sha2Hash(uint8_t* out, uint32_t size, const void* data, uint32_t length);
void Sha224Hash(uint8_t* out, const void* data, uint32_t length);
void Sha256Hash(uint8_t* out, const void* data, uint32_t length);
void Sha384Hash(uint8_t* out, const void* data, uint32_t length);
void Sha512Hash(uint8_t* out, const void* data, uint32_t length);
// Overwrites a context.
void Sha2Wipe(Sha2Context& ctx);

class Sha2Digest final : public IDigest {
public:
    // Bytes up to 128, else bits; then 64 when >= 64, 48 when >= 48, 28 when < 32, else 32.
    explicit Sha2Digest(int size);
    ~Sha2Digest() override { Sha2Wipe(m_ctx); }
    int64_t DigestSize() const override { return m_size; }
    int64_t BlockSize() const override { return m_size > 32 ? 128 : 64; }
    bool Init() override { return Sha2Begin(static_cast<uint32_t>(m_size), m_ctx) == 0; }
    void Update(const void* data, uint64_t length) override;
    void Final(uint8_t* out) override { Sha2End(out, m_ctx); }
    bool Digest(const void* data, uint64_t length, uint8_t* out) override;
    std::unique_ptr<IDigest> Clone() const override { return std::make_unique<Sha2Digest>(*this); }

private:
    Sha2Context m_ctx;
    int32_t m_size;
};

// The Keccak sponge: 25 lanes, a rate, an output length and a padding byte
// (0x06 SHA-3, 0x01 Keccak, 0x1F SHAKE).
class Keccak1600 {
public:
    Keccak1600(uint64_t rate, uint64_t outputLength, uint8_t padding)
        : m_rate(rate), m_outputLength(outputLength), m_padding(padding) {}
    Keccak1600(const Keccak1600&) = default;
    Keccak1600& operator=(const Keccak1600&) = default;
    ~Keccak1600() { Clear(); }

    void Clear();  // state and buffer count; the parameters stay
    void Absorb(const uint8_t* data, uint64_t length);
    void Finish(uint8_t* out);  // pads, absorbs and squeezes the output length

    // Keccak-f[1600] on 25 lanes.
    static void Permute(uint64_t lanes[25]);

private:
    void AbsorbBlock(const uint8_t* block);

    uint64_t m_lanes[25]{};
    uint64_t m_rate;
    uint64_t m_outputLength;
    uint64_t m_fill = 0;
    uint8_t m_buffer[168]{};
    uint8_t m_padding;
};

class Sha3Digest final : public IDigest {
public:
    // variant 0: SHA-3, output bits / 8; negative: Keccak, bits / 8;
    // positive: SHAKE with an output of variant / 8 bytes.
    Sha3Digest(uint32_t bits, int32_t variant);
    Sha3Digest(const Sha3Digest& other);
    Sha3Digest& operator=(const Sha3Digest&) = delete;
    ~Sha3Digest() override;
    int64_t DigestSize() const override { return static_cast<int64_t>(m_outputLength); }
    int64_t BlockSize() const override { return static_cast<int64_t>(m_rate); }
    bool Init() override;
    void Update(const void* data, uint64_t length) override;
    void Final(uint8_t* out) override;
    // Also clears the state afterwards; the object can hash again at once.
    bool Digest(const void* data, uint64_t length, uint8_t* out) override;
    std::unique_ptr<IDigest> Clone() const override { return std::make_unique<Sha3Digest>(*this); }

private:
    uint32_t m_bits;
    int32_t m_variant;
    uint64_t m_rate;
    uint64_t m_outputLength;
    Keccak1600 m_sponge;  // Keccak variants
    struct Evp;
    std::unique_ptr<Evp> m_evp;  // SHA-3 and SHAKE
};

// HMAC (RFC 2104) over any member of the family.
class Hmac {
public:
    explicit Hmac(std::unique_ptr<IDigest> digest);  // owns the digest
    explicit Hmac(IDigest& digest);                  // borrows it
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;
    ~Hmac();

    bool Reset();
    bool SetKey(const void* key, uint64_t keyLength);
    bool Update(const void* data, uint64_t length);
    bool Final(uint8_t* out);
    bool Compute(const void* key, uint64_t keyLength, const void* data, uint64_t length, uint8_t* out);

private:
    void Prepare();

    std::unique_ptr<IDigest> m_owned;
    IDigest* m_digest;
    std::vector<uint8_t> m_pad;
    uint64_t m_blockSize = 0;
    uint64_t m_digestSize = 0;
    bool m_keyed = false;
};

}  // namespace crypto

}  // namespace qxa

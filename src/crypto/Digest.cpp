// MD5 and SHA-2 run on OpenSSL's context-level functions, which need no
// allocation and copy with the object (Clone); they are deprecated in 3.0 but
// present.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "crypto/Digest.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace qxa {

namespace crypto {
namespace {

// Feeds a 64-bit length to a 32-bit-length function in pieces.
template <class F>
void InPieces(const void* data, uint64_t length, F f) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (length) {
        // A piece is at most 1 GiB, which fits the 32-bit count: 2.5 GiB goes out as 1, 1 and 0.5
        // GiB. A zero length never calls f, so the data pointer may then be null.
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, 0x40000000u));
        f(p, n);
        p += n;
        length -= n;
    }
}

}  // namespace

// ---- MD5 ----

MD5Digest::~MD5Digest() { OPENSSL_cleanse(&m_ctx, sizeof m_ctx); }
bool MD5Digest::Init() { return MD5_Init(&m_ctx) == 1; }
void MD5Digest::Update(const void* data, uint64_t length) {
    InPieces(data, length, [this](const uint8_t* p, uint32_t n) { MD5_Update(&m_ctx, p, n); });
}
void MD5Digest::Final(uint8_t* out) { MD5_Final(out, &m_ctx); }
// Starts over, so a message begun with Update on this object is lost.
bool MD5Digest::Digest(const void* data, uint64_t length, uint8_t* out) {
    Init();
    Update(data, length);
    Final(out);
    return true;
}

// ---- SHA-1 ----

void ShaDigest::Update(const void* data, uint64_t length) {
    InPieces(data, length, [this](const uint8_t* p, uint32_t n) { m_ctx.Update(p, n); });
}

bool ShaDigest::Digest(const void* data, uint64_t length, uint8_t* out) {
    Init();
    Update(data, length);
    Final(out);
    return true;
}

// ---- SHA-2 ----

int Sha2Begin(uint32_t size, Sha2Context& ctx) {
    // Sizes in bytes and in bits select the same cases, and the stored size is always in bytes. It
    // records which union member is active, and Sha2Update and Sha2End rely on it. An unknown size
    // leaves the context untouched.
    switch (size) {
        case 28:
        case 224:
            ctx.digestSize = 28;
            SHA224_Init(&ctx.state.small);
            return 0;
        case 32:
        case 256:
            ctx.digestSize = 32;
            SHA256_Init(&ctx.state.small);
            return 0;
        case 48:
        case 384:
            ctx.digestSize = 48;
            SHA384_Init(&ctx.state.large);
            return 0;
        case 64:
        case 512:
            ctx.digestSize = 64;
            SHA512_Init(&ctx.state.large);
            return 0;
        default: return 1;
    }
}

int Sha224Begin(Sha2Context& ctx) { return Sha2Begin(28, ctx); }
int Sha256Begin(Sha2Context& ctx) { return Sha2Begin(32, ctx); }
int Sha384Begin(Sha2Context& ctx) { return Sha2Begin(48, ctx); }
int Sha512Begin(Sha2Context& ctx) { return Sha2Begin(64, ctx); }

void Sha2Update(const void* data, uint32_t length, Sha2Context& ctx) {
    if (!length) return;
    switch (ctx.digestSize) {
        case 28:
        case 32: SHA256_Update(&ctx.state.small, data, length); break;  // SHA-224 shares the update
        case 48:
        case 64: SHA512_Update(&ctx.state.large, data, length); break;
        default: break;
    }
}

void Sha2End(uint8_t* out, Sha2Context& ctx) {
    switch (ctx.digestSize) {
        case 28: SHA224_Final(out, &ctx.state.small); break;
        case 32: SHA256_Final(out, &ctx.state.small); break;
        case 48: SHA384_Final(out, &ctx.state.large); break;
        case 64: SHA512_Final(out, &ctx.state.large); break;
        default: break;
    }
}

void Sha2Wipe(Sha2Context& ctx) { OPENSSL_cleanse(&ctx, sizeof ctx); }

// The output length follows the algorithm, not the unit of size: both 32 and 256 write 32 bytes.
int Sha2Hash(uint8_t* out, uint32_t size, const void* data, uint32_t length) {
    Sha2Context ctx;
    if (Sha2Begin(size, ctx) != 0) return 1;
    Sha2Update(data, length, ctx);
    Sha2End(out, ctx);
    Sha2Wipe(ctx);
    return 0;
}

void Sha224Hash(uint8_t* out, const void* data, uint32_t length) { Sha2Hash(out, 28, data, length); }
void Sha256Hash(uint8_t* out, const void* data, uint32_t length) { Sha2Hash(out, 32, data, length); }
void Sha384Hash(uint8_t* out, const void* data, uint32_t length) { Sha2Hash(out, 48, data, length); }
void Sha512Hash(uint8_t* out, const void* data, uint32_t length) { Sha2Hash(out, 64, data, length); }

namespace {
int32_t Sha2Size(int size) {
    // Up to 128 the number counts as bytes, above that as bits: 384 gives 48, while 128 itself
    // stands for 128 bytes and gives 64. Sizes in between round to a neighbour, 40 to 32 for
    // instance, so the result is one that Sha2Begin accepts.
    const int bytes = size <= 128 ? size : size / 8;
    if (bytes >= 64) return 64;
    if (bytes >= 48) return 48;
    if (bytes < 32) return 28;
    return 32;
}
}  // namespace

Sha2Digest::Sha2Digest(int size) : m_size(Sha2Size(size)) { Init(); }

void Sha2Digest::Update(const void* data, uint64_t length) {
    InPieces(data, length, [this](const uint8_t* p, uint32_t n) { Sha2Update(p, n, m_ctx); });
}

bool Sha2Digest::Digest(const void* data, uint64_t length, uint8_t* out) {
    if (!Init()) return false;
    Update(data, length);
    Final(out);
    return true;
}

// ---- Keccak sponge ----

void Keccak1600::Permute(uint64_t a[25]) {
    // One constant for each of the 24 rounds. They are mixed into lane 0 at the end of a round and
    // make the rounds differ from each other.
    static constexpr uint64_t kRoundConstants[24] = {
        0x0000000000000001ull, 0x0000000000008082ull, 0x800000000000808Aull, 0x8000000080008000ull,
        0x000000000000808Bull, 0x0000000080000001ull, 0x8000000080008081ull, 0x8000000000008009ull,
        0x000000000000008Aull, 0x0000000000000088ull, 0x0000000080008009ull, 0x000000008000000Aull,
        0x000000008000808Bull, 0x800000000000008Bull, 0x8000000000008089ull, 0x8000000000008003ull,
        0x8000000000008002ull, 0x8000000000000080ull, 0x000000000000800Aull, 0x800000008000000Aull,
        0x8000000080008081ull, 0x8000000000008080ull, 0x0000000080000001ull, 0x8000000080008008ull};
    // Rotation of lane x + 5y and the lane it moves to under pi, along the pi path from lane 1.
    static constexpr int kRotations[24] = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                                           27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};
    static constexpr int kPath[24] = {10, 7,  11, 17, 18, 3, 5,  16, 8,  21, 24, 4,
                                      15, 23, 19, 13, 12, 2, 20, 14, 22, 9,  6,  1};
    for (uint64_t rc : kRoundConstants) {
        uint64_t c[5];
        // Theta: c holds the parity of each column of five lanes. All five must be computed before
        // any lane changes, since each d combines two neighbouring columns.
        for (int x = 0; x < 5; ++x) c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
        for (int x = 0; x < 5; ++x) {
            const uint64_t d = c[(x + 4) % 5] ^ std::rotl(c[(x + 1) % 5], 1);
            for (int y = 0; y < 25; y += 5) a[y + x] ^= d;
        }
        // Rho and pi in one walk that needs a single spare lane. Lane 1 goes to lane 10 rotated by
        // 1, the old lane 10 goes to lane 7 rotated by 3, and so on until lane 6 lands in lane 1.
        // Lane 0 neither moves nor rotates.
        uint64_t moving = a[1];
        for (int i = 0; i < 24; ++i) {
            const int to = kPath[i];
            const uint64_t next = a[to];
            a[to] = std::rotl(moving, kRotations[i]);
            moving = next;
        }
        // Chi: each lane is combined with the next two of its row. The copy is needed because
        // lanes 3 and 4 wrap around to lanes 0 and 1, which have already been rewritten by then.
        for (int y = 0; y < 25; y += 5) {
            uint64_t row[5];
            for (int x = 0; x < 5; ++x) row[x] = a[y + x];
            for (int x = 0; x < 5; ++x) a[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
        }
        a[0] ^= rc;
    }
}

// Sets the sponge back to an empty message; Finish does not do this itself, so it has to run
// before the next one.
void Keccak1600::Clear() {
    OPENSSL_cleanse(m_lanes, sizeof m_lanes);
    OPENSSL_cleanse(m_buffer, sizeof m_buffer);
    m_fill = 0;
}

void Keccak1600::AbsorbBlock(const uint8_t* block) {
    for (uint64_t i = 0; i < m_rate / 8; ++i) {
        uint64_t lane = 0;
        // Lanes are little-endian whatever the host's byte order: block bytes 01 02 followed by
        // six zeros give the value 0x0201.
        for (int b = 7; b >= 0; --b) lane = lane << 8 | block[8 * i + b];
        m_lanes[i] ^= lane;
    }
    Permute(m_lanes);
}

// Keeps m_fill below m_rate between calls, so Finish always has room for the padding. With a rate
// of 136, 100 bytes waiting and 200 new ones, 36 complete the waiting block, 136 are absorbed
// straight from the input and 28 remain in the buffer.
void Keccak1600::Absorb(const uint8_t* data, uint64_t length) {
    if (m_fill) {
        const uint64_t take = std::min(m_rate - m_fill, length);
        std::memcpy(m_buffer + m_fill, data, take);
        m_fill += take;
        data += take;
        length -= take;
        if (m_fill < m_rate) return;
        AbsorbBlock(m_buffer);
        m_fill = 0;
    }
    for (; length >= m_rate; data += m_rate, length -= m_rate) AbsorbBlock(data);
    std::memcpy(m_buffer, data, length);
    m_fill = length;
}

void Keccak1600::Finish(uint8_t* out) {
    if (m_outputLength == 0) return;
    // Stale bytes of earlier blocks are zeroed before the padding goes in. The last byte is
    // combined by OR because both marks can share it: with m_fill at m_rate - 1 and padding 0x01
    // it becomes 0x81.
    std::memset(m_buffer + m_fill, 0, m_rate - m_fill);
    m_buffer[m_fill] = m_padding;
    m_buffer[m_rate - 1] |= 0x80;
    AbsorbBlock(m_buffer);
    // Squeezes up to m_rate bytes per pass and permutes only when more are wanted. The Keccak
    // sizes made by CreateDigest, 28 to 64 bytes, fit the smallest rate of 72 and need one pass.
    for (uint64_t done = 0;;) {
        for (uint64_t i = 0; i < m_rate && done < m_outputLength; ++i, ++done)
            out[done] = static_cast<uint8_t>(m_lanes[i / 8] >> (8 * (i % 8)));
        if (done == m_outputLength) break;
        Permute(m_lanes);
    }
}

// ---- SHA-3, SHAKE and Keccak ----

struct Sha3Digest::Evp {
    // The context belongs to this object and is freed with it. Copying is disabled because two
    // owners would free the same pointer; Sha3Digest's copy constructor duplicates the state
    // instead.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const EVP_MD* md = nullptr;
    Evp() = default;
    Evp(const Evp&) = delete;
    Evp& operator=(const Evp&) = delete;
    ~Evp() { EVP_MD_CTX_free(ctx); }
};

namespace {
const EVP_MD* Sha3Md(uint32_t bits, int32_t variant) {
    // For SHAKE, bits is the strength and variant the output length, so variant has no part in
    // choosing the algorithm beyond its sign.
    if (variant > 0) return bits == 128 ? EVP_shake128() : EVP_shake256();
    switch (bits) {
        case 224: return EVP_sha3_224();
        case 256: return EVP_sha3_256();
        case 384: return EVP_sha3_384();
        default: return EVP_sha3_512();
    }
}
}  // namespace

// The rate is 1600 bits less twice the strength: 256 gives (1600 - 512) / 8 = 136 bytes, and 128
// gives 168, the size of the sponge's buffer. The sponge is built from m_rate and m_outputLength,
// so those members must stay declared before it.
Sha3Digest::Sha3Digest(uint32_t bits, int32_t variant)
    : m_bits(bits),
      m_variant(variant),
      m_rate((1600 - 2 * static_cast<uint64_t>(bits)) / 8),
      m_outputLength(variant > 0 ? static_cast<uint64_t>(variant) / 8 : bits / 8),
      m_sponge(m_rate, m_outputLength, 0x01) {
    // A negative variant leaves m_evp null, and that null is what sends Init, Update and Final to
    // the sponge.
    if (variant >= 0) {
        m_evp = std::make_unique<Evp>();
        m_evp->md = Sha3Md(bits, variant);
    }
    Init();
}

// The sponge is copied by value, but the OpenSSL state needs a context of its own with the running
// state copied into it. The clone can then continue the message independently of the original.
Sha3Digest::Sha3Digest(const Sha3Digest& other)
    : IDigest(other),
      m_bits(other.m_bits),
      m_variant(other.m_variant),
      m_rate(other.m_rate),
      m_outputLength(other.m_outputLength),
      m_sponge(other.m_sponge) {
    if (other.m_evp) {
        m_evp = std::make_unique<Evp>();
        m_evp->md = other.m_evp->md;
        EVP_MD_CTX_copy_ex(m_evp->ctx, other.m_evp->ctx);
    }
}

Sha3Digest::~Sha3Digest() = default;

bool Sha3Digest::Init() {
    if (m_evp) return EVP_DigestInit_ex(m_evp->ctx, m_evp->md, nullptr) == 1;
    m_sponge.Clear();
    return true;
}

void Sha3Digest::Update(const void* data, uint64_t length) {
    if (!length) return;
    if (m_evp)
        EVP_DigestUpdate(m_evp->ctx, data, length);
    else
        m_sponge.Absorb(static_cast<const uint8_t*>(data), length);
}

// SHAKE has no fixed length, so OpenSSL must be told how many bytes to write; the SHA-3 members
// write their own digest size.
void Sha3Digest::Final(uint8_t* out) {
    if (m_outputLength == 0) return;
    if (!m_evp) {
        m_sponge.Finish(out);
    } else if (m_variant > 0) {
        EVP_DigestFinalXOF(m_evp->ctx, out, m_outputLength);
    } else {
        unsigned n = 0;
        EVP_DigestFinal_ex(m_evp->ctx, out, &n);
    }
}

bool Sha3Digest::Digest(const void* data, uint64_t length, uint8_t* out) {
    Init();
    Update(data, length);
    Final(out);
    Init();  // cleared, ready for the next message
    return true;
}

// ---- factory ----

std::unique_ptr<IDigest> CreateDigest(uint32_t id) {
    switch (id) {
        case 0: return std::make_unique<ShaDigest>();
        case 1: return std::make_unique<Sha2Digest>(224);
        case 2: return std::make_unique<Sha2Digest>(256);
        case 3: return std::make_unique<Sha2Digest>(384);
        case 4: return std::make_unique<Sha2Digest>(512);
        case 5: return std::make_unique<MD5Digest>();
        default: break;
    }
    static constexpr uint32_t kBits[4] = {224, 256, 384, 512};
    // The offset within each group picks the strength: id 8 is kBits[2], SHA3-384, and id 12 is
    // Keccak-384 through the negative variant.
    if (id >= 6 && id <= 9) return std::make_unique<Sha3Digest>(kBits[id - 6], 0);
    if (id >= 10 && id <= 13) return std::make_unique<Sha3Digest>(kBits[id - 10], -1);
    if (id >= 14 && id <= 19) {
        static constexpr int32_t kOut[3] = {128, 256, 512};
        // Two groups of three share kOut. Id 18 is past 16, so its strength is 256, and (18 - 14)
        // % 3 = 1 selects 256 output bits, 32 bytes.
        return std::make_unique<Sha3Digest>(id <= 16 ? 128 : 256, kOut[(id - 14) % 3]);
    }
    return nullptr;
}

// ---- HMAC ----

Hmac::Hmac(std::unique_ptr<IDigest> digest) : m_owned(std::move(digest)), m_digest(m_owned.get()) {}
// m_owned stays null, so the caller must keep the digest alive as long as this object. It must
// also leave the digest alone between SetKey and Final, because the inner hash runs in it.
Hmac::Hmac(IDigest& digest) : m_digest(&digest) {}

Hmac::~Hmac() {
    if (!m_pad.empty()) OPENSSL_cleanse(m_pad.data(), m_pad.size());
}

void Hmac::Prepare() {
    // m_pad holds one block for the padded key followed by room for the inner digest: 64 + 32 = 96
    // bytes with SHA-256. An empty m_pad means that the object has never been prepared.
    m_blockSize = static_cast<uint64_t>(m_digest->BlockSize());
    m_digestSize = static_cast<uint64_t>(m_digest->DigestSize());
    if (m_pad.empty())
        m_pad.assign(m_blockSize + m_digestSize, 0);
    else
        OPENSSL_cleanse(m_pad.data(), m_pad.size());  // a key set before the reset is dropped
    m_keyed = false;
}

// Needed once before the first SetKey, and again to abandon a message and change its key. After
// Final the next SetKey works without it.
bool Hmac::Reset() {
    if (!m_digest) return false;
    Prepare();
    return true;
}

bool Hmac::SetKey(const void* key, uint64_t keyLength) {
    if (!m_digest || m_pad.empty() || m_keyed) return false;
    uint64_t used = keyLength;
    // Only a key longer than a block is hashed first. With SHA-256, 100 bytes shrink to a 32-byte
    // digest followed by 32 zeros, while a key of exactly 64 bytes is used as it is.
    if (keyLength > m_blockSize) {
        m_digest->Digest(key, keyLength, m_pad.data());
        used = m_digestSize;
    } else if (keyLength) {
        std::memcpy(m_pad.data(), key, keyLength);
    }
    std::memset(m_pad.data() + used, 0, m_blockSize - used);
    for (uint64_t i = 0; i < m_blockSize; ++i) m_pad[i] ^= 0x36;
    // The inner hash starts with the masked key block, so the message can follow in any number of
    // Update calls. The block stays in m_pad because Final derives the outer one from it.
    m_digest->Init();
    m_digest->Update(m_pad.data(), m_blockSize);
    m_keyed = true;
    return true;
}

bool Hmac::Update(const void* data, uint64_t length) {
    if (!m_digest || m_pad.empty() || !m_keyed) return false;
    if (length) m_digest->Update(data, length);
    return true;
}

bool Hmac::Final(uint8_t* out) {
    if (!m_digest || m_pad.empty() || !m_keyed) return false;
    // 0x6A is 0x36 ^ 0x5C, so one XOR swaps the masks without a separate copy of the key: key byte
    // 0x01 is held as 0x37 and becomes 0x5D.
    for (uint64_t i = 0; i < m_blockSize; ++i) m_pad[i] ^= 0x6A;  // inner pad 0x36 -> outer pad 0x5C
    // The inner digest lands right behind the outer pad, making the outer message one contiguous
    // range. It has to be taken before the next call, which restarts the same digest object.
    m_digest->Final(m_pad.data() + m_blockSize);
    m_digest->Digest(m_pad.data(), m_blockSize + m_digestSize, out);
    // The key is gone after this, so another message needs SetKey again, even with the same key.
    OPENSSL_cleanse(m_pad.data(), m_pad.size());
    m_keyed = false;
    return true;
}

bool Hmac::Compute(const void* key, uint64_t keyLength, const void* data, uint64_t length, uint8_t* out) {
    if (!m_digest) return false;
    // Drops any key and message in progress; without that, SetKey would refuse while m_keyed is
    // set. No earlier Reset is needed.
    Prepare();
    if (!SetKey(key, keyLength)) return false;
    if (length) m_digest->Update(data, length);
    return Final(out);
}

}  // namespace crypto

}  // namespace qxa

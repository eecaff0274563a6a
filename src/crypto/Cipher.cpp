/*
 * Turns a numeric id into a cipher object and carries out the work of each member. GOST and copy
 * calls share one path: Usable checks the arguments, Prepare moves the input into the output
 * buffer, and the mode then runs there in place. AES works differently: Schedule loads the key
 * into an OpenSSL context, and Encrypt makes keystream from a counter and XORs it straight from
 * input to output. An AES object refuses to encrypt until a key has been scheduled, so SetKey must
 * come first. Clones carry over key state but own their contexts.
 */
#include "crypto/Cipher.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "crypto/CipherKey.h"

namespace qxa {

namespace crypto {
namespace {

// The modes run in place; a separate output first receives a copy of the input.
uint8_t* Prepare(const uint8_t* in, int64_t length, uint8_t* out) {
    // memmove rather than memcpy, because the caller's two buffers may partly overlap.
    if (out != in) std::memmove(out, in, static_cast<std::size_t>(length));
    return out;
}

// An empty message is accepted even with null buffers; the callers then skip the work, so no null
// pointer reaches memmove or a mode.
bool Usable(const uint8_t* in, int64_t length, const uint8_t* out) {
    return length >= 0 && (length == 0 || (in && out));
}

// A length that does not fit 32 bits becomes -1, which NormalizeCipherKey refuses, instead of
// wrapping to an unrelated length.
int32_t KeyLength32(int64_t length) {
    return length > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(length);
}

// Writes each word lowest byte first on any host: 0x04030201 becomes the bytes 01 02 03 04. The
// output must hold 32 bytes.
void StoreKeyWords(const uint32_t (&words)[8], uint8_t* out) {
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
}

}  // namespace

bool CpuHasAesNi() { return __builtin_cpu_supports("aes"); }
bool CpuHasSsse3() { return __builtin_cpu_supports("ssse3"); }

// ---- copy ----

bool CopyCipher::Encrypt(const uint8_t* in, int64_t length, uint8_t* out) {
    if (!Usable(in, length, out)) return false;
    // Counted after the check, so refused calls leave the statistics alone while empty messages
    // still count as calls.
    ++m_encryptCalls;
    m_bytesEncrypted += static_cast<uint64_t>(length);
    if (length) Prepare(in, length, out);
    return true;
}

bool CopyCipher::Decrypt(const uint8_t* in, int64_t length, uint8_t* out) {
    if (!Usable(in, length, out)) return false;
    ++m_decryptCalls;
    m_bytesDecrypted += static_cast<uint64_t>(length);
    if (length) Prepare(in, length, out);
    return true;
}

// Copies the word in the host's byte order: 0 on a new object, 17 once SetKey has run.
bool CopyCipher::GetKey(uint8_t* out) const {
    std::memcpy(out, &m_keyWord, sizeof m_keyWord);
    return true;
}

// Only the key word is carried over; the clone's call and byte counters start at zero.
std::unique_ptr<ICipher> CopyCipher::Clone() const {
    auto c = std::make_unique<CopyCipher>();
    c->m_keyWord = m_keyWord;
    return c;
}

// ---- GOST ----

GostCipherNoSubst::~GostCipherNoSubst() { OPENSSL_cleanse(&m_ctx, sizeof m_ctx); }

bool GostCipherNoSubst::SetKey(const uint8_t* key, int64_t keyLength, const uint8_t* iv) {
    Gost28147::SetKey(m_ctx, key, KeyLength32(keyLength), iv);
    return true;
}

bool GostCipherNoSubst::GetKey(uint8_t* out) const {
    StoreKeyWords(m_ctx.key, out);
    return true;
}

bool GostCipherChild::Encrypt(const uint8_t* in, int64_t length, uint8_t* out) {
    if (!Usable(in, length, out)) return false;
    // Prepare returns the output buffer, so the gamma is applied there and a separate input stays
    // unchanged.
    if (length) Gost28147::GammaNoSubst(m_ctx, Prepare(in, length, out), static_cast<uint64_t>(length));
    return true;
}

// Assigning the whole context means the clone needs no SetKey of its own.
std::unique_ptr<ICipher> GostCipherChild::Clone() const {
    auto c = std::make_unique<GostCipherChild>();
    c->m_ctx = m_ctx;
    return c;
}

bool GostCipherChildB::Encrypt(const uint8_t* in, int64_t length, uint8_t* out) {
    if (!Usable(in, length, out)) return false;
    if (length) Gost28147::CfbEncryptNoSubst(m_ctx, Prepare(in, length, out), static_cast<uint64_t>(length));
    return true;
}

// CFB feeds ciphertext back into the cipher, so decryption needs its own routine, unlike the gamma
// mode where one XOR serves both directions.
bool GostCipherChildB::Decrypt(const uint8_t* in, int64_t length, uint8_t* out) {
    if (!Usable(in, length, out)) return false;
    if (length) Gost28147::CfbDecryptNoSubst(m_ctx, Prepare(in, length, out), static_cast<uint64_t>(length));
    return true;
}

std::unique_ptr<ICipher> GostCipherChildB::Clone() const {
    auto c = std::make_unique<GostCipherChildB>();
    c->m_ctx = m_ctx;
    return c;
}

bool GostCipherSubst::SetKey(const uint8_t* key, int64_t keyLength, const uint8_t* iv) {
    m_ctx.SetKey(key, KeyLength32(keyLength), iv);
    return true;
}

bool GostCipherSubst::GetKey(uint8_t* out) const {
    StoreKeyWords(m_ctx.Key().key, out);
    return true;
}

bool GostCipherGamma::Encrypt(const uint8_t* in, int64_t length, uint8_t* out) {
    if (!Usable(in, length, out)) return false;
    if (length) m_ctx.Gamma(Prepare(in, length, out), length);
    return true;
}

std::unique_ptr<ICipher> GostCipherGamma::Clone() const {
    // S-box 0 loads no tables here; the assignment below brings the source's tables along with its
    // key, including those of a caller's own S-box.
    auto c = std::make_unique<GostCipherGamma>(0);
    c->m_ctx = m_ctx;
    return c;
}

bool GostCipherGammaB::Encrypt(const uint8_t* in, int64_t length, uint8_t* out) {
    if (!Usable(in, length, out)) return false;
    if (length) m_ctx.CfbEncrypt(Prepare(in, length, out), length);
    return true;
}

bool GostCipherGammaB::Decrypt(const uint8_t* in, int64_t length, uint8_t* out) {
    if (!Usable(in, length, out)) return false;
    if (length) m_ctx.CfbDecrypt(Prepare(in, length, out), length);
    return true;
}

std::unique_ptr<ICipher> GostCipherGammaB::Clone() const {
    auto c = std::make_unique<GostCipherGammaB>(0);
    c->m_ctx = m_ctx;
    return c;
}

// ---- AES-CTR ----

struct AesCtrBase::EvpCtx {
    // Allocation may give null; Schedule tests for it, and freeing null does nothing.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EvpCtx() = default;
    EvpCtx(const EvpCtx&) = delete;
    EvpCtx& operator=(const EvpCtx&) = delete;
    ~EvpCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// A size that is not recognised falls back to 16 bytes rather than failing: 192 gives 24, while
// 128 and 100 both give 16.
int AesCtrBase::KeyBytesFromSize(int size) {
    if (size == 32 || size == 256) return 32;
    if (size == 24 || size == 192) return 24;
    return 16;
}

AesCtrBase::AesCtrBase(int keyBytes, Route route)
    : m_keyBytes(keyBytes), m_route(route), m_evp(std::make_unique<EvpCtx>()) {}

// The copy gets a fresh context, so its key schedule is rebuilt from the copied key bytes. A
// source without a key gives a copy that still refuses to encrypt.
AesCtrBase::AesCtrBase(const AesCtrBase& other)
    : ICipher(other), m_keyBytes(other.m_keyBytes), m_route(other.m_route), m_evp(std::make_unique<EvpCtx>()) {
    std::memcpy(m_key, other.m_key, sizeof m_key);
    std::memcpy(m_iv, other.m_iv, sizeof m_iv);
    if (other.m_keyed) Schedule();
}

AesCtrBase::~AesCtrBase() {
    OPENSSL_cleanse(m_key, sizeof m_key);
    OPENSSL_cleanse(m_iv, sizeof m_iv);
}

bool AesCtrBase::Schedule() {
    // ECB without padding is the bare block cipher; Encrypt builds counter mode on top of it.
    const EVP_CIPHER* cipher = m_keyBytes == 32   ? EVP_aes_256_ecb()
                               : m_keyBytes == 24 ? EVP_aes_192_ecb()
                                                  : EVP_aes_128_ecb();
    // Any failing step leaves m_keyed false, even if an earlier key had been in place, and Encrypt
    // then returns false.
    m_keyed = m_evp->ctx && EVP_EncryptInit_ex(m_evp->ctx, cipher, nullptr, m_key, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(m_evp->ctx, 0) == 1;
    return m_keyed;
}

bool AesCtrBase::SetKey(const uint8_t* key, int64_t keyLength, const uint8_t* iv) {
    // A null key or zero length means "keep the present key", so a call can change the IV alone
    // without a new schedule. The result is false when neither a key nor an IV was given.
    const bool haveKey = key && keyLength != 0;
    if (haveKey) {
        NormalizeCipherKey(key, KeyLength32(keyLength), m_keyBytes, m_key);
        Schedule();
    }
    if (iv) std::memcpy(m_iv, iv, sizeof m_iv);
    return haveKey || iv;
}

bool AesCtrBase::Encrypt(const uint8_t* in, int64_t length, uint8_t* out) {
    if (!m_keyed || !Usable(in, length, out)) return false;
    // The counter is a local copy and m_iv is never advanced, which is why each call starts again
    // from the same IV.
    uint8_t counter[16];
    std::memcpy(counter, m_iv, sizeof counter);
    // Up to eight counter blocks of keystream per call of the block cipher.
    uint8_t blocks[128], stream[128];
    for (int64_t done = 0; done < length;) {
        const int64_t chunk = std::min<int64_t>(length - done, sizeof blocks);
        // Rounds up to whole blocks: a 20-byte chunk needs (20 + 15) / 16 = 2 blocks, and 12 of
        // the 32 keystream bytes go unused.
        const int count = static_cast<int>((chunk + 15) / 16);
        for (int b = 0; b < count; ++b) {
            std::memcpy(blocks + 16 * b, counter, 16);
            // Adds one with carry from byte 0 upwards, stopping at the first byte that does not
            // become zero. FF 00 becomes 00 01; sixteen FF bytes wrap to all zeros.
            for (int i = 0; i < 16 && ++counter[i] == 0; ++i) {
            }
        }
        int produced = 0;
        // A failure here can come after earlier chunks were already written to the output, so on
        // false its contents are incomplete.
        if (EVP_EncryptUpdate(m_evp->ctx, stream, &produced, blocks, 16 * count) != 1 || produced != 16 * count) {
            OPENSSL_cleanse(stream, sizeof stream);
            return false;
        }
        // Each input byte is read before the same position is written, so working in place needs
        // no prior copy.
        for (int64_t i = 0; i < chunk; ++i) out[done + i] = static_cast<uint8_t>(in[done + i] ^ stream[i]);
        done += chunk;
    }
    // Keystream XOR ciphertext gives the plaintext, so it is not left on the stack.
    OPENSSL_cleanse(stream, sizeof stream);
    return true;
}

// Gives the normalised key, cut or stretched to KeySize(), not the bytes the caller passed in.
bool AesCtrBase::GetKey(uint8_t* out) const {
    std::memcpy(out, m_key, static_cast<std::size_t>(m_keyBytes));
    return true;
}

// 127, 191 and 255 are markers that choose both key size and route. For other sizes only a 16-byte
// key can take the SSSE3 route: 128 may, 192 and 256 stay portable. The route is a label for
// GetRoute; Encrypt does not consult it.
AesCtrCipher::AesCtrCipher(int size)
    : AesCtrBase(size == 127   ? 16
                 : size == 191 ? 24
                 : size == 255 ? 32
                               : KeyBytesFromSize(size),
                 (size == 127 || size == 191 || size == 255)       ? Route::Portable
                 : (KeyBytesFromSize(size) == 16 && CpuHasSsse3()) ? Route::Ssse3
                                                                   : Route::Portable) {}

std::unique_ptr<ICipher> CreateCipher(uint32_t id) {
    switch (id) {
        case 0: return std::make_unique<CopyCipher>();
        case 1: return std::make_unique<GostCipherChild>();
        case 2: return std::make_unique<GostCipherChildB>();
        case 3: return std::make_unique<GostCipherGamma>(3);
        case 4: return std::make_unique<GostCipherGammaB>(3);
        case 5: return std::make_unique<GostCipherGamma>(1);
        case 6: return std::make_unique<GostCipherGammaB>(1);
        case 7: return std::make_unique<GostCipherGamma>(2);
        case 8: return std::make_unique<GostCipherGammaB>(2);
        case 9:
        case 10:
        case 11: {
            // Ids 9, 10 and 11 give 2, 3 and 4 times 64, that is 128, 192 and 256 bits.
            const int bits = static_cast<int>(id - 7) * 64;
            if (CpuHasAesNi()) return std::make_unique<IntelAesCtrCipher>(bits);
            return std::make_unique<AesCtrCipher>(bits);
        }
        case 0x6709: return std::make_unique<AesCtrCipher>(127);
        case 0x670A: return std::make_unique<AesCtrCipher>(191);
        case 0x670B: return std::make_unique<AesCtrCipher>(255);
        case 0x6909:
        case 0x690A:
        case 0x690B:
            // These ids ask for one particular route, so null is returned rather than falling back
            // as ids 9 to 11 do.
            if (!CpuHasAesNi()) return nullptr;
            return std::make_unique<IntelAesCtrCipher>(static_cast<int>(id - 0x6907) * 64);
        case 0x6B09:
            if (!CpuHasSsse3()) return nullptr;
            return std::make_unique<AesCtrCipher>(128);
        default: return nullptr;
    }
}

}  // namespace crypto

}  // namespace qxa

/*
 * Converts RSA keys between OpenSSL EVP_PKEY objects and little-endian key blobs, for public and
 * private keys. Writing fetches each number through Param and appends it at a width set by the
 * modulus; reading checks the head with ReadRsaHead, compares the total size, loads the numbers
 * and builds the key through FromParams. Failure comes back as an empty buffer or a null key, so
 * callers must test the result. The functions share no state between calls.
 */
#include "crypto/CspBlobs.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>

namespace qxa {

namespace csp {

namespace {

// Wipes the number before freeing it, since the same holder carries the primes and the private
// exponent.
struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BldFree {
    void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamFree {
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};

// OpenSSL allocates the number because b starts as null, and the returned holder owns it. Null
// means the key has no such parameter.
Bn Param(const EVP_PKEY* key, const char* name) {
    BIGNUM* b = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &b) != 1) return nullptr;
    return Bn(b);
}

// Zero-pads at the high end: 0x0102 at width 4 becomes 02 01 00 00. A number wider than the field
// gives false with the buffer already grown, so callers drop the whole buffer then.
template <class Buffer>
bool AppendLe(Buffer& out, const BIGNUM* b, std::size_t width) {
    const std::size_t at = out.size();
    out.resize(at + width);
    return BN_bn2lebinpad(b, out.data() + at, static_cast<int>(width)) == static_cast<int>(width);
}

template <class Buffer>
void AppendLe32(Buffer& out, uint32_t v) {
    // Lowest byte first: kRsa1, 0x31415352, comes out as 52 53 41 31, the text "RSA1".
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

template <class Buffer>
void AppendHeader(Buffer& out, const BlobHeader& h) {
    out.push_back(h.type);
    out.push_back(h.version);
    out.push_back(static_cast<uint8_t>(h.reserved));
    out.push_back(static_cast<uint8_t>(h.reserved >> 8));
    AppendLe32(out, h.algId);
}

// The RSAPUBKEY after the header: the bit count when the blob is whole.
bool ReadRsaHead(const uint8_t* blob, std::size_t size, uint8_t type, uint32_t magic, uint32_t& bits) {
    BlobHeader h;
    // The 12 bytes are magic, bit count and exponent. They must be present before the reads at
    // offsets 8 and 12 here and at 16 in the callers.
    if (!ReadBlobHeader(blob, size, h) || size < kBlobHeaderSize + 12) return false;
    if (h.type != type || h.version != kBlobVersion || h.algId != kAlgRsaKeyExchange) return false;
    if (GetLe32(blob + 8) != magic) return false;
    bits = GetLe32(blob + 12);
    // A multiple of 16 bits makes the modulus an even number of bytes, so the half-width private
    // fields are whole. The upper bound also keeps the later size sums and int casts small.
    return bits >= 256 && bits <= kMaxRsaBits && bits % 16 == 0;
}

// The selection tells OpenSSL whether a public key or a full key pair is being supplied. Null is
// returned when any step fails.
PKey FromParams(OSSL_PARAM_BLD* bld, int selection) {
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(bld));
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) != 1) return nullptr;
    return PKey(key);
}

}  // namespace

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe32(const uint8_t* p) {
    // Each byte is widened before its shift; a top byte of 0x80 or more shifted by 24 as a plain
    // int would not fit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadBlobHeader(const uint8_t* blob, std::size_t size, BlobHeader& out) {
    // On failure out keeps its former values. The field values themselves are not judged here;
    // that is left to the caller.
    if (!blob || size < kBlobHeaderSize) return false;
    out.type = blob[0];
    out.version = blob[1];
    out.reserved = static_cast<uint16_t>(blob[2] | (blob[3] << 8));
    out.algId = GetLe32(blob + 4);
    return true;
}

void AppendBlobHeader(Bytes& out, const BlobHeader& h) { AppendHeader(out, h); }
void AppendBlobHeader(SecureBytes& out, const BlobHeader& h) { AppendHeader(out, h); }

std::size_t RsaModulusBytes(const EVP_PKEY* key) {
    // Keys of another type, and a null key, give 0, which the callers use as their single failure
    // value. A 1024-bit key gives 128.
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return 0;
    return static_cast<std::size_t>(EVP_PKEY_get_size(key));
}

Bytes RsaPublicBlob(const EVP_PKEY* key) {
    const std::size_t width = RsaModulusBytes(key);
    Bn n = Param(key, OSSL_PKEY_PARAM_RSA_N), e = Param(key, OSSL_PKEY_PARAM_RSA_E);
    // The blob has four bytes for the exponent, and its bit count must be a multiple of 16 to be
    // readable again by ReadRsaHead. A 1024-bit key yields 8 + 12 + 128 = 148 bytes.
    if (width == 0 || width % 2 || !n || !e || BN_num_bytes(e.get()) > 4) return {};
    Bytes out;
    AppendHeader(out, BlobHeader{kPublicKeyBlob, kBlobVersion, 0, kAlgRsaKeyExchange});
    AppendLe32(out, kRsa1);
    AppendLe32(out, static_cast<uint32_t>(width * 8));
    AppendLe32(out, static_cast<uint32_t>(BN_get_word(e.get())));
    if (!AppendLe(out, n.get(), width)) return {};
    return out;
}

PKey RsaFromPublicBlob(const uint8_t* blob, std::size_t size) {
    uint32_t bits = 0;
    if (!ReadRsaHead(blob, size, kPublicKeyBlob, kRsa1, bits)) return nullptr;
    const std::size_t width = bits / 8;
    // An exact match, so trailing bytes are refused as well as a short modulus.
    if (size != kBlobHeaderSize + 12 + width) return nullptr;
    const uint32_t exponent = GetLe32(blob + 16);
    Bn n(BN_lebin2bn(blob + 20, static_cast<int>(width), nullptr)), e(BN_new());
    // An RSA exponent has to be odd and greater than 1, hence the lower bound of 3.
    if (!n || !e || exponent < 3 || !(exponent & 1) || BN_set_word(e.get(), exponent) != 1) return nullptr;
    // The builder keeps only pointers to the pushed numbers until FromParams converts them, so n
    // and e must outlive that call.
    std::unique_ptr<OSSL_PARAM_BLD, BldFree> bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
        return nullptr;
    PKey key = FromParams(bld.get(), EVP_PKEY_PUBLIC_KEY);
    // A modulus with a zero top byte is not the size the blob announces.
    if (RsaModulusBytes(key.get()) != width) return nullptr;
    return key;
}

SecureBytes RsaPrivateBlob(const EVP_PKEY* key) {
    const std::size_t width = RsaModulusBytes(key);
    if (width == 0 || width % 2) return {};
    const char* const names[] = {OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_FACTOR1,
                                 OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
                                 OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1,
                                 OSSL_PKEY_PARAM_RSA_D};
    // Runs parallel to names, and both follow the field order of the blob; change them together,
    // here and in RsaFromPrivateBlob.
    const std::size_t widths[] = {width, width / 2, width / 2, width / 2, width / 2, width / 2, width};
    Bn e = Param(key, OSSL_PKEY_PARAM_RSA_E);
    if (!e || BN_num_bytes(e.get()) > 4) return {};
    SecureBytes out;
    AppendHeader(out, BlobHeader{kPrivateKeyBlob, kBlobVersion, 0, kAlgRsaKeyExchange});
    AppendLe32(out, kRsa2);
    AppendLe32(out, static_cast<uint32_t>(width * 8));
    AppendLe32(out, static_cast<uint32_t>(BN_get_word(e.get())));
    for (std::size_t i = 0; i < 7; ++i) {
        Bn b = Param(key, names[i]);
        // A key lacking one of the parts, such as a public key, or a prime wider than half the
        // modulus ends in an empty result, not a partial blob.
        if (!b || !AppendLe(out, b.get(), widths[i])) return {};
    }
    return out;
}

PKey RsaFromPrivateBlob(const uint8_t* blob, std::size_t size) {
    uint32_t bits = 0;
    if (!ReadRsaHead(blob, size, kPrivateKeyBlob, kRsa2, bits)) return nullptr;
    const std::size_t width = bits / 8, half = width / 2;
    // For 1024 bits this is 20 + 128 + 5 * 64 + 128 = 596 bytes. Once it holds, the loop below can
    // step through the fields without further bounds checks.
    if (size != kBlobHeaderSize + 12 + width + 5 * half + width) return nullptr;
    const uint32_t exponent = GetLe32(blob + 16);
    const char* const names[] = {OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_FACTOR1,
                                 OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
                                 OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1,
                                 OSSL_PKEY_PARAM_RSA_D};
    const std::size_t widths[] = {width, half, half, half, half, half, width};
    Bn parts[7];
    const uint8_t* p = blob + 20;
    for (std::size_t i = 0; i < 7; ++i) {
        parts[i].reset(BN_lebin2bn(p, static_cast<int>(widths[i]), nullptr));
        if (!parts[i]) return nullptr;
        BN_set_flags(parts[i].get(), BN_FLG_CONSTTIME);
        p += widths[i];
    }
    Bn e(BN_new());
    if (!e || exponent < 3 || !(exponent & 1) || BN_set_word(e.get(), exponent) != 1) return nullptr;
    std::unique_ptr<OSSL_PARAM_BLD, BldFree> bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get())) return nullptr;
    for (std::size_t i = 0; i < 7; ++i)
        if (!OSSL_PARAM_BLD_push_BN(bld.get(), names[i], parts[i].get())) return nullptr;
    PKey key = FromParams(bld.get(), EVP_PKEY_KEYPAIR);
    // Must come before the pair check, because it is also what stops a null key here.
    if (RsaModulusBytes(key.get()) != width) return nullptr;
    // The parts must make one key: a blob of unrelated numbers is refused here.
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!check || EVP_PKEY_pairwise_check(check.get()) != 1) return nullptr;
    return key;
}

}  // namespace csp

}  // namespace qxa

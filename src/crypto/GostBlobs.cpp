/*
 * Converts GOST public keys between OpenSSL's EVP_PKEY and a binary blob, and packs and parses the
 * blob that carries a wrapped session key. Both public key directions go through X509_PUBKEY, and
 * one table ties the OpenSSL key type to the blob's algorithm id and size. Import exports its
 * result again and compares the bytes, so a change to the exported layout also changes what import
 * accepts. Failed exports give empty bytes; failed parses give null or nullopt.
 */
#include "crypto/GostBlobs.h"

#include <cstring>
#include <memory>

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/x509.h>

#include "crypto/GostEngineLoader.h"

namespace qxa {

namespace csp {

namespace {

struct PubkeyFree {
    void operator()(X509_PUBKEY* p) const { X509_PUBKEY_free(p); }
};
using Pubkey = std::unique_ptr<X509_PUBKEY, PubkeyFree>;

// The common header, then two 32-bit words: the magic and the key's bit count. The DER parameters
// start at this offset.
constexpr std::size_t kPublicHead = kBlobHeaderSize + 8;

// The bit count covers the whole public point, both coordinates, so 512 means 64 bytes of key
// material.
struct KeyType {
    int nid;
    uint32_t alg;
    uint32_t bits;
};
constexpr KeyType kKeyTypes[] = {
    {NID_id_GostR3410_2001, kAlgGost2001Exchange, 512},
    {NID_id_GostR3410_2012_256, kAlgGost2012_256Exchange, 512},
    {NID_id_GostR3410_2012_512, kAlgGost2012_512Exchange, 1024},
};

const KeyType* TypeOfKey(const EVP_PKEY* key) {
    if (!key) return nullptr;
    const int id = EVP_PKEY_get_base_id(key);
    for (const KeyType& t : kKeyTypes)
        if (t.nid == id) return &t;
    return nullptr;
}

const KeyType* TypeOfAlg(uint32_t alg) {
    for (const KeyType& t : kKeyTypes)
        if (t.alg == alg) return &t;
    return nullptr;
}

void Le32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The public key's OCTET STRING inside the key's bit string: its content.
bool KeyOctets(const uint8_t* der, int size, std::size_t width, const uint8_t*& content) {
    if (size < 2 || der[0] != 0x04) return false;
    std::size_t head = 2, length = der[1];
    // A length of 128 to 255 takes the 0x81 form: a 64-byte point starts 04 40 (66 bytes in all),
    // a 128-byte one 04 81 80 (131 in all). Other long forms are refused.
    if (der[1] == 0x81) {
        if (size < 3) return false;
        head = 3;
        length = der[2];
    } else if (der[1] & 0x80) {
        return false;
    }
    if (length != width || head + length != static_cast<std::size_t>(size)) return false;
    content = der + head;
    return true;
}

}  // namespace

bool IsGostKey(const EVP_PKEY* key) { return TypeOfKey(key) != nullptr; }

uint32_t GostKeyAlg(const EVP_PKEY* key) {
    const KeyType* t = TypeOfKey(key);
    return t ? t->alg : 0;
}

Bytes GostPublicBlob(const EVP_PKEY* key) {
    const KeyType* t = TypeOfKey(key);
    if (!t) return {};
    X509_PUBKEY* raw = nullptr;
    if (X509_PUBKEY_set(&raw, const_cast<EVP_PKEY*>(key)) != 1) return {};
    // Owns the structure from here on; pk, alg and value only point into it, so it has to live
    // until the bytes are copied into the result.
    Pubkey spki(raw);
    const unsigned char* pk = nullptr;
    int pkSize = 0;
    X509_ALGOR* alg = nullptr;
    if (X509_PUBKEY_get0_param(nullptr, &pk, &pkSize, &alg, spki.get()) != 1 || !alg) return {};
    const ASN1_OBJECT* oid = nullptr;
    int type = 0;
    const void* value = nullptr;
    X509_ALGOR_get0(&oid, &type, &value, alg);
    const uint8_t* point = nullptr;
    if (type != V_ASN1_SEQUENCE || !value || !KeyOctets(pk, pkSize, t->bits / 8, point)) return {};
    const auto* params = static_cast<const ASN1_STRING*>(value);
    const uint8_t* p = ASN1_STRING_get0_data(params);
    const int n = ASN1_STRING_length(params);
    // Accepts only a SEQUENCE with a one-byte length, which holds at most 127 content bytes, hence
    // 129 with tag and length.
    if (n < 2 || n > 129 || p[0] != 0x30 || p[1] != n - 2) return {};
    Bytes out;
    AppendBlobHeader(out, BlobHeader{kPublicKeyBlob, kGostBlobVersion, 0, t->alg});
    Le32(out, kGostPublicMagic);
    Le32(out, t->bits);
    out.insert(out.end(), p, p + n);
    out.insert(out.end(), point, point + t->bits / 8);
    return out;
}

// Whatever the table does not list, a null key included, takes the RSA path.
Bytes PublicKeyBlob(const EVP_PKEY* key) { return IsGostKey(key) ? GostPublicBlob(key) : RsaPublicBlob(key); }

PKey GostFromPublicBlob(const uint8_t* blob, std::size_t size) {
    BlobHeader h;
    // The two extra bytes make the parameters' tag and length readable before the total size can
    // be checked.
    if (!ReadBlobHeader(blob, size, h) || size < kPublicHead + 2) return nullptr;
    const KeyType* t = TypeOfAlg(h.algId);
    if (h.type != kPublicKeyBlob || h.version != kGostBlobVersion || h.reserved != 0 || !t) return nullptr;
    if (GetLe32(blob + 8) != kGostPublicMagic || GetLe32(blob + 12) != t->bits) return nullptr;
    const uint8_t* params = blob + kPublicHead;
    const std::size_t paramSize = 2u + params[1];
    // The size must match exactly: a length byte of 18 gives 20 parameter bytes, so a 512-bit key
    // needs 84 bytes after the head.
    if (params[0] != 0x30 || params[1] > 127 || size != kPublicHead + paramSize + t->bits / 8) return nullptr;
    if (!GostEngineReady()) return nullptr;
    // The subject public key info the engine decodes: algorithm, parameters, key.
    const std::size_t width = t->bits / 8;
    Bytes octets;
    octets.push_back(0x04);
    if (width > 127) octets.push_back(0x81);
    octets.push_back(static_cast<uint8_t>(width));
    octets.insert(octets.end(), params + paramSize, params + paramSize + width);
    Pubkey spki(X509_PUBKEY_new());
    ASN1_STRING* seq = ASN1_STRING_new();
    auto* key = static_cast<unsigned char*>(OPENSSL_malloc(octets.size()));
    // One test covers all the allocations; both free calls accept null, and spki frees itself.
    if (!spki || !seq || !key || ASN1_STRING_set(seq, params, static_cast<int>(paramSize)) != 1) {
        ASN1_STRING_free(seq);
        OPENSSL_free(key);
        return nullptr;
    }
    std::memcpy(key, octets.data(), octets.size());
    // On success spki takes over seq and key, so they are freed by hand only on failure.
    if (X509_PUBKEY_set0_param(spki.get(), OBJ_nid2obj(t->nid), V_ASN1_SEQUENCE, seq, key,
                               static_cast<int>(octets.size())) != 1) {
        ASN1_STRING_free(seq);
        OPENSSL_free(key);
        return nullptr;
    }
    unsigned char* der = nullptr;
    const int derSize = i2d_X509_PUBKEY(spki.get(), &der);
    PKey out;
    if (derSize > 0) {
        // Decoding advances p, so der keeps the start of the buffer for the free below.
        const unsigned char* p = der;
        out.reset(d2i_PUBKEY(nullptr, &p, derSize));
    }
    OPENSSL_free(der);
    // Empties the thread's whole OpenSSL error queue; a failed decode shows only as the null
    // result.
    ERR_clear_error();
    // One layout per key: what does not export to the same bytes is refused.
    if (!out || TypeOfKey(out.get()) != t) return nullptr;
    const Bytes again = GostPublicBlob(out.get());
    if (again.size() != size || std::memcmp(again.data(), blob, size) != 0) return nullptr;
    return out;
}

// The order of the appends must match the fixed offsets GostSimpleBlobFrom reads: UKM at 16,
// encrypted key at 24, MAC at 56, parameter OID at 60.
Bytes GostSimpleBlobBytes(const GostSimpleBlob& b) {
    Bytes out;
    AppendBlobHeader(out, BlobHeader{b.type, kGostBlobVersion, 0, b.sessionAlg});
    Le32(out, kGostSimpleMagic);
    Le32(out, b.wrapAlg);
    out.insert(out.end(), b.wrapped.ukm.begin(), b.wrapped.ukm.end());
    out.insert(out.end(), b.wrapped.encryptedKey.begin(), b.wrapped.encryptedKey.end());
    out.insert(out.end(), b.wrapped.mac.begin(), b.wrapped.mac.end());
    out.insert(out.end(), kGostParamZOid, kGostParamZOid + sizeof kGostParamZOid);
    return out;
}

std::optional<GostSimpleBlob> GostSimpleBlobFrom(const uint8_t* blob, std::size_t size) {
    BlobHeader h;
    // The exact size check is what lets the fixed offsets below be read without further bounds
    // tests.
    if (!ReadBlobHeader(blob, size, h) || size != kGostSimpleBlobSize) return std::nullopt;
    if ((h.type != kSimpleBlob && h.type != kSymmetricWrapKeyBlob) || h.version != kGostBlobVersion ||
        h.reserved != 0 || GetLe32(blob + 8) != kGostSimpleMagic)
        return std::nullopt;
    if (std::memcmp(blob + 60, kGostParamZOid, sizeof kGostParamZOid) != 0) return std::nullopt;
    GostSimpleBlob b;
    b.type = h.type;
    // Both algorithm ids are handed over as read, without being compared with known values.
    b.sessionAlg = h.algId;
    b.wrapAlg = GetLe32(blob + 12);
    std::memcpy(b.wrapped.ukm.data(), blob + 16, kGostUkmSize);
    std::memcpy(b.wrapped.encryptedKey.data(), blob + 24, kGostKeySize);
    std::memcpy(b.wrapped.mac.data(), blob + 56, kGostMacSize);
    return b;
}

}  // namespace csp

}  // namespace qxa

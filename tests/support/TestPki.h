#pragma once
// Keys and certificates made at test time for the provider kinds: an RSA key
// or a GOST key (through the GOST engine), a certificate for it with a chosen serial number and period (signed by an
// issuer key, or by itself), and their DER bytes.
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "crypto/GostBlobs.h"
#include "crypto/GostEngineLoader.h"

namespace testpki {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
struct CertFree {
    void operator()(X509* x) const { X509_free(x); }
};
using Cert = std::unique_ptr<X509, CertFree>;

inline Key RsaKey(int bits = 1024) { return Key(EVP_RSA_gen(static_cast<unsigned>(bits))); }

// keyType NID_id_GostR3410_2001, _2012_256 or _2012_512; null without the engine.
inline Key GostKey(int keyType, const char* paramSet = "A") {
    return Key(qxa::csp::GostGenerateKey(keyType, paramSet));
}

// The hash an issuer key signs certificates with: its GOST hash, else SHA-256.
inline const EVP_MD* IssuerDigest(const EVP_PKEY* issuer) {
    switch (EVP_PKEY_get_base_id(issuer)) {
        case NID_id_GostR3410_2001: return qxa::csp::GostDigestOfAlg(0x801E);
        case NID_id_GostR3410_2012_256: return qxa::csp::GostDigestOfAlg(0x8021);
        case NID_id_GostR3410_2012_512: return qxa::csp::GostDigestOfAlg(0x8022);
        default: return EVP_sha256();
    }
}

// Serial as hexadecimal text, most significant first; the period in seconds
// from now (negative: in the past).
inline Cert MakeCert(EVP_PKEY* subjectKey, const std::string& serialHex, const std::string& commonName,
                     long notBeforeFromNow = -3600, long notAfterFromNow = 86400, EVP_PKEY* issuerKey = nullptr) {
    Cert cert(X509_new());
    X509_set_version(cert.get(), 2);
    BIGNUM* bn = nullptr;
    BN_hex2bn(&bn, serialHex.c_str());
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBeforeFromNow);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfterFromNow);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);
    EVP_PKEY* signer = issuerKey ? issuerKey : subjectKey;
    X509_sign(cert.get(), signer, IssuerDigest(signer));
    return cert;
}

inline std::vector<uint8_t> Der(const X509* cert) {
    unsigned char* p = nullptr;
    const int n = i2d_X509(cert, &p);
    std::vector<uint8_t> out(p, p + (n > 0 ? n : 0));
    OPENSSL_free(p);
    return out;
}

struct ReqFree {
    void operator()(X509_REQ* r) const { X509_REQ_free(r); }
};
using Request = std::unique_ptr<X509_REQ, ReqFree>;

// A request in Base64 (no header lines) as the enrolment gives it.
inline Request ParseRequest(const std::string& base64) {
    std::vector<uint8_t> der(base64.size());
    const int n = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                  static_cast<int>(base64.size()));
    if (n <= 0) return nullptr;
    const unsigned char* p = der.data();
    return Request(d2i_X509_REQ(nullptr, &p, n));
}

// The certificate an issuer gives for a request: its subject and key.
inline Cert SignRequest(X509_REQ* request, EVP_PKEY* issuer, const std::string& serialHex, long notAfter = 86400) {
    EVP_PKEY* key = X509_REQ_get0_pubkey(request);
    Cert cert = MakeCert(key, serialHex, "x", -3600, notAfter, nullptr);
    X509_set_subject_name(cert.get(), X509_REQ_get_subject_name(request));
    X509_NAME* issuerName = X509_NAME_new();
    X509_NAME_add_entry_by_txt(issuerName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("server"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), issuerName);
    X509_NAME_free(issuerName);
    X509_sign(cert.get(), issuer, IssuerDigest(issuer));
    return cert;
}

}  // namespace testpki

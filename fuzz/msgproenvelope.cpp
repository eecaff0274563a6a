// What a peer of crypto kind 4 sends, read by our message-protection library:
// a session key envelope (DecryptBuffer, with a key and certificate of our
// own added) and a detached signature (CheckBufferSignEx against that
// certificate); and the library's date texts as the binding reads them. None
// may crash, read outside the input or give out more than the room it had.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "crypto/CertTime.h"
#include "mespro.h"

namespace {

std::string Pem(int (*write)(BIO*, void*), void* object) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio, object);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(size));
    BIO_free(bio);
    return text;
}

// A key and a self-signed certificate made once, added to the library's set.
struct Party {
    std::string cert;
    Party() {
        EVP_PKEY* key = EVP_RSA_gen(1024);
        X509* x = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 365);
        X509_set_pubkey(x, key);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("fuzz"), -1, -1, 0);
        X509_set_issuer_name(x, X509_get_subject_name(x));
        X509_sign(x, key, EVP_sha256());
        cert = Pem([](BIO* b, void* c) { return PEM_write_bio_X509(b, static_cast<X509*>(c)); }, x);
        const std::string keyText = Pem(
            [](BIO* b, void* k) {
                return PEM_write_bio_PrivateKey(b, static_cast<EVP_PKEY*>(k), nullptr, nullptr, 0, nullptr, nullptr);
            },
            key);
        PKCS7Init(nullptr, 0);
        AddPSEPrivateKeyFromBufferEx("pse", nullptr, keyText.data(), static_cast<uint32_t>(keyText.size()), 0);
        AddCertificateFromBuffer(cert.data(), static_cast<uint32_t>(cert.size()));
        AddCAFromBuffer(cert.data(), static_cast<uint32_t>(cert.size()));
        X509_free(x);
        EVP_PKEY_free(key);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Party party;
    if (size > 65535) return 0;
    const auto length = static_cast<uint32_t>(size);

    uint8_t plain[1024];
    void* out = plain;
    uint32_t room = sizeof plain;
    if (DecryptBuffer(data, length, &out, &room) == 0 && (out != plain || room > sizeof plain)) std::abort();

    void* ctx = GetSignCTX();
    AddSigner(ctx, 4, party.cert.data(), static_cast<uint32_t>(party.cert.size()));
    static const char text[] = "ORDER";
    if (CheckBufferSignEx(ctx, data, length, nullptr, nullptr, 0, text, 5) == 0) {
        if (GetSignatureCount(ctx) > 0 && GetSignatureStatus(ctx, 0) == 0) std::abort();  // nobody signed this
    }
    FreeSignCTX(ctx);

    const std::string date(reinterpret_cast<const char*>(data), size);
    std::tm fields{};
    if (qxa::QCRYPTO::ParseMsgProDate(date.c_str(), fields) && (fields.tm_mon < 0 || fields.tm_mon > 11)) std::abort();
    return 0;
}

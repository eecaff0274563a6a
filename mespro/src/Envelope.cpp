// Enveloped data: a content key for each recipient's certificate, opened with
// an added private key and its certificate.
#include <openssl/cms.h>
#include <openssl/err.h>

#include <memory>
#include <new>

#include "Cms.h"
#include "State.h"
#include "mespro.h"

using namespace mespro;

namespace {

// Owns the recipients' certificates between AddRecipient and EncryptBuffer. Callers hold it as an
// opaque pointer, which FreeCipherCTX must release.
struct CipherContext {
    std::vector<X509Ptr> recipients;
};

CipherContext* AsCipher(void* ctx) { return static_cast<CipherContext*>(ctx); }

}  // namespace

extern "C" {

void* GetCipherCTX(void) {
    if (!Initialized()) {
        Fail(MP_ERR_NOT_INITIALIZED);
        return nullptr;
    }
    // The nothrow form returns null when memory runs out, so no exception crosses the C interface.
    return new (std::nothrow) CipherContext;
}

void FreeCipherCTX(void* ctx) { delete AsCipher(ctx); }

// Checks the certificate against the CAs of the calling thread, so these must be added first. A
// refused certificate leaves the recipient list as it was. EncryptBuffer uses the list without
// checking it again.
int AddRecipient(void* ctx, int, const void* cert, uint32_t length) {
    if (!ctx) return Fail(MP_ERR_NULL_POINTER);
    X509Ptr c = ReadCertificate(cert, length);
    if (!c) return Fail(MP_ERR_READ_CERTIFICATE);
    // A key goes only to a certificate of an added CA, valid now.
    if (const int error = VerifyCertificate(c.get())) return Fail(error);
    AsCipher(ctx)->recipients.push_back(std::move(c));
    return Succeed();
}

int EncryptBuffer(void* ctx, const void* data, uint32_t length, void** out, uint32_t* outLength) {
    // Null data is accepted together with length 0, which encrypts an empty content.
    if (!ctx || (!data && length) || !out || !outLength) return Fail(MP_ERR_NULL_POINTER);
    CipherContext& c = *AsCipher(ctx);
    if (c.recipients.empty()) return Fail(MP_ERR_RECIPIENT_NOT_FOUND);
    // The stack borrows the pointers while the context keeps ownership. That is why sk_X509_free,
    // which frees just the stack, follows below; sk_X509_pop_free would free certificates that the
    // context frees again.
    STACK_OF(X509)* recipients = sk_X509_new_null();
    for (const X509Ptr& r : c.recipients) sk_X509_push(recipients, r.get());
    BioPtr in = MemoryBio(data, length);
    // The content is encrypted once under a fresh AES-256 key, and that key is wrapped for each
    // recipient, so any one of them can open the message. CMS_BINARY keeps line endings from being
    // translated.
    CmsPtr cms(CMS_encrypt(recipients, in.get(), EVP_aes_256_cbc(), CMS_BINARY));
    sk_X509_free(recipients);
    std::vector<uint8_t> der;
    const bool ok = cms && ToDer(cms.get(), der);
    ERR_clear_error();
    if (!ok) return Fail(116);
    return GiveOut(der, out, outLength);
}

// Tries each added certificate that has a matching key until one opens the message. The caller
// need not say which recipient it is.
int DecryptBuffer(const void* data, uint32_t length, void** out, uint32_t* outLength) {
    if (!Initialized()) return Fail(MP_ERR_NOT_INITIALIZED);
    if (!out || !outLength) return Fail(MP_ERR_NULL_POINTER);
    CmsPtr cms = FromDer(data, length);
    if (!cms) return Fail(MP_ERR_READ_INPUT);
    // Other CMS types, such as signed data, parse well too, so the type is tested before any key
    // is tried.
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_enveloped) return Fail(138);
    for (const X509Ptr& cert : Set().certificates) {
        EVP_PKEY* key = KeyFor(cert.get());
        if (!key) continue;
        // A new BIO for each attempt keeps output of a failed one from mixing with the next.
        BioPtr plain(BIO_new(BIO_s_mem()));
        if (CMS_decrypt(cms.get(), key, cert.get(), nullptr, plain.get(), CMS_BINARY) != 1) {
            ERR_clear_error();
            continue;
        }
        std::vector<uint8_t> bytes = FromBio(plain.get());
        // The result is held back so that the plaintext copy is wiped before returning, also when
        // GiveOut fails. OPENSSL_cleanse is used because a compiler may drop a plain memset on
        // memory about to be freed.
        const int result = GiveOut(bytes, out, outLength);
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return result;
    }
    ERR_clear_error();
    // Reached when no certificate was added, none has its key, or none of the pairs opened the
    // message.
    return Fail(MP_ERR_RECIPIENT_NOT_FOUND);
}

}  // extern "C"

// Detached signatures: a context names the signer's certificate; signing uses
// the added private key that belongs to it, checking uses only that
// certificate, whose chain to an added CA is checked now.
#include <openssl/cms.h>
#include <openssl/err.h>

#include <memory>
#include <new>

#include "Cms.h"
#include "State.h"
#include "mespro.h"

using namespace mespro;

namespace {

struct SignContext {
    X509Ptr signer;
    int count = 0;
    int status = MP_ERR_NO_SIGNATURES;
};

SignContext* AsSign(void* ctx) { return static_cast<SignContext*>(ctx); }

}  // namespace

extern "C" {

void* GetSignCTX(void) {
    if (!Initialized()) {
        Fail(MP_ERR_NOT_INITIALIZED);
        return nullptr;
    }
    return new (std::nothrow) SignContext;
}

void FreeSignCTX(void* ctx) { delete AsSign(ctx); }

int AddSigner(void* ctx, int, const void* cert, uint32_t length) {
    if (!ctx) return Fail(MP_ERR_NULL_POINTER);
    X509Ptr c = ReadCertificate(cert, length);
    if (!c) return Fail(MP_ERR_READ_CERTIFICATE);
    AsSign(ctx)->signer = std::move(c);
    return Succeed();
}

int SignBufferEx(void* ctx, const void* data, uint32_t length, void** out, uint32_t* outLength, int detached) {
    if (!ctx || (!data && length) || !out || !outLength) return Fail(MP_ERR_NULL_POINTER);
    SignContext& c = *AsSign(ctx);
    if (!c.signer) return Fail(MP_ERR_SIGNER_NOT_FOUND);
    EVP_PKEY* key = KeyFor(c.signer.get());
    if (!key) return Fail(MP_ERR_NO_PRIVATE_KEY);
    // An own certificate out of its period, or not of an added CA, signs nothing.
    if (const int error = CheckOwnCertificate(c.signer.get())) return Fail(error);
    BioPtr in = MemoryBio(data, length);
    // The verifier has the signer's certificate already: the signature carries
    // neither it nor signed attributes, and so fits the protocol's 1024 bytes.
    unsigned flags = CMS_BINARY | CMS_NOCERTS | CMS_NOATTR | CMS_NOSMIMECAP;
    if (detached) flags |= CMS_DETACHED;
    CmsPtr cms(CMS_sign(c.signer.get(), key, nullptr, in.get(), flags));
    std::vector<uint8_t> der;
    const bool ok = cms && ToDer(cms.get(), der);
    ERR_clear_error();
    if (!ok) return Fail(MP_ERR_SIGN);
    return GiveOut(der, out, outLength);
}

int CheckBufferSignEx(void* ctx, const void* signature, uint32_t signatureLength, void**, uint32_t*, int,
                      const void* data, uint32_t dataLength) {
    if (!ctx || (!data && dataLength)) return Fail(MP_ERR_NULL_POINTER);
    SignContext& c = *AsSign(ctx);
    c.count = 0;
    c.status = MP_ERR_NO_SIGNATURES;
    CmsPtr cms = FromDer(signature, signatureLength);
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) return Fail(MP_ERR_READ_INPUT);
    if (!c.signer) return Fail(MP_ERR_SIGNER_NOT_FOUND);
    c.count = sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(cms.get()));
    if (c.count < 1) return Succeed();
    c.status = VerifyCertificate(c.signer.get());
    if (c.status == 0) {
        // Only the named signer's certificate counts, whatever the message carries.
        STACK_OF(X509)* certs = sk_X509_new_null();
        sk_X509_push(certs, c.signer.get());
        BioPtr content = MemoryBio(data, dataLength);
        const unsigned flags = CMS_BINARY | CMS_NOINTERN | CMS_NO_SIGNER_CERT_VERIFY;
        if (CMS_verify(cms.get(), certs, nullptr, content.get(), nullptr, flags) != 1)
            c.status = MP_ERR_SIGNATURE_NOT_CONFIRMED;
        sk_X509_free(certs);
        ERR_clear_error();
    }
    return Succeed();
}

int GetSignatureCount(void* ctx) { return ctx ? AsSign(ctx)->count : 0; }

int GetSignatureStatus(void* ctx, int index) {
    if (!ctx || index != 0 || AsSign(ctx)->count < 1) return MP_ERR_NO_SIGNATURES;
    return AsSign(ctx)->status;
}

}  // extern "C"

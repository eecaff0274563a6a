/*
 * Tells whether a signature container was made with a certificate's key without having the signed
 * text. The certificate is tried as PEM, then as DER. The container must name that certificate as
 * its one signer, and the certificate's public key must recover a digest from the signature value.
 * That digest is compared with nothing, so a true result says who signed, not what.
 */
#include "testserver/SignerCheck.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <vector>

namespace qxa {

namespace testserver {

bool SignatureMadeBy(const uint8_t* certBytes, uint32_t certLength, const uint8_t* signature, uint32_t length) {
    if (!certBytes || certLength == 0 || !signature || length == 0) return false;
    BIO* pem = BIO_new_mem_buf(certBytes, static_cast<int>(certLength));
    X509* cert = pem ? PEM_read_bio_X509(pem, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(pem);
    if (!cert) {
        // The parser advances the pointer it is given, so it gets a copy.
        const unsigned char* d = certBytes;
        cert = d2i_X509(nullptr, &d, static_cast<long>(certLength));
    }
    const unsigned char* p = signature;
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(length));
    bool ok = false;
    // Parsing leaves p just past the container, so trailing bytes make this false.
    if (cert && cms && p == signature + length) {
        STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
        if (sk_CMS_SignerInfo_num(signers) == 1) {
            CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, 0);
            const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
            EVP_PKEY* key = X509_get0_pubkey(cert);
            EVP_PKEY_CTX* ctx = key ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
            std::vector<uint8_t> digest(512);
            size_t digestLength = digest.size();
            // The comparison gives 0 for a match. Key types without recovery, such as EC, fail at
            // the init call and yield false.
            ok = CMS_SignerInfo_cert_cmp(si, cert) == 0 && value && ctx && EVP_PKEY_verify_recover_init(ctx) == 1 &&
                 EVP_PKEY_verify_recover(ctx, digest.data(), &digestLength, ASN1_STRING_get0_data(value),
                                         static_cast<size_t>(ASN1_STRING_length(value))) == 1 &&
                 digestLength > 0;
            EVP_PKEY_CTX_free(ctx);
        }
    }
    CMS_ContentInfo_free(cms);
    X509_free(cert);
    // A failed PEM attempt leaves entries in the thread's error queue even when DER then succeeds.
    ERR_clear_error();
    return ok;
}

}  // namespace testserver

}  // namespace qxa

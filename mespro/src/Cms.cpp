/*
 * Converts CMS messages between DER bytes and OpenSSL objects by way of memory BIOs, and decides
 * whether the caller's own certificate may be used now. Signing and enveloping read their input
 * through MemoryBio and turn the finished message into bytes with ToDer; checking and opening
 * start from FromDer. The certificate check depends on the calling thread's working set.
 */
#include "Cms.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include "State.h"
#include "mespro.h"

namespace mespro {

BioPtr MemoryBio(const void* bytes, uint32_t length) {
    // OpenSSL refuses a null buffer, so empty input given as null with length 0 points at this
    // byte instead. The BIO reads the bytes in place: they must outlive it.
    static const char empty = 0;
    return BioPtr(BIO_new_mem_buf(bytes ? bytes : &empty, static_cast<int>(length)));
}

std::vector<uint8_t> FromBio(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    if (size <= 0 || !data) return {};
    return std::vector<uint8_t>(data, data + size);
}

bool ToDer(CMS_ContentInfo* cms, std::vector<uint8_t>& der) {
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!out || i2d_CMS_bio(out.get(), cms) != 1) return false;
    der = FromBio(out.get());
    return !der.empty();
}

CmsPtr FromDer(const void* bytes, uint32_t length) {
    if (!bytes || length == 0 || length > 0x7FFFFFFF) return nullptr;
    const auto* p = static_cast<const unsigned char*>(bytes);
    // The parser moves p past what it consumed. For a 100-byte message in a 104-byte buffer p
    // stops at 100, short of the end, and the input is refused.
    CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(length)));
    ERR_clear_error();
    // Bytes after the message are not part of it: refused, not ignored.
    if (cms && p != static_cast<const unsigned char*>(bytes) + length) return nullptr;
    return cms;
}

int CheckOwnCertificate(X509* certificate) {
    if (!Set().cas.empty()) return VerifyCertificate(certificate);
    // X509_cmp_current_time returns 0 when it cannot read the time. Both comparisons include 0, so
    // an unreadable date refuses the certificate.
    if (X509_cmp_current_time(X509_get0_notBefore(certificate)) >= 0) return MP_ERR_CERT_NOT_YET_VALID;
    if (X509_cmp_current_time(X509_get0_notAfter(certificate)) <= 0) return MP_ERR_CERT_EXPIRED;
    return 0;
}

}  // namespace mespro

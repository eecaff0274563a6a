#pragma once
// CMS messages in and out of DER, and memory BIOs.
#include <openssl/bio.h>
#include <openssl/cms.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace mespro {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;

// A read-only BIO over the caller's bytes (not copied).
BioPtr MemoryBio(const void* bytes, uint32_t length);
// What a memory BIO holds.
std::vector<uint8_t> FromBio(BIO* bio);
bool ToDer(CMS_ContentInfo* cms, std::vector<uint8_t>& der);
// Null unless the bytes are exactly one DER message.
CmsPtr FromDer(const void* bytes, uint32_t length);
// The own certificate for signing: within its period, and of an added CA when there is one.
int CheckOwnCertificate(X509* certificate);

}  // namespace mespro

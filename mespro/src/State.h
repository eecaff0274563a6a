#pragma once
// The library's working set: the private keys, certificates and trusted CA
// certificates that callers add before an operation and clear after it. Each
// thread has its own set, so that two sessions of one process (a client and a
// server, say) never see or clear each other's keys.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace mespro {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct PKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;

struct WorkingSet {
    std::vector<PKeyPtr> keys;
    std::vector<X509Ptr> certificates;
    std::vector<X509Ptr> cas;
    int verifyFlags = 0;
};

WorkingSet& Set();
bool Initialized();
void SetInitialized(bool initialized);

// Records the error number for GetMessageProLastError and returns it.
int Fail(int error);
int Succeed();
int LastError();

// A certificate in PEM or DER; null when the bytes hold none.
X509Ptr ReadCertificate(const void* bytes, uint32_t length);
// A private key in PEM (encrypted or not) or DER; null when it cannot be read.
PKeyPtr ReadPrivateKey(const void* bytes, uint32_t length, const char* password);
// The certificate's chain to one of the added CAs, checked now: 0 or the
// library's error number (9 not yet valid, 10 expired, 24 no trusted CA...).
int VerifyCertificate(X509* certificate);
// The added private key that belongs to the certificate, or null.
EVP_PKEY* KeyFor(X509* certificate);

// Hands bytes to the caller: into *out when it is given (its room *outLength),
// else into a buffer of the library's that FreeBuffer frees.
int GiveOut(const std::vector<uint8_t>& bytes, void** out, uint32_t* outLength);

}  // namespace mespro

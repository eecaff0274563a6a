#pragma once
// The library's handles: what each holds, and the helpers the procedures share.
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sslpro.h"

namespace sslpro {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct PKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CrlFree {
    void operator()(X509_CRL* c) const { X509_CRL_free(c); }
};
struct CtxFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
    void operator()(SSL* s) const { SSL_free(s); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;
using CrlPtr = std::unique_ptr<X509_CRL, CrlFree>;
using CtxPtr = std::unique_ptr<SSL_CTX, CtxFree>;
using SslPtr = std::unique_ptr<SSL, SslFree>;

// Keys, certificates and lists are small; a larger file is none of them.
inline constexpr std::size_t kMaxFileSize = 1u << 20;
inline constexpr std::size_t kMaxPathLength = 4096;
// What one call takes in: a packet's body at most.
inline constexpr uint32_t kMaxInput = 1u << 17;

struct Pse {
    std::string path;
    SPRO_PASSWD_CB callback = nullptr;
    void* user = nullptr;
    bool read = false;
};

struct PrivateKey {
    std::string path;
    SPRO_PASSWD_CB callback = nullptr;
    void* user = nullptr;
    std::string psePath;  // the store a relative path is taken in
    PKeyPtr key;
};

struct Cert {
    std::string path;
    X509Ptr x509;
};

struct Crl {
    std::string path;
    CrlPtr crl;
};

struct Context {
    CtxPtr ctx;
    bool client = true;
    std::vector<X509Ptr> cas;  // what SPRO_CertVerify checks against
};

struct Connection {
    SslPtr ssl;
    BIO* in = nullptr;   // the peer's records, owned by ssl
    BIO* out = nullptr;  // this side's records, owned by ssl
    int alert = 0;       // the last alert the peer sent
};

// A whole file into memory (false: missing, empty or too large).
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes);
// Wipes and frees.
void Forget(std::vector<uint8_t>& bytes);
// A path the library accepts: not empty, no zero, not too long.
bool UsablePath(const char* path);
// A copy the caller frees with SPRO_FreeString.
char* CopyText(const std::string& text);

}  // namespace sslpro

// Key stores, private keys, certificates and revocation lists read from files.
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <new>

#include "Objects.h"

using namespace sslpro;

namespace {

// Lets unique_ptr release a BIO with BIO_free, so the early returns in the readers below leak
// none.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// The BIO reads the vector's memory in place and holds no copy, so the vector must outlive it and
// stay unchanged while it is in use.
BioPtr MemoryBio(const std::vector<uint8_t>& bytes) {
    return BioPtr(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// What AskPassword gets through OpenSSL's single user pointer: the caller's callback together with
// the caller's own pointer.
struct PasswordSource {
    SPRO_PASSWD_CB callback;
    void* user;
};

// Only the caller's callback sees the password, in OpenSSL's buffer, which
// OpenSSL wipes after use; nothing here keeps it.
int AskPassword(char* buffer, int size, int flag, void* user) {
    // This is the address of the PasswordSource on SPRO_PrivateKeyRead's stack, valid for the
    // length of that call.
    const auto* source = static_cast<const PasswordSource*>(user);
    if (!source || !source->callback || size <= 0) return 0;
    const int length = source->callback(buffer, size, flag, source->user);
    // The answer is kept within 0 to size, because OpenSSL takes it as the number of bytes to use
    // from the buffer. With a size of 1024, an answer of 2000 becomes 1024 and an answer of -1
    // becomes 0.
    return length < 0 ? 0 : length > size ? size : length;
}

// Tries PEM first and DER second, so the caller need not know the format. From a PEM file only the
// first certificate is taken. The result is null when neither form parses.
X509Ptr ReadCertificate(const std::vector<uint8_t>& bytes) {
    BioPtr pem = MemoryBio(bytes);
    X509Ptr cert(pem ? PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!cert) {
        // d2i_X509 moves the pointer it is given, so it gets a copy and not the vector's own.
        const unsigned char* p = bytes.data();
        cert.reset(d2i_X509(nullptr, &p, static_cast<long>(bytes.size())));
    }
    // The failed PEM attempt leaves entries in the thread's error queue even when DER then
    // succeeds. SSL_get_error looks at that queue, so leftovers could make a later connection step
    // look like a failure.
    ERR_clear_error();
    return cert;
}

// "Mon dd hh:mm:ss yyyy" in local time; empty when the time cannot be read.
std::string LocalText(const ASN1_TIME* time) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    if (!time || ASN1_TIME_to_tm(time, &utc) != 1) return {};
    // The certificate's time is UTC, so timegm is used; mktime would take the fields as local time
    // and shift the result. For example 07:08:09 UTC on 5 March 2024 reads "Mar 05 09:08:09 2024"
    // in a zone two hours ahead.
    const std::time_t seconds = timegm(&utc);
    std::tm local{};
    if (!localtime_r(&seconds, &local) || local.tm_mon < 0 || local.tm_mon > 11) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d %02d:%02d:%02d %04d", kMonths[local.tm_mon], local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, local.tm_year + 1900);
    return text;
}

// These casts check nothing: a handle must come from the creating procedure of its own kind.
Pse* AsPse(void* p) { return static_cast<Pse*>(p); }
PrivateKey* AsKey(void* p) { return static_cast<PrivateKey*>(p); }
Cert* AsCert(void* p) { return static_cast<Cert*>(p); }
Crl* AsCrl(void* p) { return static_cast<Crl*>(p); }

}  // namespace

extern "C" {

// ------------------------------------------------------------------ key store

void* SPRO_PSENew(void) { return new (std::nothrow) Pse; }

int SPRO_PSESetPath(void* pse, const char* path) {
    if (!pse || !UsablePath(path)) return 0;
    AsPse(pse)->path = path;
    // A new path has not been checked yet, so SPRO_PrivateKeySetPSE refuses the store until
    // SPRO_PSERead succeeds again.
    AsPse(pse)->read = false;
    return 1;
}

int SPRO_PSESetPasswdCallback(void* pse, SPRO_PASSWD_CB callback, void* user) {
    if (!pse) return 0;
    AsPse(pse)->callback = callback;
    AsPse(pse)->user = user;
    return 1;
}

// The store is a directory that holds the keys; it needs no password of its own.
int SPRO_PSERead(void* pse) {
    if (!pse || AsPse(pse)->path.empty()) return 0;
    struct stat st {};
    // stat follows symbolic links, so a link to a directory is accepted as well.
    if (::stat(AsPse(pse)->path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    AsPse(pse)->read = true;
    return 1;
}

void SPRO_PSEFree(void* pse) { delete AsPse(pse); }

// ------------------------------------------------------------------ private key

void* SPRO_PrivateKeyNew(void) { return new (std::nothrow) PrivateKey; }

int SPRO_PrivateKeySetPath(void* key, const char* path) {
    if (!key || !UsablePath(path)) return 0;
    AsKey(key)->path = path;
    return 1;
}

int SPRO_PrivateKeySetPasswdCallback(void* key, SPRO_PASSWD_CB callback, void* user) {
    if (!key) return 0;
    AsKey(key)->callback = callback;
    AsKey(key)->user = user;
    return 1;
}

int SPRO_PrivateKeySetPSE(void* key, void* pse) {
    // The store must have passed SPRO_PSERead before a key can use it.
    if (!key || !pse || !AsPse(pse)->read) return 0;
    // The key takes over the path alone. The store's password callback is not passed on; the key
    // needs its own.
    AsKey(key)->psePath = AsPse(pse)->path;
    return 1;
}

// Loads the key from the path set before, asking for a password if the PEM text is encrypted.
// Path, store and callback must therefore be set first. If the file cannot be read, a key loaded
// earlier stays; if it is read but holds no usable key, the earlier one is dropped.
int SPRO_PrivateKeyRead(void* key) {
    if (!key || AsKey(key)->path.empty()) return 0;
    PrivateKey& k = *AsKey(key);
    std::string path = k.path;
    // With the store "/keys", "server.pem" becomes "/keys/server.pem", while "/etc/server.pem" is
    // used as it stands.
    if (path[0] != '/' && !k.psePath.empty()) path = k.psePath + "/" + path;
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) return 0;
    PasswordSource source{k.callback, k.user};
    {
        // The inner block ends the BIO's life before the bytes it points to are wiped below.
        BioPtr pem = MemoryBio(bytes);
        // AskPassword is passed even when the caller set no callback: given none, OpenSSL would
        // prompt on the terminal.
        k.key.reset(pem ? PEM_read_bio_PrivateKey(pem.get(), nullptr, AskPassword, &source) : nullptr);
    }
    if (!k.key) {
        const unsigned char* p = bytes.data();
        k.key.reset(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(bytes.size())));
    }
    ERR_clear_error();
    // The file's bytes may be an unencrypted key, so they are wiped whether or not parsing
    // succeeded.
    Forget(bytes);
    return k.key ? 1 : 0;
}

void SPRO_PrivateKeyFree(void* key) { delete AsKey(key); }

// ------------------------------------------------------------------ certificate

void* SPRO_CertNew(void) { return new (std::nothrow) Cert; }

int SPRO_CertSetPath(void* cert, const char* path) {
    if (!cert || !UsablePath(path)) return 0;
    AsCert(cert)->path = path;
    return 1;
}

// Until this succeeds the handle holds no certificate, and the procedures that need one answer 0
// or null. Setting another path changes nothing until the next read.
int SPRO_CertRead(void* cert) {
    if (!cert || AsCert(cert)->path.empty()) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadFile(AsCert(cert)->path, bytes)) return 0;
    AsCert(cert)->x509 = ReadCertificate(bytes);
    return AsCert(cert)->x509 ? 1 : 0;
}

void SPRO_CertFree(void* cert) { delete AsCert(cert); }

int SPRO_CertPrivateKeyPair(void* cert, void* key) {
    if (!cert || !key || !AsCert(cert)->x509 || !AsKey(key)->key) return 0;
    // Compares the public key in the certificate with the public part of the private key. A
    // mismatch also queues an error, hence the clearing after it.
    const int ok = X509_check_private_key(AsCert(cert)->x509.get(), AsKey(key)->key.get());
    ERR_clear_error();
    return ok == 1 ? 1 : 0;
}

char* SPRO_CertGetSerialNumber(void* cert, int) {
    if (!cert || !AsCert(cert)->x509) return nullptr;
    // Given no BIGNUM to fill, OpenSSL allocates one, which is freed here once the digits are
    // made.
    BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(AsCert(cert)->x509.get()), nullptr);
    if (!number) return nullptr;
    char* hex = BN_bn2hex(number);
    BN_free(number);
    if (!hex) return nullptr;
    // The digits come from OpenSSL's allocator, but the caller frees with SPRO_FreeString, so they
    // move through a string into a malloc copy. Serial number 0 comes as "0" and leaves as "00".
    std::string text = hex;
    OPENSSL_free(hex);
    // Whole bytes: an odd number of digits gets a leading zero.
    if (text.size() % 2) text.insert(text.begin(), '0');
    return CopyText(text);
}

char* SPRO_CertGetNotBefore(void* cert, int) {
    if (!cert || !AsCert(cert)->x509) return nullptr;
    const std::string text = LocalText(X509_get0_notBefore(AsCert(cert)->x509.get()));
    // An unreadable date answers null, not an empty text.
    return text.empty() ? nullptr : CopyText(text);
}

char* SPRO_CertGetNotAfter(void* cert, int) {
    if (!cert || !AsCert(cert)->x509) return nullptr;
    const std::string text = LocalText(X509_get0_notAfter(AsCert(cert)->x509.get()));
    return text.empty() ? nullptr : CopyText(text);
}

// ------------------------------------------------------------------ revocation list

void* SPRO_CRLNew(void) { return new (std::nothrow) Crl; }

int SPRO_CRLSetPath(void* crl, const char* path) {
    if (!crl || !UsablePath(path)) return 0;
    AsCrl(crl)->path = path;
    return 1;
}

// Works as SPRO_CertRead does, PEM before DER. The list takes effect only when SPRO_SslCtxAddCRL
// puts it into a context.
int SPRO_CRLRead(void* crl) {
    if (!crl || AsCrl(crl)->path.empty()) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadFile(AsCrl(crl)->path, bytes)) return 0;
    BioPtr pem = MemoryBio(bytes);
    AsCrl(crl)->crl.reset(pem ? PEM_read_bio_X509_CRL(pem.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!AsCrl(crl)->crl) {
        const unsigned char* p = bytes.data();
        AsCrl(crl)->crl.reset(d2i_X509_CRL(nullptr, &p, static_cast<long>(bytes.size())));
    }
    ERR_clear_error();
    return AsCrl(crl)->crl ? 1 : 0;
}

void SPRO_CRLFree(void* crl) { delete AsCrl(crl); }

}  // extern "C"

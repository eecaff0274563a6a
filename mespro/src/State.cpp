/*
 * Keeps the keys, certificates and CAs that the other operations draw on, and the last error, both
 * separately for each thread; the count of initialisations is shared by the whole process. Callers
 * initialise, add material, run operations on the same thread and then finalise. Entry points
 * report through Fail and Succeed, so the last error follows the latest call that used them. The
 * readers, the chain check, the key look-up and GiveOut serve the signing and enveloping code.
 */
#include "State.h"

#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include <openssl/err.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Cms.h"
#include "mespro.h"

namespace mespro {

namespace {
thread_local WorkingSet t_set;
thread_local int t_lastError = 0;
// Each PKCS7Init is ended by its own PKCS7Final: two users of one process (a
// client library and a server, say) do not end each other's.
std::atomic_int g_initialized{0};

struct StoreFree {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct StoreCtxFree {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};

// The password is handed to the key reader and nowhere else.
int PasswordCallback(char* buffer, int size, int, void* user) {
    const char* password = static_cast<const char*>(user);
    // Returning 0 makes an encrypted key without a password fail to read. OpenSSL's default
    // callback would prompt on the terminal instead.
    if (!password || size <= 0) return 0;
    const std::size_t length = std::strlen(password);
    // A password that does not fit is refused, since a shortened one would be a different
    // password. The length is returned and no NUL is needed, so one that fills the buffer exactly
    // still passes.
    if (length > static_cast<std::size_t>(size)) return 0;
    std::memcpy(buffer, password, length);
    return static_cast<int>(length);
}

// X509 verification results keep their numbers where the library has them (2 to 23).
int FromVerifyError(int error) {
    // For example 10, expired, stays 10, while 0, 1 or 50 becomes MP_ERR_UNTRUSTED, so a failed
    // check does not look like success.
    if (error >= 2 && error <= 23) return error;
    return MP_ERR_UNTRUSTED;
}

}  // namespace

WorkingSet& Set() { return t_set; }
bool Initialized() { return g_initialized.load() > 0; }
void SetInitialized(bool initialized) {
    if (initialized) {
        ++g_initialized;
        return;
    }
    int count = g_initialized.load();
    // A failed exchange reloads count, so the loop retries with the current value and stops at
    // zero. After two starts, one end leaves 1 and the library stays initialised; a surplus end
    // changes nothing.
    while (count > 0 && !g_initialized.compare_exchange_weak(count, count - 1)) {
    }
}

int Fail(int error) {
    t_lastError = error;
    return error;
}

int LastError() { return t_lastError; }

int Succeed() {
    t_lastError = 0;
    return 0;
}

X509Ptr ReadCertificate(const void* bytes, uint32_t length) {
    // The upper bound keeps the length positive as an int: BIO_new_mem_buf takes a negative length
    // to mean a NUL-terminated string.
    if (!bytes || length == 0 || length > 0x7FFFFFFF) return nullptr;
    BioPtr pem = MemoryBio(bytes, length);
    // PEM is tried first, then the same bytes as DER. The failed PEM attempt leaves entries in
    // OpenSSL's error queue, which are cleared below so that they do not show up in a later call.
    X509Ptr cert(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr));
    if (cert) return cert;
    const auto* p = static_cast<const unsigned char*>(bytes);
    cert.reset(d2i_X509(nullptr, &p, static_cast<long>(length)));
    ERR_clear_error();
    return cert;
}

PKeyPtr ReadPrivateKey(const void* bytes, uint32_t length, const char* password) {
    if (!bytes || length == 0 || length > 0x7FFFFFFF) return nullptr;
    BioPtr pem = MemoryBio(bytes, length);
    // The password travels as the callback's user pointer. The const_cast merely fits the
    // signature; PasswordCallback does not write through it.
    PKeyPtr key(PEM_read_bio_PrivateKey(pem.get(), nullptr, PasswordCallback, const_cast<char*>(password)));
    if (!key) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        key.reset(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(length)));
    }
    ERR_clear_error();
    return key;
}

int VerifyCertificate(X509* certificate) {
    // A store built for each call reflects the CAs added at that moment. The context refers to the
    // store and is declared after it, so it is destroyed first.
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    std::unique_ptr<X509_STORE_CTX, StoreCtxFree> ctx(X509_STORE_CTX_new());
    if (!store || !ctx) return 17;
    // The store takes its own reference to each CA, so the working set keeps its ownership.
    for (const X509Ptr& ca : t_set.cas) X509_STORE_add_cert(store.get(), ca.get());
    // No extra untrusted certificates are passed, so an intermediate is found just when it was
    // added as a CA.
    if (!X509_STORE_CTX_init(ctx.get(), store.get(), certificate, nullptr)) return 17;
    // The current time is the default: an expired or not yet valid certificate fails.
    const int ok = X509_verify_cert(ctx.get());
    // X509_verify_cert can return a negative value as well as 0, so success is tested as exactly
    // 1.
    const int error = ok == 1 ? 0 : FromVerifyError(X509_STORE_CTX_get_error(ctx.get()));
    ERR_clear_error();
    return error;
}

// The pointer is borrowed from this thread's set: do not free it, and do not use it after
// ClearPrivateKeys.
EVP_PKEY* KeyFor(X509* certificate) {
    for (const PKeyPtr& key : t_set.keys) {
        if (X509_check_private_key(certificate, key.get()) == 1) return key.get();
    }
    ERR_clear_error();
    return nullptr;
}

// The caller must set *out beforehand, to null or to a real buffer. With 300 bytes to give and
// room for 256, the call fails and leaves both *out and *outLength unchanged.
int GiveOut(const std::vector<uint8_t>& bytes, void** out, uint32_t* outLength) {
    if (!out || !outLength) return Fail(MP_ERR_NULL_POINTER);
    const auto size = static_cast<uint32_t>(bytes.size());
    if (*out) {
        if (*outLength < size) return Fail(MP_ERR_BUFFER_TOO_SMALL);
        std::memcpy(*out, bytes.data(), size);
    } else {
        // malloc(0) may return null, which would look like a lack of memory, so an empty result
        // still gets one byte.
        void* buffer = std::malloc(size ? size : 1);
        if (!buffer) return Fail(17);
        std::memcpy(buffer, bytes.data(), size);
        *out = buffer;
    }
    *outLength = size;
    return Succeed();
}

}  // namespace mespro

using namespace mespro;

extern "C" {

int PKCS7Init(const char*, int) {
    SetInitialized(true);
    return Succeed();
}

// Empties the set of the calling thread and takes back one PKCS7Init. Sets of other threads are
// not touched.
void PKCS7Final(void) {
    ClearPrivateKeys();
    ClearCertificates();
    ClearCAs();
    SetInitialized(false);
}

void ClearPrivateKeys(void) { Set().keys.clear(); }
void ClearCertificates(void) { Set().certificates.clear(); }
void ClearCAs(void) { Set().cas.clear(); }

int SetCertificateVerifyFlags(int flags) {
    Set().verifyFlags = flags;
    return Succeed();
}

// Matches the malloc in GiveOut; for buffers the library allocated, not for those the caller
// supplied.
void FreeBuffer(void* buffer) { std::free(buffer); }

int GetMessageProLastError(void) { return LastError(); }

}  // extern "C"

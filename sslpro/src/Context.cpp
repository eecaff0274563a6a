// SSL contexts: the protocol, the trusted CAs, the own certificate and key,
// and how the peer is checked.
#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <new>

#include "Objects.h"

using namespace sslpro;

namespace {

// In order of preference. Each of these suites has a 16-byte tag, which with the 5-byte header and
// the content type byte gives the 22 of SPRO_RECORD_OVERHEAD. A suite with another tag length
// would make the sizes SPRO_SslWrite announces wrong.
constexpr const char* kSuites = "TLS_AES_256_GCM_SHA384:TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256";

Context* AsContext(void* p) { return static_cast<Context*>(p); }
Cert* AsCert(void* p) { return static_cast<Cert*>(p); }
PrivateKey* AsKey(void* p) { return static_cast<PrivateKey*>(p); }
Crl* AsCrl(void* p) { return static_cast<Crl*>(p); }

struct StoreFree {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct StoreCtxFree {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};

}  // namespace

extern "C" {

void* SPRO_SslCtxNew(int client) {
    auto* c = new (std::nothrow) Context;
    if (!c) return nullptr;
    // Any value other than 0 makes a client, so an unexpected argument ends on the side that
    // verifies its peer.
    c->client = client != SPRO_CTX_SERVER;
    c->ctx.reset(SSL_CTX_new(c->client ? TLS_client_method() : TLS_server_method()));
    // TLS 1.3 only: its records grow by a fixed amount, which SPRO_SslWrite
    // tells before it makes them; no tickets, no resumption.
    if (!c->ctx || SSL_CTX_set_min_proto_version(c->ctx.get(), TLS1_3_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(c->ctx.get(), TLS1_3_VERSION) != 1 ||
        SSL_CTX_set_ciphersuites(c->ctx.get(), kSuites) != 1 || SSL_CTX_set_num_tickets(c->ctx.get(), 0) != 1) {
        ERR_clear_error();
        delete c;
        return nullptr;
    }
    // In TLS 1.3 this option alone still lets a server send stateful tickets; the ticket count of
    // zero set above stops those too.
    SSL_CTX_set_options(c->ctx.get(), SSL_OP_NO_TICKET);
    SSL_CTX_set_session_cache_mode(c->ctx.get(), SSL_SESS_CACHE_OFF);
    // A client believes no server it cannot verify, whatever its flags say.
    if (c->client) SSL_CTX_set_verify(c->ctx.get(), SSL_VERIFY_PEER, nullptr);
    return c;
}

void SPRO_SslCtxFree(void* ctx) { delete AsContext(ctx); }

// Sets the same list that SPRO_SslCtxNew already set; any other choice is refused and leaves the
// context as it was.
int SPRO_SslCtxSetCipherSuites(void* ctx, int suites) {
    if (!ctx || suites != SPRO_SUITES_DEFAULT) return 0;
    const int ok = SSL_CTX_set_ciphersuites(AsContext(ctx)->ctx.get(), kSuites);
    ERR_clear_error();
    return ok == 1 ? 1 : 0;
}

// Each call replaces the mode set before. Connections take the mode over in SSL_new, so this must
// come before SPRO_SslNew to have an effect on them.
int SPRO_SslCtxSetVerifyFlags(void* ctx, uint32_t flags) {
    if (!ctx) return 0;
    Context& c = *AsContext(ctx);
    int mode = c.client ? SSL_VERIFY_PEER : SSL_VERIFY_NONE;
    if (flags & SPRO_VERIFY_PEER) mode |= SSL_VERIFY_PEER;
    // OpenSSL heeds the second bit only together with SSL_VERIFY_PEER, and only on a server. So
    // SPRO_VERIFY_REQUIRE_PEER alone sets both there, and on a client it changes nothing.
    if ((flags & SPRO_VERIFY_REQUIRE_PEER) && !c.client) mode |= SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT;
    SSL_CTX_set_verify(c.ctx.get(), mode, nullptr);
    return 1;
}

// The CA goes to two places: the context's store, which handshakes use, and the cas list, from
// which SPRO_CertVerify builds its own store.
int SPRO_SslCtxAddTrustedCA(void* ctx, void* cert) {
    if (!ctx || !cert || !AsCert(cert)->x509) return 0;
    Context& c = *AsContext(ctx);
    X509* ca = AsCert(cert)->x509.get();
    if (X509_STORE_add_cert(SSL_CTX_get_cert_store(c.ctx.get()), ca) != 1) {
        ERR_clear_error();
        return 0;
    }
    // The list's smart pointer will free one reference, so it needs one of its own; the caller may
    // then free its certificate handle.
    X509_up_ref(ca);
    c.cas.emplace_back(ca);
    return 1;
}

int SPRO_SslCtxAddCertPrivateKey(void* ctx, void* cert, void* key) {
    if (!ctx || !cert || !key || !AsCert(cert)->x509 || !AsKey(key)->key) return 0;
    SSL_CTX* c = AsContext(ctx)->ctx.get();
    // The certificate goes in first, so that the key is matched against it. OpenSSL takes its own
    // references, and both handles may be freed afterwards.
    const int ok = SSL_CTX_use_certificate(c, AsCert(cert)->x509.get()) == 1 &&
                   SSL_CTX_use_PrivateKey(c, AsKey(key)->key.get()) == 1 && SSL_CTX_check_private_key(c) == 1;
    ERR_clear_error();
    return ok ? 1 : 0;
}

int SPRO_SslCtxAddCRL(void* ctx, void* crl) {
    if (!ctx || !crl || !AsCrl(crl)->crl) return 0;
    X509_STORE* store = SSL_CTX_get_cert_store(AsContext(ctx)->ctx.get());
    // The flag makes OpenSSL check the peer's own certificate, not the CAs above it. From then on
    // a peer whose issuer has no list in the store fails verification.
    const int ok = X509_STORE_add_crl(store, AsCrl(crl)->crl.get()) == 1 &&
                   X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK) == 1;
    ERR_clear_error();
    return ok ? 1 : 0;
}

int SPRO_CertVerify(void* ctx, void* cert) {
    if (!ctx || !cert || !AsCert(cert)->x509) return 0;
    // A store of its own keeps the flags of the context's store out of this check. It is declared
    // before the check context, which refers to it and so is destroyed first.
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    std::unique_ptr<X509_STORE_CTX, StoreCtxFree> check(X509_STORE_CTX_new());
    if (!store || !check) return 0;
    for (const X509Ptr& ca : AsContext(ctx)->cas) X509_STORE_add_cert(store.get(), ca.get());
    // No untrusted certificates are passed, so an intermediate CA must itself be among the trusted
    // ones for the chain to be built.
    int ok = X509_STORE_CTX_init(check.get(), store.get(), AsCert(cert)->x509.get(), nullptr);
    if (ok == 1) {
        X509_STORE_CTX_set_flags(check.get(), X509_V_FLAG_NO_CHECK_TIME);
        ok = X509_verify_cert(check.get());
    }
    ERR_clear_error();
    // X509_verify_cert can also answer a negative number for an error, so only 1 counts as
    // verified.
    return ok == 1 ? 1 : 0;
}

}  // extern "C"

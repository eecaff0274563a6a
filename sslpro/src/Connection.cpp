// One TLS connection on memory buffers: the caller hands in what the peer
// sent and takes out what is to be sent.
#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "Objects.h"

using namespace sslpro;

namespace {

Connection* AsConnection(void* p) { return static_cast<Connection*>(p); }

// Remembers the alerts the peer sends.
void OnInfo(const SSL* ssl, int where, int value) {
    if (!(where & SSL_CB_ALERT) || !(where & SSL_CB_READ)) return;
    if (auto* c = static_cast<Connection*>(SSL_get_app_data(ssl))) c->alert = value & 0xFFFF;
}

bool Feed(Connection& c, const void* in, uint32_t length) {
    if (!in || length == 0) return true;
    if (length > kMaxInput) return false;
    return BIO_write(c.in, in, static_cast<int>(length)) == static_cast<int>(length);
}

// Output waiting into the caller's room; the number of bytes taken.
uint32_t Drain(Connection& c, void* out, uint32_t room) {
    if (!out || room == 0) return 0;
    const int got = BIO_read(c.out, out, static_cast<int>(std::min<uint32_t>(room, 0x7FFFFFFF)));
    return got > 0 ? static_cast<uint32_t>(got) : 0;
}

bool OutputWaiting(Connection& c) { return BIO_ctrl_pending(c.out) > 0; }

// A failed verification of the peer's certificate for its period has its own answer.
int FailureAnswer(Connection& c) {
    const long verify = SSL_get_verify_result(c.ssl.get());
    ERR_clear_error();
    if (verify == X509_V_ERR_CERT_HAS_EXPIRED || verify == X509_V_ERR_CERT_NOT_YET_VALID) return SPRO_ERROR_CERT_PERIOD;
    return SPRO_ERROR_SSL;
}

// The records' size for data of this length under the TLS 1.3 AEAD suites.
uint64_t RecordsSize(uint32_t length) {
    const uint64_t records = (uint64_t{length} + SPRO_RECORD_MAX_DATA - 1) / SPRO_RECORD_MAX_DATA;
    return uint64_t{length} + records * SPRO_RECORD_OVERHEAD;
}

}  // namespace

extern "C" {

void* SPRO_SslNew(void* ctx) {
    if (!ctx) return nullptr;
    auto* context = static_cast<Context*>(ctx);
    auto* c = new (std::nothrow) Connection;
    if (!c) return nullptr;
    c->ssl.reset(SSL_new(context->ctx.get()));
    c->in = BIO_new(BIO_s_mem());
    c->out = BIO_new(BIO_s_mem());
    if (!c->ssl || !c->in || !c->out) {
        BIO_free(c->in);
        BIO_free(c->out);
        ERR_clear_error();
        delete c;
        return nullptr;
    }
    // An empty input BIO asks for more rather than reporting the end.
    BIO_set_mem_eof_return(c->in, -1);
    BIO_set_mem_eof_return(c->out, -1);
    SSL_set_bio(c->ssl.get(), c->in, c->out);
    SSL_set_app_data(c->ssl.get(), c);
    SSL_set_info_callback(c->ssl.get(), OnInfo);
    SSL_set_max_send_fragment(c->ssl.get(), SPRO_RECORD_MAX_DATA);
    if (context->client)
        SSL_set_connect_state(c->ssl.get());
    else
        SSL_set_accept_state(c->ssl.get());
    return c;
}

void SPRO_SslFree(void* ssl) { delete AsConnection(ssl); }

int SPRO_SslHandshake(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* outLength, int* alert) {
    if (alert) *alert = 0;
    if (!ssl || !outLength) return SPRO_ERROR_SYSCALL;
    Connection& c = *AsConnection(ssl);
    const uint32_t room = *outLength;
    *outLength = 0;
    if (!Feed(c, in, inLength)) return SPRO_ERROR_SYSCALL;
    int error = SSL_ERROR_NONE;
    if (!SSL_is_init_finished(c.ssl.get())) {
        const int r = SSL_do_handshake(c.ssl.get());
        if (r != 1) error = SSL_get_error(c.ssl.get(), r);
    }
    *outLength = Drain(c, out, room);
    if (alert) *alert = c.alert;
    if (error != SSL_ERROR_NONE && error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
        return FailureAnswer(c);
    ERR_clear_error();
    if (OutputWaiting(c)) return SPRO_ERROR_WANT_WRITE;
    if (SSL_is_init_finished(c.ssl.get())) return 0;
    // Mid-handshake the peer's next records come only as the answer to what
    // is sent, even to nothing: a flight larger than the caller's room, or
    // one that came in parts, goes on that way.
    return SPRO_ERROR_WANT_WRITE;
}

int SPRO_SslWrite(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* room) {
    if (!ssl || !room) return SPRO_ERROR_SYSCALL;
    Connection& c = *AsConnection(ssl);
    if (in && inLength) {
        if (!SSL_is_init_finished(c.ssl.get())) return SPRO_ERROR_SSL_IN_HANDSHAKE;
        // Records made before and not taken would go out of order.
        if (OutputWaiting(c)) return SPRO_ERROR_SSL;
        const uint64_t needed = RecordsSize(inLength);
        if (!out && needed > *room) {
            *room = static_cast<uint32_t>(std::min<uint64_t>(needed, 0xFFFFFFFF));
            return SPRO_ERROR_WANT_WRITE;
        }
        std::size_t written = 0;
        if (SSL_write_ex(c.ssl.get(), in, inLength, &written) != 1 || written != inLength) {
            ERR_clear_error();
            return SPRO_ERROR_SSL;
        }
        if (!out) {
            *room = static_cast<uint32_t>(BIO_ctrl_pending(c.out));
            return SPRO_ERROR_WANT_WRITE;
        }
    }
    *room = Drain(c, out, *room);
    return OutputWaiting(c) ? SPRO_ERROR_WANT_WRITE : 0;
}

int SPRO_SslRead(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* outLength, int* alert) {
    if (alert) *alert = 0;
    if (!ssl || !outLength) return SPRO_ERROR_SYSCALL;
    Connection& c = *AsConnection(ssl);
    const uint32_t room = out ? *outLength : 0;
    *outLength = 0;
    if (!Feed(c, in, inLength)) return SPRO_ERROR_SYSCALL;
    if (!SSL_is_init_finished(c.ssl.get())) return SPRO_ERROR_SSL_IN_HANDSHAKE;
    uint32_t total = 0;
    int error = SSL_ERROR_NONE;
    auto* bytes = static_cast<uint8_t*>(out);
    while (total < room) {
        std::size_t got = 0;
        const int r = SSL_read_ex(c.ssl.get(), bytes + total, room - total, &got);
        if (r != 1) {
            error = SSL_get_error(c.ssl.get(), r);
            break;
        }
        total += static_cast<uint32_t>(got);
    }
    *outLength = total;
    if (alert) *alert = c.alert;
    ERR_clear_error();
    if (error == SSL_ERROR_ZERO_RETURN) return total ? 0 : SPRO_ERROR_NONE_HAVE_MORE_DATA;
    if (error != SSL_ERROR_NONE && error != SSL_ERROR_WANT_READ) return SPRO_ERROR_INVALID_RECORD_FORMAT;
    if (SSL_pending(c.ssl.get()) > 0 || (total == room && BIO_ctrl_pending(c.in) > 0 && room > 0))
        return SPRO_ERROR_WANT_WRITE;
    if (out && total == 0) return SPRO_ERROR_WANT_READ;
    return 0;
}

int SPRO_SslShutdown(void* ssl, int, int, int) {
    if (!ssl) return SPRO_ERROR_SYSCALL;
    Connection& c = *AsConnection(ssl);
    if (SSL_is_init_finished(c.ssl.get())) SSL_shutdown(c.ssl.get());
    ERR_clear_error();
    // The close notice has nowhere to go: the transport closes on its own.
    (void)BIO_reset(c.out);
    return 0;
}

int SPRO_SslHaveReadData(void* ssl) {
    if (!ssl) return 0;
    Connection& c = *AsConnection(ssl);
    return SSL_pending(c.ssl.get()) > 0 || BIO_ctrl_pending(c.in) > 0 ? 1 : 0;
}

void* SPRO_SslGetPeerCertificate(void* ssl) {
    if (!ssl) return nullptr;
    X509* peer = SSL_get1_peer_certificate(AsConnection(ssl)->ssl.get());
    if (!peer) return nullptr;
    auto* cert = new (std::nothrow) Cert;
    if (!cert) {
        X509_free(peer);
        return nullptr;
    }
    cert->x509.reset(peer);
    return cert;
}

}  // extern "C"

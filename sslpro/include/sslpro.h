/* The SSL library: TLS 1.3 over OpenSSL 3 on memory buffers. The caller moves
 * the records between the connection and its own transport: what arrives is
 * handed in as input, what the connection wants sent comes back as output.
 *
 * Handles are opaque; a creating procedure answers null for failure. The
 * set-up procedures answer non-zero for success. The connection procedures
 * (SPRO_SslHandshake, SPRO_SslRead, SPRO_SslWrite, SPRO_SslShutdown) answer 0
 * for success, SPRO_ERROR_WANT_READ when more input is needed,
 * SPRO_ERROR_WANT_WRITE when output is waiting to be taken, or an error
 * number. Texts the library hands out are freed with SPRO_FreeString.
 * Private keys are read into memory and never written anywhere. */
#ifndef SSLPRO_H
#define SSLPRO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SSLPRO_API __attribute__((visibility("default")))

/* Answers of the connection procedures (the client library keeps their texts). */
enum {
    SPRO_ERROR_SSL = 1,                 /* a protocol or verification failure */
    SPRO_ERROR_WANT_READ = 2,           /* more input is needed */
    SPRO_ERROR_WANT_WRITE = 3,          /* output is waiting to be taken */
    SPRO_ERROR_SSL_IN_HANDSHAKE = 4,    /* data before the handshake ended */
    SPRO_ERROR_SYSCALL = 5,             /* no memory, or a bad argument */
    SPRO_ERROR_NONE_HAVE_MORE_DATA = 6, /* the peer closed the connection */
    SPRO_ERROR_INVALID_RECORD_FORMAT = 7,
    SPRO_ERROR_CERT_PERIOD = 8 /* the peer's certificate is not valid now */
};

/* SPRO_SslCtxNew: a client context verifies the server's certificate always. */
#define SPRO_CTX_CLIENT 1
#define SPRO_CTX_SERVER 0

/* SPRO_SslCtxSetCipherSuites: the TLS 1.3 AEAD suites. */
#define SPRO_SUITES_DEFAULT 1

/* SPRO_SslCtxSetVerifyFlags bits. */
#define SPRO_VERIFY_PEER 0x08u             /* check the peer's certificate chain and period */
#define SPRO_VERIFY_REQUIRE_PEER 0x800000u /* a peer without a certificate is refused */

/* What each record adds to the data: the record header, the content type and
 * the AEAD tag; SPRO_SslWrite never needs more than this per 16384 bytes. */
#define SPRO_RECORD_OVERHEAD 22u
#define SPRO_RECORD_MAX_DATA 16384u

/* Asked for the password of a private key or a key store: the password into
 * buffer (size bytes), its length as the answer (0: none). */
typedef int (*SPRO_PASSWD_CB)(char* buffer, int size, int flag, void* user);

SSLPRO_API int SPRO_Init(void);
SSLPRO_API void SPRO_Close(void);
SSLPRO_API void SPRO_FreeString(char* text);
SSLPRO_API char* SPRO_GetErrorString(int error);

/* Key store: a directory; a private key's relative path is taken inside it. */
SSLPRO_API void* SPRO_PSENew(void);
SSLPRO_API int SPRO_PSESetPath(void* pse, const char* path);
SSLPRO_API int SPRO_PSESetPasswdCallback(void* pse, SPRO_PASSWD_CB callback, void* user);
SSLPRO_API int SPRO_PSERead(void* pse);
SSLPRO_API void SPRO_PSEFree(void* pse);

/* Private key: PEM (encrypted under the callback's password, or not) or DER. */
SSLPRO_API void* SPRO_PrivateKeyNew(void);
SSLPRO_API int SPRO_PrivateKeySetPath(void* key, const char* path);
SSLPRO_API int SPRO_PrivateKeySetPasswdCallback(void* key, SPRO_PASSWD_CB callback, void* user);
SSLPRO_API int SPRO_PrivateKeySetPSE(void* key, void* pse);
SSLPRO_API int SPRO_PrivateKeyRead(void* key);
SSLPRO_API void SPRO_PrivateKeyFree(void* key);

/* Certificate: PEM or DER. */
SSLPRO_API void* SPRO_CertNew(void);
SSLPRO_API int SPRO_CertSetPath(void* cert, const char* path);
SSLPRO_API int SPRO_CertRead(void* cert);
SSLPRO_API void SPRO_CertFree(void* cert);
/* Non-zero when the key is the certificate's. */
SSLPRO_API int SPRO_CertPrivateKeyPair(void* cert, void* key);
/* Non-zero when the certificate chains to a CA the context trusts (its period
 * is the caller's to check: the dates below give it). */
SSLPRO_API int SPRO_CertVerify(void* ctx, void* cert);
/* The serial number in upper-case hexadecimal, an even number of digits. */
SSLPRO_API char* SPRO_CertGetSerialNumber(void* cert, int hex);
/* "Mon dd hh:mm:ss yyyy", local time. */
SSLPRO_API char* SPRO_CertGetNotBefore(void* cert, int flags);
SSLPRO_API char* SPRO_CertGetNotAfter(void* cert, int flags);

/* Certificate revocation list: PEM or DER. */
SSLPRO_API void* SPRO_CRLNew(void);
SSLPRO_API int SPRO_CRLSetPath(void* crl, const char* path);
SSLPRO_API int SPRO_CRLRead(void* crl);
SSLPRO_API void SPRO_CRLFree(void* crl);

SSLPRO_API void* SPRO_SslCtxNew(int client);
SSLPRO_API void SPRO_SslCtxFree(void* ctx);
SSLPRO_API int SPRO_SslCtxSetCipherSuites(void* ctx, int suites);
SSLPRO_API int SPRO_SslCtxSetVerifyFlags(void* ctx, uint32_t flags);
SSLPRO_API int SPRO_SslCtxAddTrustedCA(void* ctx, void* cert);
SSLPRO_API int SPRO_SslCtxAddCertPrivateKey(void* ctx, void* cert, void* key);
SSLPRO_API int SPRO_SslCtxAddCRL(void* ctx, void* crl);

SSLPRO_API void* SPRO_SslNew(void* ctx);
SSLPRO_API void SPRO_SslFree(void* ssl);
/* One step: the peer's records in, this side's records out (*outLength: room
 * in, bytes out). 0 when the handshake is complete (output may still be there
 * to send); SPRO_ERROR_WANT_WRITE while it is not: the output (which may be
 * empty, when the peer's flight came in parts) is sent and the peer's answer
 * is the next input. Output larger than the room waits for the next calls.
 * *alert: the last alert the peer sent (level << 8 | description), 0 for none. */
SSLPRO_API int SPRO_SslHandshake(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* outLength,
                                 int* alert);
/* With input: the data is made into records, kept until taken; without an
 * output buffer only *room is set to their size (when the room given is
 * smaller than that, nothing is made and SPRO_ERROR_WANT_WRITE answers).
 * With an output buffer: the records are taken into it (*room: room in, bytes
 * out). Data is refused while records made before it are not taken. */
SSLPRO_API int SPRO_SslWrite(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* room);
/* The peer's records in (may be none), their data out (*outLength: room in,
 * bytes out; out may be none). SPRO_ERROR_WANT_WRITE when more data is there
 * than the room took; SPRO_ERROR_WANT_READ when no whole record came. */
SSLPRO_API int SPRO_SslRead(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* outLength, int* alert);
SSLPRO_API int SPRO_SslShutdown(void* ssl, int how, int reserved1, int reserved2);
/* Non-zero when data is waiting to be read. */
SSLPRO_API int SPRO_SslHaveReadData(void* ssl);
SSLPRO_API int SPRO_SslIsAlertFatal(int alert);
/* The peer's certificate (free it with SPRO_CertFree), null when there is none. */
SSLPRO_API void* SPRO_SslGetPeerCertificate(void* ssl);

#ifdef __cplusplus
}
#endif

#endif

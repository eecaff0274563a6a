/* The message-protection library: PKCS #7 (CMS) envelopes and detached
 * signatures over OpenSSL 3, with a process-wide set of added private keys,
 * certificates and trusted CA certificates. Every procedure answers 0 for
 * success or one of the library's error numbers (GetMessageProLastError gives
 * the last one); the creating procedures answer a context or null.
 * Certificates and keys are PEM or DER; texts are zero-terminated. Private keys
 * are kept in memory only and never written anywhere. */
#ifndef MESPRO_H
#define MESPRO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MESPRO_API __attribute__((visibility("default")))

/* Error numbers (the client library keeps their texts). */
enum {
    MP_ERR_CERT_NOT_YET_VALID = 9,
    MP_ERR_CERT_EXPIRED = 10,
    MP_ERR_UNTRUSTED = 24,
    MP_ERR_NO_PRIVATE_KEY = 106,
    MP_ERR_READ_PRIVATE_KEY = 107,
    MP_ERR_READ_INPUT = 112,
    MP_ERR_WRITE_OUTPUT = 114,
    MP_ERR_SIGN = 118,
    MP_ERR_DECRYPT = 125,
    MP_ERR_NO_SIGNATURES = 127,
    MP_ERR_SIGNER_NOT_FOUND = 129,
    MP_ERR_RECIPIENT_NOT_FOUND = 134,
    MP_ERR_NULL_POINTER = 159,
    MP_ERR_BUFFER_TOO_SMALL = 160,
    MP_ERR_NOT_INITIALIZED = 161,
    MP_ERR_SIGNATURE_NOT_CONFIRMED = 163,
    MP_ERR_READ_CERTIFICATE = 166
};

/* What GetCertificateInfoBufferEx gives: after two 32-bit words, the serial
 * number in hexadecimal and the period as "dd.mm.yyyy hh:mm:ss" local time. */
typedef struct MP_CERT_INFO {
    uint32_t version;
    uint32_t reserved;
    char* serial;
    char* notBefore;
    char* notAfter;
} MP_CERT_INFO;

MESPRO_API int PKCS7Init(const char* pse, int flags);
MESPRO_API void PKCS7Final(void);
MESPRO_API int AddPSEPrivateKeyFromBufferEx(const char* psePath, const char* password, const void* key, uint32_t length,
                                            int flags);
MESPRO_API int AddCertificateFromBuffer(const void* cert, uint32_t length);
MESPRO_API int AddCAFromBuffer(const void* cert, uint32_t length);
MESPRO_API void ClearPrivateKeys(void);
MESPRO_API void ClearCertificates(void);
MESPRO_API void ClearCAs(void);
MESPRO_API int SetCertificateVerifyFlags(int flags);
MESPRO_API int GetCertificateInfoBufferEx(const void* cert, uint32_t length, MP_CERT_INFO** info);
MESPRO_API void FreeCertificateInfo(MP_CERT_INFO* info);
MESPRO_API void* GetSignCTX(void);
MESPRO_API int AddSigner(void* ctx, int kind, const void* cert, uint32_t length);
/* *out null: the library allocates the signature (FreeBuffer frees it);
 * otherwise it is written into *out, which holds *outLength bytes. */
MESPRO_API int SignBufferEx(void* ctx, const void* data, uint32_t length, void** out, uint32_t* outLength,
                            int detached);
MESPRO_API int CheckBufferSignEx(void* ctx, const void* signature, uint32_t signatureLength, void** out,
                                 uint32_t* outLength, int flags, const void* data, uint32_t dataLength);
MESPRO_API int GetSignatureCount(void* ctx);
MESPRO_API int GetSignatureStatus(void* ctx, int index);
MESPRO_API void FreeSignCTX(void* ctx);
MESPRO_API void* GetCipherCTX(void);
MESPRO_API int AddRecipient(void* ctx, int kind, const void* cert, uint32_t length);
MESPRO_API int EncryptBuffer(void* ctx, const void* data, uint32_t length, void** out, uint32_t* outLength);
MESPRO_API int DecryptBuffer(const void* data, uint32_t length, void** out, uint32_t* outLength);
MESPRO_API void FreeCipherCTX(void* ctx);
MESPRO_API void FreeBuffer(void* buffer);
MESPRO_API int GetMessageProLastError(void);

#ifdef __cplusplus
}
#endif

#endif

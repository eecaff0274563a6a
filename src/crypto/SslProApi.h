#pragma once
// The SSL library's procedures as the binding calls them, through the
// addresses the loader found. Call them only while the library's bit of
// g_fInitializedCryptLibs is set. Handles are the library's, opaque here.
#include <cstdint>

namespace qxa {

namespace QCRYPTO {

namespace sp {

// Asked for a password: into the buffer (size bytes), its length as the answer.
using PasswordCallback = int (*)(char* buffer, int size, int flag, void* user);

void FreeString(char* text);
void* PSENew();
int PSESetPath(void* pse, const char* path);
int PSESetPasswdCallback(void* pse, PasswordCallback callback, void* user);
int PSERead(void* pse);
void PSEFree(void* pse);
void* PrivateKeyNew();
int PrivateKeySetPath(void* key, const char* path);
int PrivateKeySetPasswdCallback(void* key, PasswordCallback callback, void* user);
int PrivateKeySetPSE(void* key, void* pse);
int PrivateKeyRead(void* key);
void PrivateKeyFree(void* key);
void* CertNew();
int CertSetPath(void* cert, const char* path);
int CertRead(void* cert);
void CertFree(void* cert);
int CertPrivateKeyPair(void* cert, void* key);
int CertVerify(void* ctx, void* cert);
char* CertGetSerialNumber(void* cert, int hex);
char* CertGetNotBefore(void* cert, int flags);
char* CertGetNotAfter(void* cert, int flags);
void* SslCtxNew(int client);
void SslCtxFree(void* ctx);
int SslCtxSetCipherSuites(void* ctx, int suites);
int SslCtxSetVerifyFlags(void* ctx, uint32_t flags);
int SslCtxAddTrustedCA(void* ctx, void* cert);
int SslCtxAddCertPrivateKey(void* ctx, void* cert, void* key);
void* SslNew(void* ctx);
void SslFree(void* ssl);
int SslHandshake(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* outLength, int* alert);
int SslWrite(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* room);
int SslRead(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* outLength, int* alert);
int SslShutdown(void* ssl, int a, int b, int c);
int SslIsAlertFatal(int alert);
void* SslGetPeerCertificate(void* ssl);

}  // namespace sp

// True when the loader has the SSL library in place.
bool SslProLoaded();

}  // namespace QCRYPTO

}  // namespace qxa

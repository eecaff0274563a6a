/*
 * Gives the SSL library's procedures ordinary C++ signatures: a wrapper in sp names a procedure,
 * Proc turns its address into a typed function pointer, and the arguments go through unchanged.
 * The library's answer comes back as it is. The wrappers keep no state, check no argument and
 * interpret no result, so the order of calls and the release of handles rest with the caller.
 * SslProLoaded reads the flag word the caller has to consult first; the wrappers do not look at it
 * themselves.
 */
#include "crypto/SslProApi.h"

#include "crypto/CryptLibs.h"

namespace qxa {

namespace QCRYPTO {

namespace {
// F is not checked against the procedure: a PFN_ type whose parameters or result differ from the
// library's still compiles, and calling through it is undefined behaviour. The address is asked
// for again at each call, so no pointer is held here between calls.
template <typename F>
F Proc(SslProProc proc) {
    return reinterpret_cast<F>(SslProAddress(proc));
}

using PFN_New = void* (*)();
using PFN_Free = void (*)(void*);
using PFN_SetPath = int (*)(void*, const char*);
using PFN_SetCallback = int (*)(void*, sp::PasswordCallback, void*);
using PFN_One = int (*)(void*);
using PFN_Two = int (*)(void*, void*);
using PFN_Three = int (*)(void*, void*, void*);
using PFN_Text = char* (*)(void*, int);
using PFN_FreeString = void (*)(char*);
using PFN_CtxNew = void* (*)(int);
using PFN_CtxInt = int (*)(void*, int);
using PFN_CtxFlags = int (*)(void*, uint32_t);
using PFN_Handshake = int (*)(void*, const void*, uint32_t, void*, uint32_t*, int*);
using PFN_Write = int (*)(void*, const void*, uint32_t, void*, uint32_t*);
using PFN_Shutdown = int (*)(void*, int, int, int);
using PFN_IsAlertFatal = int (*)(int);
using PFN_Peer = void* (*)(void*);
}  // namespace

namespace sp {

void FreeString(char* text) { Proc<PFN_FreeString>(SP_FreeString)(text); }
void* PSENew() { return Proc<PFN_New>(SP_PSENew)(); }
int PSESetPath(void* pse, const char* path) { return Proc<PFN_SetPath>(SP_PSESetPath)(pse, path); }
// The callback and user go on as they are; nothing here copies or keeps what user points to.
int PSESetPasswdCallback(void* pse, PasswordCallback callback, void* user) {
    return Proc<PFN_SetCallback>(SP_PSESetPasswdCallback)(pse, callback, user);
}
int PSERead(void* pse) { return Proc<PFN_One>(SP_PSERead)(pse); }
void PSEFree(void* pse) { Proc<PFN_Free>(SP_PSEFree)(pse); }
void* PrivateKeyNew() { return Proc<PFN_New>(SP_PrivateKeyNew)(); }
int PrivateKeySetPath(void* key, const char* path) { return Proc<PFN_SetPath>(SP_PrivateKeySetPath)(key, path); }
int PrivateKeySetPasswdCallback(void* key, PasswordCallback callback, void* user) {
    return Proc<PFN_SetCallback>(SP_PrivateKeySetPasswdCallback)(key, callback, user);
}
int PrivateKeySetPSE(void* key, void* pse) { return Proc<PFN_Two>(SP_PrivateKeySetPSE)(key, pse); }
int PrivateKeyRead(void* key) { return Proc<PFN_One>(SP_PrivateKeyRead)(key); }
void PrivateKeyFree(void* key) { Proc<PFN_Free>(SP_PrivateKeyFree)(key); }
void* CertNew() { return Proc<PFN_New>(SP_CertNew)(); }
int CertSetPath(void* cert, const char* path) { return Proc<PFN_SetPath>(SP_CertSetPath)(cert, path); }
int CertRead(void* cert) { return Proc<PFN_One>(SP_CertRead)(cert); }
void CertFree(void* cert) { Proc<PFN_Free>(SP_CertFree)(cert); }
int CertPrivateKeyPair(void* cert, void* key) { return Proc<PFN_Two>(SP_CertPrivateKeyPair)(cert, key); }
// Handles are all void*, so the compiler accepts them swapped: the context comes first here, while
// CertPrivateKeyPair takes the certificate first.
int CertVerify(void* ctx, void* cert) { return Proc<PFN_Two>(SP_CertVerify)(ctx, cert); }
// The three text getters share PFN_Text, although the int means hex here and flags in the other
// two.
char* CertGetSerialNumber(void* cert, int hex) { return Proc<PFN_Text>(SP_CertGetSerialNumber)(cert, hex); }
char* CertGetNotBefore(void* cert, int flags) { return Proc<PFN_Text>(SP_CertGetNotBefore)(cert, flags); }
char* CertGetNotAfter(void* cert, int flags) { return Proc<PFN_Text>(SP_CertGetNotAfter)(cert, flags); }
void* SslCtxNew(int client) { return Proc<PFN_CtxNew>(SP_SslCtxNew)(client); }
void SslCtxFree(void* ctx) { Proc<PFN_Free>(SP_SslCtxFree)(ctx); }
int SslCtxSetCipherSuites(void* ctx, int suites) { return Proc<PFN_CtxInt>(SP_SslCtxSetCipherSuites)(ctx, suites); }
int SslCtxSetVerifyFlags(void* ctx, uint32_t flags) { return Proc<PFN_CtxFlags>(SP_SslCtxSetVerifyFlags)(ctx, flags); }
int SslCtxAddTrustedCA(void* ctx, void* cert) { return Proc<PFN_Two>(SP_SslCtxAddTrustedCA)(ctx, cert); }
int SslCtxAddCertPrivateKey(void* ctx, void* cert, void* key) {
    return Proc<PFN_Three>(SP_SslCtxAddCertPrivateKey)(ctx, cert, key);
}
void* SslNew(void* ctx) { return Proc<PFN_Peer>(SP_SslNew)(ctx); }
void SslFree(void* ssl) { Proc<PFN_Free>(SP_SslFree)(ssl); }
int SslHandshake(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* outLength, int* alert) {
    return Proc<PFN_Handshake>(SP_SslHandshake)(ssl, in, inLength, out, outLength, alert);
}
// Has no alert parameter, hence a pointer type of its own.
int SslWrite(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* room) {
    return Proc<PFN_Write>(SP_SslWrite)(ssl, in, inLength, out, room);
}
// Uses PFN_Handshake because its parameter list equals that of SslHandshake; a change to that type
// affects both calls.
int SslRead(void* ssl, const void* in, uint32_t inLength, void* out, uint32_t* outLength, int* alert) {
    return Proc<PFN_Handshake>(SP_SslRead)(ssl, in, inLength, out, outLength, alert);
}
int SslShutdown(void* ssl, int a, int b, int c) { return Proc<PFN_Shutdown>(SP_SslShutdown)(ssl, a, b, c); }
int SslIsAlertFatal(int alert) { return Proc<PFN_IsAlertFatal>(SP_SslIsAlertFatal)(alert); }
void* SslGetPeerCertificate(void* ssl) { return Proc<PFN_Peer>(SP_SslGetPeerCertificate)(ssl); }

}  // namespace sp

// Tests one bit of the word, so bits set for other libraries do not count. The answer describes
// the moment of the load only.
bool SslProLoaded() { return (g_fInitializedCryptLibs.load() & QC_CRYPTLIBTYPE_SSLPRO) != 0; }

}  // namespace QCRYPTO

}  // namespace qxa

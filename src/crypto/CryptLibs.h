#pragma once
// The two outside crypto libraries, loaded by file name when the library starts
// and their procedures found by name: the message-protection library (PKCS #7
// envelopes and signatures, kinds 4 and 5) and the SSL library (kind 5).
// `g_fInitializedCryptLibs` says which are in place; the provider classes ask
// it before they call a procedure.
//
// Start-up runs InitCryptLibs on one thread before any other crypto work; the
// bits and the tables are only read afterwards.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qxa {

namespace QCRYPTO {

// Bits of g_fInitializedCryptLibs and flags of InitCryptLibs.
inline constexpr uint32_t QC_CRYPTLIBTYPE_COM = 1;
inline constexpr uint32_t QC_CRYPTLIBTYPE_MSGPRO = 2;
inline constexpr uint32_t QC_CRYPTLIBTYPE_SSLPRO = 4;

extern std::atomic<uint32_t> g_fInitializedCryptLibs;

// The libraries' file names: settings whose defaults are these names, found
// the way the system's loader finds a library (beside this library when it is
// installed). The environment variables QXA_MESPRO_LIBRARY and
// QXA_SSLPRO_LIBRARY, read at start-up, replace them; so does a call below.
inline constexpr const char* kDefaultMsgProLibrary = "libmespro.so";
inline constexpr const char* kDefaultSslProLibrary = "libsslpro.so";
std::string MsgProLibraryName();
std::string SslProLibraryName();
// An empty name restores the default. Only before InitCryptLibs.
void SetMsgProLibraryName(const std::string& fileName);
void SetSslProLibraryName(const std::string& fileName);

// 0 for success. Bit 1: nothing to start on this platform, the bit is set.
// Bit 2: seeds the random source, loads the message-protection library (its
// code when that fails) and calls PKCS7Init (its answer when not 0). Bit 4:
// loads the SSL library; -1 when that fails or SPRO_Init answers 0. A failure
// of bit 2 returns before bit 4 is tried.
int32_t InitCryptLibs(uint32_t flags);
// 0, 0x2000000F (the file cannot be loaded) or 0x20000010 (a procedure is missing).
uint32_t LoadMsgProLib();
// 0, 0x20000011 or 0x20000012.
uint32_t LoadSslProLib();
// Undoes what the bits say (PKCS7Final, SPRO_Close, the unloads) and clears them.
void FreeCryptLibs();
uint32_t UnloadMsgProLib();
uint32_t UnloadSslProLib();
// What the last load of each library answered (0 also before any load): a
// provider that finds its library missing reports this.
uint32_t MsgProLoadResult();
uint32_t SslProLoadResult();

// The message-protection procedures in the order they are looked up.
enum MsgProProc : uint32_t {
    MP_FreeBuffer,
    MP_AddPSEPrivateKeyFromBufferEx,
    MP_AddCertificateFromBuffer,
    MP_DecryptBuffer,
    MP_ClearPrivateKeys,
    MP_GetCertificateInfoBufferEx,
    MP_FreeCertificateInfo,
    MP_GetSignCTX,
    MP_AddSigner,
    MP_CheckBufferSignEx,
    MP_GetSignatureCount,
    MP_GetSignatureStatus,
    MP_FreeSignCTX,
    MP_AddCAFromBuffer,
    MP_GetCipherCTX,
    MP_AddRecipient,
    MP_EncryptBuffer,
    MP_ClearCertificates,
    MP_ClearCAs,
    MP_FreeCipherCTX,
    MP_PKCS7Init,
    MP_PKCS7Final,
    MP_SignBufferEx,
    MP_GetMessageProLastError,
    MP_SetCertificateVerifyFlags,
    MP_PROC_COUNT
};
extern const char* const kMsgProProcNames[MP_PROC_COUNT];
// Tried when "GetMessageProLastError" is missing.
inline constexpr const char* kMsgProLastErrorFallback = "_GetMessageProLastError@0";

// The SSL procedures in the order they are looked up.
enum SslProProc : uint32_t {
    SP_FreeString,
    SP_SslShutdown,
    SP_SslHandshake,
    SP_SslFree,
    SP_SslRead,
    SP_CertGetNotAfter,
    SP_SslHaveReadData,
    SP_SslWrite,
    SP_SslNew,
    SP_Close,
    SP_Init,
    SP_CertGetNotBefore,
    SP_CertGetSerialNumber,
    SP_PrivateKeyFree,
    SP_PSEFree,
    SP_SslCtxAddCertPrivateKey,
    SP_CertVerify,
    SP_CertPrivateKeyPair,
    SP_CRLFree,
    SP_SslCtxAddCRL,
    SP_CRLRead,
    SP_CRLNew,
    SP_CertFree,
    SP_SslCtxAddTrustedCA,
    SP_CertRead,
    SP_CertSetPath,
    SP_CertNew,
    SP_PrivateKeyRead,
    SP_PrivateKeySetPSE,
    SP_PrivateKeySetPasswdCallback,
    SP_PrivateKeySetPath,
    SP_PrivateKeyNew,
    SP_PSERead,
    SP_PSESetPasswdCallback,
    SP_PSESetPath,
    SP_PSENew,
    SP_SslCtxSetVerifyFlags,
    SP_SslCtxFree,
    SP_SslCtxNew,
    SP_SslIsAlertFatal,
    SP_SslCtxSetCipherSuites,
    SP_CRLSetPath,
    SP_SslGetPeerCertificate,
    SP_GetErrorString,
    SP_PROC_COUNT
};
extern const char* const kSslProProcNames[SP_PROC_COUNT];

// The address found for a procedure (null before loading, after unloading and
// for a procedure after the first missing one).
void* MsgProAddress(MsgProProc proc);
void* SslProAddress(SslProProc proc);

// The look-up rule of both loaders: the names in order, each address stored
// as it is found; false at the first name missing (after the fallback name for
// the entry at fallbackIndex), the addresses found before it staying set.
bool FindProcs(const std::function<void*(const char*)>& lookup, const char* const* names, std::size_t count,
               std::size_t fallbackIndex, const char* fallbackName, void** addresses);

}  // namespace QCRYPTO

}  // namespace qxa

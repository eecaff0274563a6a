#pragma once
// The message-protection library's procedures as the bindings call them,
// through the addresses the loader found. Call them only while the library's
// bit of g_fInitializedCryptLibs is set.
#include <cstdint>

namespace qxa {

namespace QCRYPTO {

namespace mp {

// The library's certificate information record.
struct CertInfo {
    uint32_t version;
    uint32_t reserved;
    char* serial;     // hexadecimal
    char* notBefore;  // "dd.mm.yyyy hh:mm:ss"
    char* notAfter;
};

using PFN_AddPSEPrivateKeyFromBufferEx = int (*)(const char*, const char*, const void*, uint32_t, int);
using PFN_AddBuffer = int (*)(const void*, uint32_t);
using PFN_Clear = void (*)();
using PFN_SetCertificateVerifyFlags = int (*)(int);
using PFN_GetCertificateInfoBufferEx = int (*)(const void*, uint32_t, CertInfo**);
using PFN_FreeCertificateInfo = void (*)(CertInfo*);
using PFN_GetContext = void* (*)();
using PFN_FreeContext = void (*)(void*);
using PFN_AddParty = int (*)(void*, int, const void*, uint32_t);
using PFN_SignBufferEx = int (*)(void*, const void*, uint32_t, void**, uint32_t*, int);
using PFN_CheckBufferSignEx = int (*)(void*, const void*, uint32_t, void**, uint32_t*, int, const void*, uint32_t);
using PFN_GetSignatureCount = int (*)(void*);
using PFN_GetSignatureStatus = int (*)(void*, int);
using PFN_EncryptBuffer = int (*)(void*, const void*, uint32_t, void**, uint32_t*);
using PFN_DecryptBuffer = int (*)(const void*, uint32_t, void**, uint32_t*);
using PFN_FreeBuffer = void (*)(void*);
using PFN_GetMessageProLastError = int (*)();

int AddPSEPrivateKeyFromBufferEx(const char* psePath, const char* password, const void* key, uint32_t length,
                                 int flags);
int AddCertificateFromBuffer(const void* cert, uint32_t length);
int AddCAFromBuffer(const void* cert, uint32_t length);
void ClearPrivateKeys();
void ClearCertificates();
void ClearCAs();
int SetCertificateVerifyFlags(int flags);
int GetCertificateInfoBufferEx(const void* cert, uint32_t length, CertInfo** info);
void FreeCertificateInfo(CertInfo* info);
void* GetSignCTX();
int AddSigner(void* ctx, int kind, const void* cert, uint32_t length);
int SignBufferEx(void* ctx, const void* data, uint32_t length, void** out, uint32_t* outLength, int detached);
int CheckBufferSignEx(void* ctx, const void* signature, uint32_t signatureLength, void** out, uint32_t* outLength,
                      int flags, const void* data, uint32_t dataLength);
int GetSignatureCount(void* ctx);
int GetSignatureStatus(void* ctx, int index);
void FreeSignCTX(void* ctx);
void* GetCipherCTX();
int AddRecipient(void* ctx, int kind, const void* cert, uint32_t length);
int EncryptBuffer(void* ctx, const void* data, uint32_t length, void** out, uint32_t* outLength);
int DecryptBuffer(const void* data, uint32_t length, void** out, uint32_t* outLength);
void FreeCipherCTX(void* ctx);
void FreeBuffer(void* buffer);
int GetMessageProLastError();

}  // namespace mp

// True when the loader has the message-protection library in place.
bool MsgProLoaded();

// A library answer as a result code: e + 0x20000013, or the library's last
// error + 0x20000013 when that sum is 0.
uint32_t MsgProCode(int answer);

}  // namespace QCRYPTO

}  // namespace qxa

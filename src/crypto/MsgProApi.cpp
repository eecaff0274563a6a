#include "crypto/MsgProApi.h"

#include "crypto/CryptLibs.h"
#include "crypto/CryptoError.h"

namespace qxa {

namespace QCRYPTO {

namespace {
template <typename F>
F Proc(MsgProProc proc) {
    return reinterpret_cast<F>(MsgProAddress(proc));
}
}  // namespace

namespace mp {

int AddPSEPrivateKeyFromBufferEx(const char* psePath, const char* password, const void* key, uint32_t length,
                                 int flags) {
    return Proc<PFN_AddPSEPrivateKeyFromBufferEx>(MP_AddPSEPrivateKeyFromBufferEx)(psePath, password, key, length,
                                                                                   flags);
}
int AddCertificateFromBuffer(const void* cert, uint32_t length) {
    return Proc<PFN_AddBuffer>(MP_AddCertificateFromBuffer)(cert, length);
}
int AddCAFromBuffer(const void* cert, uint32_t length) { return Proc<PFN_AddBuffer>(MP_AddCAFromBuffer)(cert, length); }
void ClearPrivateKeys() { Proc<PFN_Clear>(MP_ClearPrivateKeys)(); }
void ClearCertificates() { Proc<PFN_Clear>(MP_ClearCertificates)(); }
void ClearCAs() { Proc<PFN_Clear>(MP_ClearCAs)(); }
int SetCertificateVerifyFlags(int flags) {
    return Proc<PFN_SetCertificateVerifyFlags>(MP_SetCertificateVerifyFlags)(flags);
}
int GetCertificateInfoBufferEx(const void* cert, uint32_t length, CertInfo** info) {
    return Proc<PFN_GetCertificateInfoBufferEx>(MP_GetCertificateInfoBufferEx)(cert, length, info);
}
void FreeCertificateInfo(CertInfo* info) { Proc<PFN_FreeCertificateInfo>(MP_FreeCertificateInfo)(info); }
void* GetSignCTX() { return Proc<PFN_GetContext>(MP_GetSignCTX)(); }
int AddSigner(void* ctx, int kind, const void* cert, uint32_t length) {
    return Proc<PFN_AddParty>(MP_AddSigner)(ctx, kind, cert, length);
}
int SignBufferEx(void* ctx, const void* data, uint32_t length, void** out, uint32_t* outLength, int detached) {
    return Proc<PFN_SignBufferEx>(MP_SignBufferEx)(ctx, data, length, out, outLength, detached);
}
int CheckBufferSignEx(void* ctx, const void* signature, uint32_t signatureLength, void** out, uint32_t* outLength,
                      int flags, const void* data, uint32_t dataLength) {
    return Proc<PFN_CheckBufferSignEx>(MP_CheckBufferSignEx)(ctx, signature, signatureLength, out, outLength, flags,
                                                             data, dataLength);
}
int GetSignatureCount(void* ctx) { return Proc<PFN_GetSignatureCount>(MP_GetSignatureCount)(ctx); }
int GetSignatureStatus(void* ctx, int index) { return Proc<PFN_GetSignatureStatus>(MP_GetSignatureStatus)(ctx, index); }
void FreeSignCTX(void* ctx) { Proc<PFN_FreeContext>(MP_FreeSignCTX)(ctx); }
void* GetCipherCTX() { return Proc<PFN_GetContext>(MP_GetCipherCTX)(); }
int AddRecipient(void* ctx, int kind, const void* cert, uint32_t length) {
    return Proc<PFN_AddParty>(MP_AddRecipient)(ctx, kind, cert, length);
}
int EncryptBuffer(void* ctx, const void* data, uint32_t length, void** out, uint32_t* outLength) {
    return Proc<PFN_EncryptBuffer>(MP_EncryptBuffer)(ctx, data, length, out, outLength);
}
int DecryptBuffer(const void* data, uint32_t length, void** out, uint32_t* outLength) {
    return Proc<PFN_DecryptBuffer>(MP_DecryptBuffer)(data, length, out, outLength);
}
void FreeCipherCTX(void* ctx) { Proc<PFN_FreeContext>(MP_FreeCipherCTX)(ctx); }
void FreeBuffer(void* buffer) { Proc<PFN_FreeBuffer>(MP_FreeBuffer)(buffer); }
int GetMessageProLastError() { return Proc<PFN_GetMessageProLastError>(MP_GetMessageProLastError)(); }

}  // namespace mp

bool MsgProLoaded() { return (g_fInitializedCryptLibs.load() & QC_CRYPTLIBTYPE_MSGPRO) != 0; }

uint32_t MsgProCode(int answer) {
    uint32_t code = static_cast<uint32_t>(answer) + QC_MP_BASE;
    if (code == 0) code = static_cast<uint32_t>(mp::GetMessageProLastError()) + QC_MP_BASE;
    return code;
}

}  // namespace QCRYPTO

}  // namespace qxa

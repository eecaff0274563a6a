#pragma once
// Creation of the provider objects by crypto kind. Which classes exist is
// decided here alone; a kind whose provider is not available on this build
// gets an object whose every operation records "NOT_IMPLEMENTED" with
// 0x2000000A under the provider's own class name, so the failure reaches the
// user through the usual error text.
#include <cstdint>
#include <memory>

#include "crypto/CryptoInterfaces.h"

namespace qxa {

namespace QCRYPTO {

// Crypto kinds (the `type` names of the crypto settings).
enum CryptoKind : uint32_t {
    KIND_NONE = 0,           // "NONE": the built-in cipher, no context
    KIND_MS = 1,             // "MS"
    KIND_CP = 2,             // "CP"
    KIND_SC = 3,             // "SC"
    KIND_MP = 4,             // "MP"
    KIND_MPSSL = 5,          // "MPSSL"
    KIND_CPBB = 6,           // "CPBB"
    KIND_CPBB_2012_256 = 7,  // "CPBB_2012_256"
    KIND_CPBB_2012_512 = 8,  // "CPBB_2012_512"
};

// The session object of a kind (reset, no own-key object yet), or null for a
// kind without a session class.
std::unique_ptr<ICRYPTO> CreateSessionCrypto(uint32_t kind);

// Each makes the own-key object and runs its initialisation; the object is
// handed out even when that fails, so its error can be read. Returns the
// initialisation's result. `time` (may be null) is the moment the certificate
// must be valid at.
uint32_t CreateMyCryptoMS(std::unique_ptr<IMyCRYPTO>& out, const char* keyId, const char* keyDirectory,
                          const char* password, SystemTime* time);
uint32_t CreateMyCryptoCP(std::unique_ptr<IMyCRYPTO>& out, const char* containerName, SystemTime* time);
uint32_t CreateMyCryptoSC(std::unique_ptr<IMyCRYPTO>& out, const char* keyId, SystemTime* time);
uint32_t CreateMyCryptoCPCA(std::unique_ptr<IMyCRYPTO>& out, const char* storeName, const char* serial,
                            SystemTime* time);
uint32_t CreateMyCryptoMP(std::unique_ptr<IMyCRYPTO>& out, const char* keyStorePath, const char* caCertFile,
                          const char* certFile, const char* privateKeyFile, SystemTime* time);
uint32_t CreateMyCryptoSSL(std::unique_ptr<IMyCRYPTO>& out, const char* keyStorePath, const char* privateKeyFile,
                           const char* certFile, const char* caCertFile, uint32_t serverFlag, const char* keyPassword,
                           uint32_t keyPasswordLength, const char* keyStorePassword, uint32_t keyStorePasswordLength,
                           SystemTime* time);

// The crypto kind of a store certificate's key, -1 when the certificate is not found.
int32_t getCertStoreKind(const char* storeName, const char* serial);

}  // namespace QCRYPTO

}  // namespace qxa

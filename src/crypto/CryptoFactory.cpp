/*
 * Maps a crypto kind to its concrete session class and builds own-key objects for the context.
 * Each CreateMyCrypto function makes an object, runs the one init method that fits its kind, then
 * moves the object into the caller's pointer whatever the result. The caller therefore has to test
 * the returned code, not the pointer, before it attaches the key to a session.
 */
#include "crypto/CryptoFactory.h"

#include "crypto/CryptoWin.h"
#include "crypto/MsgProCrypto.h"
#include "crypto/MyCryptoWin.h"
#include "crypto/SslCrypto.h"

namespace qxa {

namespace QCRYPTO {
// Six kinds share cQCryptoWin, which is not told the kind here: it asks the attached own-key
// object for it later. Kind 0 and unknown numbers give null, which CCryptoContext::Begin turns
// into a failure.
std::unique_ptr<ICRYPTO> CreateSessionCrypto(uint32_t kind) {
    switch (kind) {
        case KIND_MS:
        case KIND_CP:
        case KIND_SC:
        case KIND_CPBB:
        case KIND_CPBB_2012_256:
        case KIND_CPBB_2012_512: return std::make_unique<cQCryptoWin>();
        case KIND_MP: return std::make_unique<cQCryptoMsgPro>();
        case KIND_MPSSL: return std::make_unique<cQCryptoSsl>();
        default: return nullptr;
    }
}

uint32_t CreateMyCryptoMS(std::unique_ptr<IMyCRYPTO>& out, const char* keyId, const char* keyDirectory,
                          const char* password, SystemTime* time) {
    // Kept under its concrete type because initMS is not part of IMyCRYPTO.
    auto object = std::make_unique<cQMyCryptoWin>();
    const uint32_t result = object->initMS(keyId, keyDirectory, password, time);
    // The result is saved before this move, since object is null afterwards. The assignment also
    // destroys whatever own-key object out held before.
    out = std::move(object);
    return result;
}

uint32_t CreateMyCryptoCP(std::unique_ptr<IMyCRYPTO>& out, const char* containerName, SystemTime* time) {
    auto object = std::make_unique<cQMyCryptoWin>();
    const uint32_t result = object->initCP(containerName, time);
    out = std::move(object);
    return result;
}

uint32_t CreateMyCryptoSC(std::unique_ptr<IMyCRYPTO>& out, const char* keyId, SystemTime* time) {
    auto object = std::make_unique<cQMyCryptoWin>();
    const uint32_t result = object->initSC(keyId, time);
    out = std::move(object);
    return result;
}

uint32_t CreateMyCryptoCPCA(std::unique_ptr<IMyCRYPTO>& out, const char* storeName, const char* serial,
                            SystemTime* time) {
    auto object = std::make_unique<cQMyCryptoWin>();
    const uint32_t result = object->initCPCA(storeName, serial, time);
    out = std::move(object);
    return result;
}

uint32_t CreateMyCryptoMP(std::unique_ptr<IMyCRYPTO>& out, const char* keyStorePath, const char* caCertFile,
                          const char* certFile, const char* privateKeyFile, SystemTime* time) {
    // As with the other kinds, a failed object still reaches out, because its error record holds
    // the only text about the failure.
    auto object = std::make_unique<cQMyCryptoMsgPro>();
    const uint32_t result = object->initMP(keyStorePath, caCertFile, certFile, privateKeyFile, time);
    out = std::move(object);
    return result;
}

uint32_t CreateMyCryptoSSL(std::unique_ptr<IMyCRYPTO>& out, const char* keyStorePath, const char* privateKeyFile,
                           const char* certFile, const char* caCertFile, uint32_t serverFlag, const char* keyPassword,
                           uint32_t keyPasswordLength, const char* keyStorePassword, uint32_t keyStorePasswordLength,
                           SystemTime* time) {
    auto object = std::make_unique<cQMyCryptoSsl>();
    const uint32_t result = object->initSSL(keyStorePath, privateKeyFile, certFile, caCertFile, serverFlag, keyPassword,
                                            keyPasswordLength, keyStorePassword, keyStorePasswordLength, time);
    out = std::move(object);
    return result;
}

}  // namespace QCRYPTO

}  // namespace qxa

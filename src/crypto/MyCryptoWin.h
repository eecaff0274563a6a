#pragma once
// The user's own key of the provider kinds 1-3 and 6-8 (cQMyCryptoWin): kind 1
// from the key files, opened afresh into memory at every initialisation; the
// GOST kinds from a container or a store certificate under the crypto root.
// Private keys stay in this object's memory and are never exported again.
#include <cstdint>

#include "crypto/CryptoInterfaces.h"
#include "crypto/CspCertificates.h"
#include "crypto/CspBlobs.h"

namespace qxa {

namespace QCRYPTO {

// The hash a kind signs and verifies with (SHA-1, or the engine's GOST hash); null when none.
const EVP_MD* DigestOfKind(uint32_t kind);

class cQMyCryptoWin final : public cQMyCryptoBase {
public:
    cQMyCryptoWin() { cQMyCryptoBase::reset(false); }
    ~cQMyCryptoWin() override { reset(true); }

    uint32_t initMS(const char* keyId, const char* keyDirectory, const char* password, SystemTime* time);
    uint32_t initCP(const char* containerName, SystemTime* time);
    uint32_t initSC(const char* keyId, SystemTime* time);
    uint32_t initCPCA(const char* storeName, const char* serial, SystemTime* time);
    // A peer that keeps its own key (the server's side of a session): the key
    // of a GOST kind given as it is, without a container or certificate.
    uint32_t initPeerKey(uint32_t kind, EVP_PKEY* key);

    uint32_t signData(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                      uint8_t steps) override;
    uint32_t getPublicKeyBlob(uint8_t* buffer, uint32_t* length) override;
    uint32_t genRandom(uint32_t length, uint8_t* buffer) override;
    void reset(bool release) override;

    // For the session object of the same family.
    bool HasProvider() const { return m_hCryptoProv; }
    EVP_PKEY* UserKey() const { return m_hUserKey.get(); }

private:
    uint32_t initContainer(uint32_t kind, const char* name, SystemTime* time, const char* func);
    csp::Cert getMyKeySetFromFile(const char* keyId, const char* password, const char* keyDirectory);
    void storeCertSerial(const X509* cert);
    // The user's certificate's serial number and periods; its end date into `time` when it is valid then.
    uint32_t TakeCertificate(const X509* cert, SystemTime* time, const char* func);
    uint32_t Fail(const char* func, const char* what, uint32_t code);

    bool m_hCryptoProv = false;  // a provider context is held (with or without a key)
    csp::PKey m_hUserKey;        // the exchange key, private part in memory only
};

}  // namespace QCRYPTO

}  // namespace qxa

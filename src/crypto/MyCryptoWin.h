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

class cQMyCryptoWin final : public cQMyCryptoBase {
public:
    cQMyCryptoWin() { cQMyCryptoBase::reset(false); }
    ~cQMyCryptoWin() override { reset(true); }

    uint32_t initMS(const char* keyId, const char* keyDirectory, const char* password, SystemTime* time);
    uint32_t initCP(const char* containerName, SystemTime* time);
    uint32_t initSC(const char* keyId, SystemTime* time);
    uint32_t initCPCA(const char* storeName, const char* serial, SystemTime* time);

    uint32_t signData(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                      uint8_t steps) override;
    uint32_t getPublicKeyBlob(uint8_t* buffer, uint32_t* length) override;
    uint32_t genRandom(uint32_t length, uint8_t* buffer) override;
    void reset(bool release) override;

    // For the session object of the same family.
    bool HasProvider() const { return m_hCryptoProv; }
    EVP_PKEY* UserKey() const { return m_hUserKey.get(); }

private:
    csp::Cert getMyKeySetFromFile(const char* keyId, const char* password, const char* keyDirectory);
    void storeCertSerial(const X509* cert);
    uint32_t StoreAndValidatePeriods(const X509* cert, const SystemTime* time, const char* func);
    uint32_t Fail(const char* func, const char* what, uint32_t code);
    uint32_t NotAvailable(const char* func, const char* what);

    bool m_hCryptoProv = false;  // a provider context is held (with or without a key)
    csp::PKey m_hUserKey;        // the exchange key, private part in memory only
};

}  // namespace QCRYPTO

}  // namespace qxa

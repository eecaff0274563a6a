#pragma once
// The session crypto of the provider kinds 1-3 and 6-8 (cQCryptoWin): the
// peer's public key from its certificate, the session key wrapped for a peer
// and unwrapped from one, the packet cipher with its one vector per packet,
// and the checks of the peer's signatures. It works with the keys of the
// attached cQMyCryptoWin, which it does not own.
#include <array>
#include <cstdint>
#include <optional>

#include "crypto/CryptoInterfaces.h"
#include "crypto/CspBlobs.h"
#include "crypto/CspKeys.h"
#include "crypto/GostCipher.h"

namespace qxa {

namespace QCRYPTO {

class cQMyCryptoWin;

class cQCryptoWin final : public cQCryptoBase {
public:
    cQCryptoWin() { reset(false); }
    ~cQCryptoWin() override { reset(true); }

    uint32_t initSvr(IMyCRYPTO* own, const char* certFile, const char* unused) override;
    uint32_t initCln(IMyCRYPTO* own, const char* storeName) override;
    uint32_t initTempClnCA(IMyCRYPTO* own, const char* serial, const char* storeName) override;
    uint32_t exportSessionKey(const uint8_t* peerKey, uint32_t peerKeyLength, uint8_t* out,
                              uint32_t* outLength) override;
    uint32_t getPublicKeyBlob(uint8_t* buffer, uint32_t* length) override;
    uint32_t importSessionKey(const uint8_t* blob) override;
    uint32_t encrypt(uint8_t* buffer, uint32_t* length) override;
    uint32_t decrypt(uint8_t* buffer, uint32_t* length, uint32_t* flags) override;
    uint32_t verifySign(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength,
                        uint8_t steps) override;
    uint32_t verifyReplica(const char* certId, const uint8_t* data, uint32_t length, const uint8_t* signature,
                           uint32_t signatureLength, SystemTime* time) override;
    uint32_t setPublicKey(const char* certId, SystemTime* time) override;
    void reset(bool release) override;
    uint32_t getBlockLen() override;
    uint32_t VerifyClientCert(const char*, SystemTime*) override {
        return NotImplemented("cQCryptoWin", "VerifyClientCert");
    }
    uint32_t SSL_LoadCerts(const char*, const char*) override { return NotImplemented("cQCryptoWin", "SSL_LoadCerts"); }

    // The key that wraps the session key for the peer of this blob, or none
    // (the failure recorded under "cQCryptoWin::getExchangeKey").
    csp::PKey getExchangeKey(const uint8_t* peerBlob, uint32_t size);
    // The same from the peer's certificate key held here.
    csp::PKey getExchangeKey();
    // The working key of a packet: the session key itself for kind 1.
    const csp::TripleDesKey* getSessionKey();
    // The working key of the Crypto-Pro kinds (2, 6-8): a duplicate of the
    // session key, renewed for the first use and after every 100 uses.
    csp::GostMeshingCfb* getGostSessionKey();
    uint16_t TempKeyUses() const { return m_nTempKeyUses; }

private:
    uint32_t Fail(const char* func, const char* what, uint32_t code);
    cQMyCryptoWin* Attachable(IMyCRYPTO* own, const char* func);
    uint32_t TakePeerKey(const X509* cert, const char* func);
    uint32_t ExportGostSessionKey(EVP_PKEY* peer, uint8_t* out, uint32_t capacity, uint32_t* outLength);
    uint32_t ImportGostSessionKey(const uint8_t* blob, uint32_t n);
    bool OwnKindIsGost() const;
    bool OwnKindMeshes() const;

    cQMyCryptoWin* m_myCrypto = nullptr;
    csp::PKey m_hPublicKey;
    std::optional<csp::TripleDesKey> m_hSessionKey;  // kind 1
    std::optional<csp::GostKey> m_hGostSessionKey;   // the GOST kinds
    std::optional<csp::GostMeshingCfb> m_hTempKey;
    std::array<uint8_t, 8> m_IV{};
    char m_szStore[260]{};
    uint16_t m_nTempKeyUses = 0;
};

}  // namespace QCRYPTO

}  // namespace qxa

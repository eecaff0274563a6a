#pragma once
// The crypto context of one connection that uses a crypto provider: the crypto
// kind bound to its session object (ICRYPTO) and own-key object (IMyCRYPTO),
// with the last result of each side. It has no crypto logic of its own: each
// operation forwards to one object and records that object's result.
//
// Used by one connection's WorkUp thread only; no lock.
#include <cstdint>
#include <memory>
#include <string>

#include "crypto/CryptoFactory.h"
#include "crypto/CryptoInterfaces.h"

namespace qxa {

class CCryptoContext {
public:
    // Result of an initialisation when the kind has no session class.
    static constexpr uint32_t kNoSessionObject = 0xFFFFFFFFu;  // -1

    CCryptoContext() = default;
    CCryptoContext(const CCryptoContext&) = delete;
    CCryptoContext& operator=(const CCryptoContext&) = delete;
    ~CCryptoContext() { Release(); }

    // Each sets the kind, makes the session object and the own-key object, and
    // attaches the own key to the session when its initialisation succeeded.
    // Returns kNoSessionObject, else ownResult when not 0, else sessionResult.
    // Certificates are checked against the current time.
    uint32_t InitMS(const char* keyId, const char* password, const char* keyDirectory, const char* serverCertFile);
    uint32_t InitCP(const char* containerName, const char* serverCertFile);
    uint32_t InitSC(const char* keyId, const char* serverCertFile);
    // Kinds 6, 7 and 8: the context's kind becomes 6.
    uint32_t InitCPCA(const char* storeName, const char* serial, const char* serverCertFile);
    uint32_t InitMP(const char* keyStorePath, const char* privateKeyFile, const char* certFile, const char* caCertFile);
    uint32_t InitSSL(const char* keyStorePath, const char* privateKeyFile, const char* certFile, const char* caCertFile,
                     const char* password);

    // Forwarding; a missing object answers 0x20000001 (no crypto context).
    uint32_t Sign(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength, uint8_t steps);
    uint32_t GetPublicKeyBlob(uint8_t* buffer, uint32_t* length);
    uint32_t GetCertSerial(uint8_t* buffer, uint32_t* length);
    int GetValidity(int64_t* begin, int64_t* end);
    uint32_t ImportSessionKey(const uint8_t* blob);
    uint32_t Handshake(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t* outputLength);

    // Kinds 2, 4, 6, 7, 8: the session cipher returns as many bytes as it gets, so
    // a 7-byte header stays 7 bytes; for the others it becomes one 8-byte block.
    bool UsesHeaderByte() const;

    // One line per failing side, own key first: "func: what: text\n". Empty
    // when both results are 0. Never contains key material.
    std::string GetErrorText() const;

    // Deletes the session object, then the own-key object. Safe twice.
    void Release();

    uint32_t kind = 0;
    uint32_t ownResult = 0;
    uint32_t sessionResult = 0;
    // Declared in this order so that the session object, which points at the
    // own-key object, is destroyed first.
    std::unique_ptr<QCRYPTO::IMyCRYPTO> own;
    std::unique_ptr<QCRYPTO::ICRYPTO> session;
    // The provider type of the own key (kinds 1-3 and 6-8, from the kind's
    // provider table; 0 for the others and until the own key is open): the
    // login announces it for kind 2 when the session asks for it.
    uint32_t providerType = 0;
    // Kinds 6-8: the kind the certificate's key provider indicates; -1 when the
    // certificate is not found; 0 otherwise.
    int32_t certKind = 0;

private:
    // The common start of every initialisation: kind, session object, result reset.
    bool Begin(uint32_t newKind);
    uint32_t Finish() const { return ownResult ? ownResult : sessionResult; }
};

}  // namespace qxa

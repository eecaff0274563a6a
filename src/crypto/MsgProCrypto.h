#pragma once
// Crypto kind 4: the user's private key, certificate and CA certificate in
// files, PKCS #7 work done by the message-protection library, and the packets
// under the shared GOST 28147-89 cipher (gamma) with the session key that the
// server sends enveloped for the user's certificate.
//
// The library's added keys and certificates are per thread in our library;
// each operation adds what it needs, works and clears them on every path.
#include <cstdint>
#include <ctime>
#include <vector>

#include "crypto/CryptoInterfaces.h"

namespace qxa {

namespace QCRYPTO {

// Bytes read from a file, wiped when they go (a private key among them).
class FileContents {
public:
    FileContents() = default;
    FileContents(const FileContents&) = delete;
    FileContents& operator=(const FileContents&) = delete;
    ~FileContents() { Free(); }
    // False for a file that cannot be read, is empty or larger than kMaxSize.
    bool Read(const char* path);
    void Assign(const uint8_t* bytes, uint32_t length);
    void Free();
    const uint8_t* data() const { return m_bytes.data(); }
    uint32_t size() const { return static_cast<uint32_t>(m_bytes.size()); }
    bool empty() const { return m_bytes.empty(); }

    // Keys and certificates are small; anything larger is not one.
    static constexpr uint32_t kMaxSize = 1u << 20;

private:
    std::vector<uint8_t> m_bytes;
};

class cQMyCryptoMsgPro final : public cQMyCryptoBase {
public:
    cQMyCryptoMsgPro() { reset(false); }
    ~cQMyCryptoMsgPro() override { reset(true); }

    // An empty key store path is the server's side: only the CA certificate is read.
    uint32_t initMP(const char* psePath, const char* caCertFile, const char* certFile, const char* privateKeyFile,
                    SystemTime* time);
    uint32_t signData(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                      uint8_t steps) override;
    uint32_t getPublicKeyBlob(uint8_t* buffer, uint32_t* length) override;
    uint32_t genRandom(uint32_t length, uint8_t* buffer) override;
    void reset(bool release) override;

    const char* PsePath() const { return m_szPsePath; }
    const FileContents& CaCert() const { return m_pbCaCert; }
    const FileContents& Cert() const { return m_pbCert; }
    const FileContents& PrivateKey() const { return m_pbPrivateKey; }

private:
    uint32_t Fail(const char* operation, const char* step, uint32_t code);

    char m_szPsePath[64]{};
    FileContents m_pbCaCert;
    FileContents m_pbCert;
    FileContents m_pbPrivateKey;
};

class cQCryptoMsgPro final : public cQCryptoBase {
public:
    cQCryptoMsgPro() { reset(false); }
    ~cQCryptoMsgPro() override { reset(true); }

    uint32_t initSvr(IMyCRYPTO* own, const char* certPath, const char* caCertPath) override;
    uint32_t initCln(IMyCRYPTO* own, const char* clientCertPath) override;
    uint32_t initTempClnCA(IMyCRYPTO*, const char*, const char*) override;
    uint32_t exportSessionKey(const uint8_t* peerCert, uint32_t peerCertLength, uint8_t* out,
                              uint32_t* outLength) override;
    uint32_t getPublicKeyBlob(uint8_t* buffer, uint32_t* length) override;
    uint32_t importSessionKey(const uint8_t* blob) override;
    uint32_t encrypt(uint8_t* buffer, uint32_t* length) override;
    uint32_t decrypt(uint8_t* buffer, uint32_t* length, uint32_t* flags) override;
    uint32_t verifySign(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength,
                        uint8_t steps) override;
    uint32_t verifyReplica(const char* certFile, const uint8_t* data, uint32_t length, const uint8_t* signature,
                           uint32_t signatureLength, SystemTime* time) override;
    uint32_t setPublicKey(const char* certFile, SystemTime* time) override;
    void reset(bool release) override;
    uint32_t getBlockLen() override { return 0; }
    uint32_t VerifyClientCert(const char*, SystemTime*) override;
    uint32_t SSL_LoadCerts(const char*, const char*) override;

    // The importSessionKey envelope's bound: the length the number in its first
    // 4 bytes may give, itself included.
    static constexpr uint32_t kMaxEnvelope = 0xFFFF;

private:
    uint32_t Fail(const char* operation, const char* step, uint32_t code);
    // The peer certificate's serial number and period from the library.
    uint32_t TakePeerFacts(SystemTime* time, const char* operation);

    cQMyCryptoMsgPro* m_myCrypto = nullptr;
    FileContents m_pCerticateBlob;
    FileContents m_pbCaCert;
    uint8_t m_SessionKey[32]{};
    uint8_t m_Sync[8]{};
    bool m_hasSessionKey = false;
};

// The serial number (bytes in the text's order) and period of a certificate,
// from the library's information record; the library's answer, or its
// error number for a record whose texts are not of the library's form.
int GetMsgProCertInfo(const uint8_t* cert, uint32_t length, std::tm& begin, std::tm& end, std::vector<uint8_t>& serial);

// Opens the session key envelope with the own object's private key and
// certificate: 32 bytes of key into `key` (its room in/out, at least 32) and 8
// of synchro into `sync`. 0x20000009 for a room below 32; otherwise the
// library's answer (its error number 125 when the content is not 40 bytes).
int DecryptSessionKey(const cQMyCryptoMsgPro& own, const uint8_t* envelope, uint32_t length, uint8_t* key,
                      uint32_t* keyRoom, uint8_t* sync);

}  // namespace QCRYPTO

}  // namespace qxa

#pragma once
// Crypto kind 5: one TLS connection of the SSL library on the user's key,
// certificate and CA certificate, run through the login's RQ_HANDSHAKE
// steps; the packet bodies then travel as its records. Signatures are the
// message-protection library's detached PKCS #7 over the same files.
//
// The SSL context belongs to the own-key object, the connection to the
// session object; both are the library's handles, freed at reset.
#include <cstdint>

#include "crypto/CryptoInterfaces.h"
#include "crypto/MsgProCrypto.h"

namespace qxa {

namespace QCRYPTO {

class cQMyCryptoSsl final : public cQMyCryptoBase {
public:
    // A password length of kTextLength: the text runs to its terminating zero.
    static constexpr uint32_t kTextLength = 0xFFFFFFFF;
    static constexpr uint32_t kPasswordMax = 63;

    cQMyCryptoSsl() { reset(false); }
    ~cQMyCryptoSsl() override { reset(true); }

    // Builds the SSL context: server flag 0 makes a client's. An empty key
    // store path gives a context without an own certificate and reads no file.
    uint32_t initSSL(const char* psePath, const char* privateKeyFile, const char* certFile, const char* caCertFile,
                     uint32_t serverFlag, const char* keyPassword, uint32_t keyPasswordLength, const char* psePassword,
                     uint32_t psePasswordLength, SystemTime* time);
    uint32_t signData(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                      uint8_t steps) override;
    uint32_t getPublicKeyBlob(uint8_t* buffer, uint32_t* length) override;
    uint32_t genRandom(uint32_t length, uint8_t* buffer) override;
    void reset(bool release) override;

    // The library's password requests: the stored password into the buffer,
    // cut to its size (the stored length with it); the number of bytes given.
    static int psePasswordCallback(char* buffer, int size, int flag, void* own);
    static int keyPasswordCallback(char* buffer, int size, int flag, void* own);

    void* SslCtx() const { return m_pSslCtx; }
    const FileContents& CaCert() const { return m_pbCaCert; }
    uint32_t KeyPasswordLength() const { return m_cbKeyPassword; }
    uint32_t PsePasswordLength() const { return m_cbPsePassword; }

private:
    uint32_t Fail(const char* operation, const char* step, uint32_t code);
    // The certificate's serial number and period, then the time against it.
    uint32_t TakeCertificateFacts(void* cert, SystemTime* time);

    char m_szPsePath[64]{};
    char m_szKeyPassword[64]{};
    uint32_t m_cbKeyPassword = 0;
    char m_szPsePassword[64]{};
    uint32_t m_cbPsePassword = 0;
    FileContents m_pbCaCert;
    FileContents m_pbCert;
    FileContents m_pbPrivateKey;
    void* m_pSslCtx = nullptr;
};

class cQCryptoSsl final : public cQCryptoBase {
public:
    // Room the records of encrypt may take beyond the data.
    static constexpr uint32_t kRecordRoom = 64;
    // decrypt's flags.
    static constexpr uint32_t kNoInput = 1, kNoOutput = 2, kNeedsInput = 4, kMoreOutput = 8, kFatalAlert = 16;

    cQCryptoSsl() { reset(false); }
    ~cQCryptoSsl() override { reset(true); }

    // Both attach the own-key object and make the connection on its context.
    uint32_t initSvr(IMyCRYPTO* own, const char*, const char*) override;
    uint32_t initCln(IMyCRYPTO* own, const char*) override;
    uint32_t initTempClnCA(IMyCRYPTO*, const char*, const char*) override;
    uint32_t exportSessionKey(const uint8_t*, uint32_t, uint8_t*, uint32_t*) override;
    uint32_t getPublicKeyBlob(uint8_t*, uint32_t*) override;
    uint32_t importSessionKey(const uint8_t*) override;
    // The buffer holds kRecordRoom bytes after the data.
    uint32_t encrypt(uint8_t* buffer, uint32_t* length) override;
    uint32_t decrypt(uint8_t* buffer, uint32_t* length, uint32_t* flags) override;
    // 0 when complete, 0x2000000D with a record to send, 0x2000000C for more input.
    uint32_t handshake(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t* outputLength) override;
    uint32_t shutdown(int32_t a, int32_t b, int32_t c) override;
    uint32_t verifySign(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength,
                        uint8_t steps) override;
    uint32_t verifyReplica(const char*, const uint8_t*, uint32_t, const uint8_t*, uint32_t, SystemTime*) override;
    uint32_t setPublicKey(const char*, SystemTime*) override;
    void reset(bool release) override;
    uint32_t getBlockLen() override { return 0; }
    // The connection's peer must hold the certificate of the file (same serial
    // number), valid at the time when one is given; its signatures are then
    // checked with it and the own CA certificate.
    uint32_t VerifyClientCert(const char* certFile, SystemTime* time) override;
    uint32_t SSL_LoadCerts(const char* peerCertFile, const char* peerCaCertFile) override;

private:
    uint32_t Fail(const char* operation, const char* step, uint32_t code);
    uint32_t Attach(IMyCRYPTO* own, const char* operation);

    cQMyCryptoSsl* m_myCrypto = nullptr;
    void* m_pSsl = nullptr;
    FileContents m_pbPeerCert;
    FileContents m_pbPeerCaCert;
};

}  // namespace QCRYPTO

}  // namespace qxa

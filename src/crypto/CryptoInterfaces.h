#pragma once
// The two interfaces of the crypto provider layer and their base classes:
// ICRYPTO, the session crypto of one connection (session key, packet cipher,
// SSL handshake, peer signatures), and IMyCRYPTO, the user's own key (signing,
// own public key and certificate serial number, random bytes, certificate
// period). Every operation returns a 32-bit result code, 0 for success; a
// failure is recorded once, at the step that failed, in the object's cQCError.
// Texts are zero-terminated Windows-1251; lengths are 32-bit.
//
// The objects have no locks: each belongs to one connection and one thread.
#include <cstdint>
#include <memory>

#include "crypto/CryptoError.h"

namespace qxa {

namespace QCRYPTO {

// Step flags of signData and verifySign.
inline constexpr uint8_t SIGN_BEGIN = 1, SIGN_ADD = 2, SIGN_FINISH = 4, SIGN_ALL = 7;

// A calendar time as the providers take it (the fields of the system time
// record): a certificate must be valid at it; on success it may receive the
// certificate's end date.
struct SystemTime {
    uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
    uint16_t wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};

// The current local time, for the certificate period checks.
SystemTime CurrentSystemTime();

class IMyCRYPTO;

class ICRYPTO {
public:
    virtual ~ICRYPTO() = default;
    // Attach the own-key object and take the peer's certificate (files or an SSL connection).
    virtual uint32_t initSvr(IMyCRYPTO* own, const char* text1, const char* text2) = 0;
    virtual uint32_t initCln(IMyCRYPTO* own, const char* text) = 0;
    virtual uint32_t initTempClnCA(IMyCRYPTO* own, const char* serial, const char* storeName) = 0;
    virtual uint32_t exportSessionKey(const uint8_t* peerKey, uint32_t peerKeyLength, uint8_t* out,
                                      uint32_t* outLength) = 0;
    virtual uint32_t getPublicKeyBlob(uint8_t* buffer, uint32_t* length) = 0;
    // The blob begins with its own 32-bit little-endian length.
    virtual uint32_t importSessionKey(const uint8_t* blob) = 0;
    virtual uint32_t encrypt(uint8_t* buffer, uint32_t* length) = 0;
    // flags: in/out, SSL only (0x04 and 0x10 mark a record the transport refuses); may be null.
    virtual uint32_t decrypt(uint8_t* buffer, uint32_t* length, uint32_t* flags) = 0;
    virtual uint32_t handshake(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t* outputLength) = 0;
    virtual uint32_t shutdown(int32_t a, int32_t b, int32_t c) = 0;
    virtual uint32_t verifySign(const uint8_t* data, uint32_t length, const uint8_t* signature,
                                uint32_t signatureLength, uint8_t steps) = 0;
    virtual uint32_t verifyReplica(const char* certId, const uint8_t* data, uint32_t length, const uint8_t* signature,
                                   uint32_t signatureLength, SystemTime* time) = 0;
    virtual uint32_t setPublicKey(const char* certId, SystemTime* time) = 0;
    virtual void reset(bool release) = 0;
    virtual void release() = 0;
    virtual uint32_t getBlockLen() = 0;
    virtual uint32_t VerifyClientCert(const char* certFile, SystemTime* time) = 0;
    virtual uint32_t SSL_LoadCerts(const char* peerCertFile, const char* peerCaCertFile) = 0;
    virtual const uint8_t* getPeerSerial() const = 0;
    virtual uint32_t getPeerSerialLen() const = 0;
    virtual const char* getErrorFunc() const = 0;
    virtual const char* getErrorWhat() const = 0;
    virtual const char* getErrorText() const = 0;
};

class IMyCRYPTO {
public:
    virtual ~IMyCRYPTO() = default;
    virtual uint32_t signData(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                              uint8_t steps) = 0;
    // A null buffer asks for the length.
    virtual uint32_t getPublicKeyBlob(uint8_t* buffer, uint32_t* length) = 0;
    virtual uint32_t getCertSerial(uint8_t* buffer, uint32_t* length) = 0;
    virtual uint32_t genRandom(uint32_t length, uint8_t* buffer) = 0;
    // 1 and the period (calendar seconds, either output may be null) when it is known, else 0.
    virtual int getValidity(int64_t* begin, int64_t* end) = 0;
    virtual void reset(bool release) = 0;
    virtual const char* getErrorFunc() const = 0;
    virtual const char* getErrorWhat() const = 0;
    virtual const char* getErrorText() const = 0;
};

// What every session class shares.
class cQCryptoBase : public ICRYPTO {
public:
    ~cQCryptoBase() override = default;

    // No SSL in this class: 0x2000000A, nothing recorded.
    uint32_t handshake(const uint8_t*, uint32_t, uint8_t*, uint32_t*) override { return QC_NOT_IMPLEMENTED; }
    uint32_t shutdown(int32_t, int32_t, int32_t) override { return QC_NOT_IMPLEMENTED; }
    void release() override { reset(true); }
    void reset(bool release) override;

    const uint8_t* getPeerSerial() const override { return m_pbPeerSerial.get(); }
    uint32_t getPeerSerialLen() const override { return m_cbPeerSerial; }
    const char* getErrorFunc() const override { return m_err.func; }
    const char* getErrorWhat() const override { return m_err.what; }
    const char* getErrorText() const override { return m_err.text; }

protected:
    // Records "<className>::<operation>", "NOT_IMPLEMENTED", 0x2000000A and returns the code.
    uint32_t NotImplemented(const char* className, const char* operation);

    uint32_t m_cbPeerSerial = 0;
    std::unique_ptr<uint8_t[]> m_pbPeerSerial;
    cQCError m_err;
};

// What every own-key class shares.
class cQMyCryptoBase : public IMyCRYPTO {
public:
    ~cQMyCryptoBase() override;

    uint32_t getCertSerial(uint8_t* buffer, uint32_t* length) override;
    int getValidity(int64_t* begin, int64_t* end) override;
    void reset(bool release) override;

    const char* getErrorFunc() const override { return m_err.func; }
    const char* getErrorWhat() const override { return m_err.what; }
    const char* getErrorText() const override { return m_err.text; }

    uint32_t Kind() const { return m_nKind; }

protected:
    cQCError m_err;
    int64_t m_tBegin = 0;
    int64_t m_tEnd = 0;
    uint32_t m_cbCertSerial = 0;
    std::unique_ptr<uint8_t[]> m_pbCertSerial;
    char m_szKeyId[13]{};
    uint32_t m_nKind = 1;
};

}  // namespace QCRYPTO

}  // namespace qxa

/*
 * Lets a caller work with the usual provider interfaces and receive a failure code where no
 * provider exists. One class passes its class name and the operation to NotImplemented, the other
 * goes through its own Fail, which fills m_err and returns the same code it recorded. The
 * overrides ignore their arguments, so output buffers and lengths stay as the caller left them.
 */
#pragma once
// Provider objects for a kind whose provider this build does not have: every
// operation records "<class>::<operation>", "NOT_IMPLEMENTED" and 0x2000000A.
#include <string>

#include "crypto/CryptoInterfaces.h"

namespace qxa {

namespace QCRYPTO {

class cQCryptoUnavailable final : public cQCryptoBase {
public:
    // The qualified call runs the base's own reset without virtual dispatch; construction passes
    // false, destruction true.
    explicit cQCryptoUnavailable(const char* className) : m_class(className) { cQCryptoBase::reset(false); }
    ~cQCryptoUnavailable() override { cQCryptoBase::reset(true); }

    uint32_t initSvr(IMyCRYPTO*, const char*, const char*) override { return NotImplemented(m_class, "initSvr"); }
    uint32_t initCln(IMyCRYPTO*, const char*) override { return NotImplemented(m_class, "initCln"); }
    uint32_t initTempClnCA(IMyCRYPTO*, const char*, const char*) override {
        return NotImplemented(m_class, "initTempClnCA");
    }
    uint32_t exportSessionKey(const uint8_t*, uint32_t, uint8_t*, uint32_t*) override {
        return NotImplemented(m_class, "exportSessionKey");
    }
    uint32_t getPublicKeyBlob(uint8_t*, uint32_t*) override { return NotImplemented(m_class, "getPublicKeyBlob"); }
    uint32_t importSessionKey(const uint8_t*) override { return NotImplemented(m_class, "importSessionKey"); }
    uint32_t encrypt(uint8_t*, uint32_t*) override { return NotImplemented(m_class, "encrypt"); }
    uint32_t decrypt(uint8_t*, uint32_t*, uint32_t*) override { return NotImplemented(m_class, "decrypt"); }
    uint32_t verifySign(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t) override {
        return NotImplemented(m_class, "verifySign");
    }
    uint32_t verifyReplica(const char*, const uint8_t*, uint32_t, const uint8_t*, uint32_t, SystemTime*) override {
        return NotImplemented(m_class, "verifyReplica");
    }
    uint32_t setPublicKey(const char*, SystemTime*) override { return NotImplemented(m_class, "setPublicKey"); }
    // The exception among the operations: it returns a length, not a result code, so it answers 0
    // and records nothing.
    uint32_t getBlockLen() override { return 0; }
    uint32_t VerifyClientCert(const char*, SystemTime*) override { return NotImplemented(m_class, "VerifyClientCert"); }
    uint32_t SSL_LoadCerts(const char*, const char*) override { return NotImplemented(m_class, "SSL_LoadCerts"); }

private:
    // Only the pointer is kept, so the text must outlive the object, as a string literal does.
    const char* m_class;
};

class cQMyCryptoUnavailable final : public cQMyCryptoBase {
public:
    // className must not be null: Fail builds a std::string from it directly.
    explicit cQMyCryptoUnavailable(const char* className) : m_class(className) { cQMyCryptoBase::reset(false); }
    ~cQMyCryptoUnavailable() override { cQMyCryptoBase::reset(true); }

    // The initialisation that the provider would run: records its failure.
    uint32_t Init(const char* operation) { return Fail(operation); }

    uint32_t signData(const uint8_t*, uint32_t, uint8_t*, uint32_t*, uint8_t) override { return Fail("signData"); }
    uint32_t getPublicKeyBlob(uint8_t*, uint32_t*) override { return Fail("getPublicKeyBlob"); }
    uint32_t genRandom(uint32_t, uint8_t*) override { return Fail("genRandom"); }

private:
    uint32_t Fail(const char* operation) {
        // With the class name "X", a call of signData is recorded as "X::signData".
        const std::string name = std::string(m_class) + "::" + operation;
        m_err.set(name.c_str(), "NOT_IMPLEMENTED", QC_NOT_IMPLEMENTED);
        return QC_NOT_IMPLEMENTED;
    }

    // Borrowed like the other class's name, and read at each failure, not just at construction.
    const char* m_class;
};

}  // namespace QCRYPTO

}  // namespace qxa

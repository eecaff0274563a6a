/*
 * Keeps bytes in memory and uses no real cryptography, so tests can predict each result. A context
 * built here owns one session double, whose growth follows from the context kind; a test reaches
 * that double through the context to script failures, status flags and handshake replies, then
 * reads back what was recorded. Public fields are the controls and must be set before the call
 * they should affect. The key double is independent of the session and shares no state with it.
 */
#pragma once
// Test doubles of the crypto provider objects: a session cipher that XORs and
// appends check bytes, with a scriptable handshake, and an own key with a
// fixed certificate serial that signs by reversing the data.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "crypto/CryptoContext.h"
#include "crypto/CryptoInterfaces.h"

namespace fakecrypto {

using namespace qxa;
using Bytes = std::vector<uint8_t>;

// The session cipher's test double: XOR with a byte, then `growth` check bytes
// appended (a 7-byte header becomes 8 with growth 1, stays 7 with growth 0).
class FakeSession : public QCRYPTO::cQCryptoBase {
public:
    explicit FakeSession(uint32_t growth) : m_growth(growth) {}
    uint32_t encrypt(uint8_t* buffer, uint32_t* length) override {
        // Returns before the buffer and length are touched, so the caller still holds its
        // plaintext.
        if (failEncrypt) return 0x80090005u;
        uint8_t sum = 0;
        for (uint32_t i = 0; i < *length; ++i) {
            // The sum is taken before the XOR, over plaintext, and wraps at 256. With growth 1,
            // bytes 01 02 become 5B 58 followed by the check byte 03, and the length goes from 2
            // to 3.
            sum = static_cast<uint8_t>(sum + buffer[i]);
            buffer[i] ^= 0x5A;
        }
        // Writes past the incoming length, so the buffer needs room for length plus growth bytes.
        for (uint32_t i = 0; i < m_growth; ++i) buffer[*length + i] = static_cast<uint8_t>(sum + i);
        *length += m_growth;
        return 0;
    }
    uint32_t decrypt(uint8_t* buffer, uint32_t* length, uint32_t* flags) override {
        // Set ahead of the checks, so a failed decrypt reports the status too.
        if (flags) *flags = statusOut;
        // Keeps the unsigned subtraction below from wrapping on a message shorter than its check
        // bytes.
        if (*length < m_growth) return 0x80090005u;
        const uint32_t n = *length - m_growth;
        uint8_t sum = 0;
        for (uint32_t i = 0; i < n; ++i) {
            buffer[i] ^= 0x5A;
            sum = static_cast<uint8_t>(sum + buffer[i]);
        }
        // A mismatch returns with the data already XORed back and the length unchanged. With
        // growth 0 the loop never runs, so altered data is accepted.
        for (uint32_t i = 0; i < m_growth; ++i)
            if (buffer[n + i] != static_cast<uint8_t>(sum + i)) return 0x80090005u;
        *length = n;
        return 0;
    }
    uint32_t initSvr(QCRYPTO::IMyCRYPTO*, const char*, const char*) override { return 0; }
    uint32_t initCln(QCRYPTO::IMyCRYPTO*, const char*) override { return 0; }
    uint32_t initTempClnCA(QCRYPTO::IMyCRYPTO*, const char*, const char*) override { return 0; }
    uint32_t exportSessionKey(const uint8_t*, uint32_t, uint8_t*, uint32_t*) override { return 0; }
    uint32_t getPublicKeyBlob(uint8_t*, uint32_t*) override { return 0; }
    uint32_t importSessionKey(const uint8_t* blob) override {
        // The blob's first byte counts the bytes after a 4-byte head: a first byte of 16 copies 20
        // bytes. The copy is kept even when importResult reports a failure.
        imported.assign(blob, blob + 4 + blob[0]);
        return importResult;
    }
    uint32_t verifySign(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t) override { return 0; }
    uint32_t verifyReplica(const char*, const uint8_t*, uint32_t, const uint8_t*, uint32_t,
                           QCRYPTO::SystemTime*) override {
        return 0;
    }
    uint32_t setPublicKey(const char*, QCRYPTO::SystemTime*) override { return 0; }
    uint32_t getBlockLen() override { return 0; }
    uint32_t VerifyClientCert(const char*, QCRYPTO::SystemTime*) override { return 0; }
    uint32_t SSL_LoadCerts(const char*, const char*) override { return 0; }

    // Handshake steps: a null step answers the provider's "not implemented".
    uint32_t handshake(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t* outputLength) override {
        // The qualified name reaches the base version; a plain call would recurse into this
        // override.
        if (!handshakeStep) return cQCryptoBase::handshake(input, inputLength, output, outputLength);
        return handshakeStep(input, inputLength, output, outputLength);
    }

    uint32_t statusOut = 0;
    bool failEncrypt = false;
    uint32_t importResult = 0;
    Bytes imported;
    std::function<uint32_t(const uint8_t*, uint32_t, uint8_t*, uint32_t*)> handshakeStep;

private:
    uint32_t m_growth;
};

inline std::unique_ptr<CCryptoContext> Context(uint32_t kind) {
    auto c = std::make_unique<CCryptoContext>();
    c->kind = kind;
    c->session = std::make_unique<FakeSession>(c->UsesHeaderByte() ? 0 : 1);
    return c;
}

// The cast is unchecked: the context must hold a FakeSession, as one made by Context does.
inline FakeSession& Session(CCryptoContext& c) { return static_cast<FakeSession&>(*c.session); }

// The own-key object's test double: a fixed certificate serial, a signature
// made of the data's bytes reversed.
class FakeOwnKey : public QCRYPTO::IMyCRYPTO {
public:
    uint32_t signData(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                      uint8_t steps) override {
        // Recorded before the failure checks, so a refused call still shows the steps it was
        // given.
        lastSteps = steps;
        if (fail) return 0x8009000Bu;
        // On entry the length is the room in the signature buffer, on success the bytes written; a
        // refusal leaves it as it was.
        if (*signatureLength < length) return 234;
        // The two buffers must not overlap, or bytes would be overwritten before they are read.
        for (uint32_t i = 0; i < length; ++i) signature[i] = data[length - 1 - i];
        *signatureLength = length;
        return 0;
    }
    uint32_t getPublicKeyBlob(uint8_t* buffer, uint32_t* length) override { return getCertSerial(buffer, length); }
    uint32_t getCertSerial(uint8_t* buffer, uint32_t* length) override {
        // A null buffer asks only for the size.
        if (!buffer) {
            *length = 3;
            return 0;
        }
        if (*length < 3) return 234;
        buffer[0] = 0xCE;
        buffer[1] = 0x27;
        buffer[2] = 0x01;
        *length = 3;
        return 0;
    }
    uint32_t genRandom(uint32_t, uint8_t*) override { return 0; }
    int getValidity(int64_t*, int64_t*) override { return 0; }
    void reset(bool) override {}
    const char* getErrorFunc() const override { return "FakeOwnKey::signData"; }
    const char* getErrorWhat() const override { return "refused"; }
    const char* getErrorText() const override { return "no key"; }

    bool fail = false;
    uint8_t lastSteps = 0;
};

}  // namespace fakecrypto

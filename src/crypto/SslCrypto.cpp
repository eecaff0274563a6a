/*
 * Runs TLS through the SSL library in two halves: the own-key object builds a context from key
 * store, key and certificates, and the session object opens a connection on that context for
 * handshake, records and shutdown. initSSL must have made a context before initCln or initSvr can
 * attach, and the handshake comes before encrypt and decrypt. Signing hands the message-protection
 * library the file contents that initSSL read; verifying uses the peer certificates left by
 * VerifyClientCert or SSL_LoadCerts. Failures pass through Fail, which hands m_err the operation,
 * the step and the code.
 */
#include "crypto/SslCrypto.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/CertTime.h"
#include "crypto/CryptLibs.h"
#include "crypto/MsgProApi.h"
#include "crypto/MsgProSigning.h"
#include "crypto/Random.h"
#include "crypto/SslCertTime.h"
#include "crypto/SslError.h"
#include "crypto/SslProApi.h"
#include "platform/TextCase.h"

namespace qxa {

namespace QCRYPTO {

namespace {

// Step texts for Fail: they name the condition or call that failed, and do not influence the
// control flow.
constexpr const char* kMsgProNotLoaded = "!(g_fInitializedCryptLibs&QC_CRYPTLIBTYPE_MSGPRO)";
constexpr const char* kSslNotLoaded = "!(g_fInitializedCryptLibs&QC_CRYPTLIBTYPE_SSLPRO)";
constexpr const char* kOutOfPeriod = "(tToday<tBegin||tToday>tEnd)";
constexpr const char* kNoDates = "SPRO_CertGetNotBefore or SPRO_CertGetNotAfter failed";
// The values run opposite to initSSL's server flag: flag 0 selects kClientContext, which is 1, and
// a nonzero flag selects kServerContext, which is 0.
constexpr int kClientContext = 1, kServerContext = 0;
constexpr int kSuites = 1;
constexpr uint32_t kVerifyFlags = 0x801E08;
constexpr int kSerialHex = 1;
constexpr int kVerifyChainAndPeriod = 3;
// Library answers.
constexpr int kDone = 0, kWantRead = 2, kWantWrite = 3;
// The library's answer for a peer certificate outside its period.
constexpr int kPeerCertPeriod = 8;
// A serial number is at most 20 bytes; a longer text is not one.
constexpr std::size_t kSerialTextMax = 64;

// A library's failing load is named by the loader's code; a library never
// loaded is simply not initialised.
uint32_t NotLoadedCode(uint32_t loadResult) { return loadResult != 0 ? loadResult : QC_NOT_INITIALIZED; }

// Each of the library's handles and texts goes on every path.
struct Text {
    // Null when the library gave no text, so users test it or pass it to parseCertTime, which
    // accepts null. Copying is disabled because two owners would free the same string twice.
    char* text = nullptr;
    Text() = default;
    explicit Text(char* t) : text(t) {}
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() {
        if (text) sp::FreeString(text);
    }
};
// The free function is part of the type, so each alias below releases its handle with the matching
// library call and needs no stored function pointer. A null handle is not freed.
template <void (*FreeFn)(void*)>
struct Handle {
    void* handle = nullptr;
    Handle() = default;
    explicit Handle(void* h) : handle(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle) FreeFn(handle);
    }
};
using CertHandle = Handle<sp::CertFree>;
using KeyHandle = Handle<sp::PrivateKeyFree>;
using PseHandle = Handle<sp::PSEFree>;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One byte per two digits, least significant first; false for a text that is
// not hexadecimal or too long to be a serial number.
bool SerialBytes(const char* text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const std::size_t digits = std::strlen(text);
    if (digits > kSerialTextMax) return false;
    // Pairs are read from the front and the whole is reversed afterwards: "01A2" gives 01 A2, then
    // A2 01.
    for (std::size_t i = 0; i + 1 < digits; i += 2) {
        const int high = HexValue(text[i]), low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    std::reverse(bytes.begin(), bytes.end());
    return true;
}

// At most 63 bytes of the password (kTextLength: up to its zero) into the field.
uint32_t StorePassword(char (&field)[64], const char* password, uint32_t length) {
    // Clearing the whole field first removes a longer earlier password and supplies the
    // terminating zero, since at most 63 of the 64 bytes are filled. A length of 100 therefore
    // stores 63.
    std::memset(field, 0, sizeof field);
    if (!password) return 0;
    std::size_t n = length == cQMyCryptoSsl::kTextLength ? std::strlen(password) : length;
    n = std::min<std::size_t>(n, cQMyCryptoSsl::kPasswordMax);
    std::memcpy(field, password, n);
    return static_cast<uint32_t>(n);
}

// The stored password into the library's buffer; nothing else sees or keeps it.
int GivePassword(char* buffer, int size, char (&field)[64], uint32_t& length) {
    if (!buffer || size <= 0) return 0;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    // The length is a reference to the object's member, so a cut lasts: with 20 stored bytes and a
    // buffer of 16, this call and later ones give 16. A password that fills the buffer has no zero
    // after it; the returned count marks its end.
    if (length > static_cast<uint32_t>(size)) length = static_cast<uint32_t>(size);
    std::memcpy(buffer, field, length);
    return static_cast<int>(length);
}

bool WithinPeriod(const SystemTime& time, int64_t begin, int64_t end) {
    const int64_t today = CalendarTimeOf(time);
    // Both ends of the period count as valid. A negative calendar time fails outright instead of
    // being compared with the period.
    return today >= 0 && !(today < begin || today > end);
}

}  // namespace

// ------------------------------------------------------------------ cQMyCryptoSsl

uint32_t cQMyCryptoSsl::Fail(const char* operation, const char* step, uint32_t code) {
    // Returning the result of SetSslError lets a caller record the error and leave in one
    // statement.
    return SetSslError(m_err, "cQMyCryptoSsl", operation, step, code);
}

// The library calls back with the pointer registered in initSSL, which is the own-key object
// itself. A null pointer gives zero bytes.
int cQMyCryptoSsl::psePasswordCallback(char* buffer, int size, int, void* own) {
    auto* self = static_cast<cQMyCryptoSsl*>(own);
    return self ? GivePassword(buffer, size, self->m_szPsePassword, self->m_cbPsePassword) : 0;
}

int cQMyCryptoSsl::keyPasswordCallback(char* buffer, int size, int, void* own) {
    auto* self = static_cast<cQMyCryptoSsl*>(own);
    return self ? GivePassword(buffer, size, self->m_szKeyPassword, self->m_cbKeyPassword) : 0;
}

// Refills the serial number and period from the certificate. The serial is optional: if it is
// absent or not hexadecimal, the pointer stays null and the length 0, and the call goes on. An
// unreadable period is an error.
uint32_t cQMyCryptoSsl::TakeCertificateFacts(void* cert, SystemTime* time) {
    m_pbCertSerial.reset();
    m_cbCertSerial = 0;
    Text serial(sp::CertGetSerialNumber(cert, kSerialHex));
    std::vector<uint8_t> bytes;
    if (serial.text && SerialBytes(serial.text, bytes)) {
        m_cbCertSerial = static_cast<uint32_t>(bytes.size());
        // The extra byte is zero, as make_unique clears the array; it is not counted in the
        // length.
        m_pbCertSerial = std::make_unique<uint8_t[]>(bytes.size() + 1);
        std::memcpy(m_pbCertSerial.get(), bytes.data(), bytes.size());
    }
    Text notBefore(sp::CertGetNotBefore(cert, 0));
    Text notAfter(sp::CertGetNotAfter(cert, 0));
    std::tm begin{}, end{};
    // A certificate whose period cannot be read is not taken as valid.
    if (!parseCertTime(notBefore.text, begin) || !parseCertTime(notAfter.text, end))
        return Fail("initSSL", kNoDates, QC_SSL);
    m_tBegin = LocalCalendarTime(begin);
    m_tEnd = LocalCalendarTime(end);
    // The period is stored before this check, so it can still be read after an expiry failure.
    // Without a time the check is skipped.
    if (time && !WithinPeriod(*time, m_tBegin, m_tEnd)) return Fail("initSSL", kOutOfPeriod, QC_CERT_EXPIRED);
    return 0;
}

uint32_t cQMyCryptoSsl::initSSL(const char* psePath, const char* privateKeyFile, const char* certFile,
                                const char* caCertFile, uint32_t serverFlag, const char* keyPassword,
                                uint32_t keyPasswordLength, const char* psePassword, uint32_t psePasswordLength,
                                SystemTime* time) {
    m_nKind = 5;
    std::memset(m_szPsePath, 0, sizeof m_szPsePath);
    if (!psePath) return Fail("initSSL", "(pszStorePath)", 87);
    // The passwords must be in place before the callbacks are registered further down, because the
    // library fetches them from these fields.
    m_cbKeyPassword = StorePassword(m_szKeyPassword, keyPassword, keyPasswordLength);
    m_cbPsePassword = StorePassword(m_szPsePassword, psePassword, psePasswordLength);
    // Without its library nothing here can be called.
    if (!SslProLoaded()) return Fail("initSSL", kSslNotLoaded, NotLoadedCode(SslProLoadResult()));
    // A repeated initSSL replaces the context. From here on a failure leaves the new context in
    // m_pSslCtx, to be freed by the next initSSL or by reset(true).
    if (m_pSslCtx) sp::SslCtxFree(m_pSslCtx);
    m_pSslCtx = sp::SslCtxNew(serverFlag == 0 ? kClientContext : kServerContext);
    if (!m_pSslCtx) return Fail("initSSL", "SPRO_SslCtxNew", QC_SSL);
    if (!*psePath) return 0;

    if (!sp::SslCtxSetCipherSuites(m_pSslCtx, kSuites)) return Fail("initSSL", "SPRO_SslCtxSetCipherSuites", QC_SSL);
    if (!sp::SslCtxSetVerifyFlags(m_pSslCtx, kVerifyFlags)) return Fail("initSSL", "SPRO_SslCtxSetVerifyFlags", QC_SSL);
    // The field was cleared on entry, so copying at most 63 bytes keeps it terminated. signData
    // later names the key store by this copy.
    std::strncpy(m_szPsePath, psePath, sizeof m_szPsePath - 1);

    // This handle and the ones below are local: on each return they are freed in reverse order,
    // certificates first, then the key, then the key store the key was tied to.
    PseHandle pse(sp::PSENew());
    if (!pse.handle || !sp::PSESetPath(pse.handle, psePath)) return Fail("initSSL", "SPRO_PSESetPath failed", QC_SSL);
    // Registered ahead of PSERead, so that the password is available when the store is opened. The
    // same order holds for the private key below.
    if (!sp::PSESetPasswdCallback(pse.handle, &psePasswordCallback, this))
        return Fail("initSSL", "SPRO_PSESetPasswdCallback failed", QC_SSL);
    if (!sp::PSERead(pse.handle)) return Fail("initSSL", "SPRO_PSERead failed", QC_SSL);

    KeyHandle key(sp::PrivateKeyNew());
    if (!key.handle) return Fail("initSSL", "SPRO_PrivateKeyNew failed", QC_SSL);
    // A null path is reported like a path the library refuses. Passing this point also guarantees
    // that privateKeyFile can be dereferenced when keyPath is built.
    if (!privateKeyFile || !sp::PrivateKeySetPath(key.handle, privateKeyFile))
        return Fail("initSSL", "SPRO_PrivateKeySetPath failed", QC_SSL);
    if (!sp::PrivateKeySetPasswdCallback(key.handle, &keyPasswordCallback, this))
        return Fail("initSSL", "SPRO_PrivateKeySetPasswdCallback failed", QC_SSL);
    if (!sp::PrivateKeySetPSE(key.handle, pse.handle)) return Fail("initSSL", "SPRO_PrivateKeySetPath failed", QC_SSL);
    if (!sp::PrivateKeyRead(key.handle)) return Fail("initSSL", "SPRO_PrivateKeyRead failed", QC_SSL);

    CertHandle ca(sp::CertNew());
    if (!ca.handle) return Fail("initSSL", "SPRO_CertNew(CA) failed", QC_SSL);
    if (!caCertFile || !sp::CertSetPath(ca.handle, caCertFile))
        return Fail("initSSL", "SPRO_CertSetPath failed (for CA)", QC_SSL);
    if (!sp::CertRead(ca.handle)) return Fail("initSSL", "SPRO_CertRead failed (for CA)", QC_SSL);
    // The CA has to be in the context before CertVerify is called on it for the own certificate.
    if (!sp::SslCtxAddTrustedCA(m_pSslCtx, ca.handle)) return Fail("initSSL", "SPRO_SslCtxAddTrustedCA failed", QC_SSL);

    CertHandle cert(sp::CertNew());
    if (!cert.handle) return Fail("initSSL", "SPRO_CertNew failed", QC_SSL);
    if (!certFile || !sp::CertSetPath(cert.handle, certFile)) return Fail("initSSL", "SPRO_CertSetPath failed", QC_SSL);
    if (!sp::CertRead(cert.handle)) return Fail("initSSL", "SPRO_CertRead failed", QC_SSL);
    // Pairing comes before the context receives the two, so a certificate that does not belong to
    // the key stops here.
    if (!sp::CertPrivateKeyPair(cert.handle, key.handle))
        return Fail("initSSL", "SPRO_CertPrivateKeyPair failed", QC_SSL);
    if (!sp::CertVerify(m_pSslCtx, cert.handle)) return Fail("initSSL", "SPRO_CertVerify failed", QC_SSL);
    if (!sp::SslCtxAddCertPrivateKey(m_pSslCtx, cert.handle, key.handle))
        return Fail("initSSL", "SPRO_SslCtxAddCertPrivateKey failed", QC_SSL);

    // A relative key file lies in the key store, as the library takes it.
    const std::string keyPath =
        privateKeyFile[0] == '/' ? std::string(privateKeyFile) : std::string(psePath) + "/" + privateKeyFile;
    // The files are read a second time as raw bytes, because the message-protection library takes
    // contents and not SSL handles. The chain stops at the first failure, which names the step.
    // With store "/store" and key "user.key", the key is read from "/store/user.key".
    const char* unread = !m_pbCaCert.Read(caCertFile)            ? "iReadFile(CaCert)"
                         : !m_pbCert.Read(certFile)              ? "iReadFile(Cert)"
                         : !m_pbPrivateKey.Read(keyPath.c_str()) ? "iReadFile(PrivateKey)"
                                                                 : nullptr;
    // The three contents are kept together or not at all, so a signature cannot be attempted with
    // a mix of old and new files.
    if (unread) {
        m_pbCaCert.Free();
        m_pbCert.Free();
        m_pbPrivateKey.Free();
        return Fail("initSSL", unread, 2);
    }
    // This comes last, so an expired certificate is reported with the context complete and the
    // file contents loaded.
    return TakeCertificateFacts(cert.handle, time);
}

uint32_t cQMyCryptoSsl::signData(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                                 uint8_t) {
    if (!MsgProLoaded()) return Fail("signData", kMsgProNotLoaded, NotLoadedCode(MsgProLoadResult()));
    // Empty data may come with a null pointer; a null pointer with a nonzero length is refused.
    if (!signatureLength || (!data && length)) return Fail("signData", "(signatureLength)", 87);
    // The key file is kept under the key's password: the library is given it to read the key.
    int answer = mp::AddPSEPrivateKeyFromBufferEx(m_szPsePath, m_cbKeyPassword ? m_szKeyPassword : nullptr,
                                                  m_pbPrivateKey.data(), m_pbPrivateKey.size(), 0);
    // The key is added to the store on each call, before the signing call that needs it. The
    // library's own answer is mapped by MsgProCode before it goes into the error record.
    if (answer != 0) return Fail("signData", "AddPSEPrivateKeyFromBufferEx", MsgProCode(answer));
    const MsgProSignFailure failure =
        MsgProSignDetached(m_pbCaCert.data(), m_pbCaCert.size(), m_pbCert.data(), m_pbCert.size(),
                           kVerifyChainAndPeriod, data, length, signature, signatureLength);
    // A null step means success; otherwise the step and code of the inner failure are passed on.
    return failure.step ? Fail("signData", failure.step, failure.code) : 0;
}

uint32_t cQMyCryptoSsl::getPublicKeyBlob(uint8_t*, uint32_t*) {
    m_err.set("cQMyCryptoSsl::getPublicKeyBlob", "NOT_IMPLEMENTED", QC_NOT_IMPLEMENTED);
    return QC_NOT_IMPLEMENTED;
}

uint32_t cQMyCryptoSsl::genRandom(uint32_t length, uint8_t* buffer) {
    // Needs neither crypto library nor a context, so it can be called before initSSL.
    if (!crypto::RandomBytes(buffer, length)) return Fail("genRandom", "RandomBytes", QC_NOT_INITIALIZED);
    return 0;
}

// With release false the members are put into their empty state without freeing anything, which
// suits the constructor. With release true the file contents and the context go first; the context
// is freed only while the SSL library is loaded, since the call goes into that library.
void cQMyCryptoSsl::reset(bool release) {
    cQMyCryptoBase::reset(release);
    if (release) {
        m_pbCaCert.Free();
        m_pbCert.Free();
        m_pbPrivateKey.Free();
        if (m_pSslCtx && SslProLoaded()) sp::SslCtxFree(m_pSslCtx);
    }
    m_pSslCtx = nullptr;
    // OPENSSL_cleanse is used because a plain memset of memory about to die may be optimised away,
    // leaving the passwords behind.
    OPENSSL_cleanse(m_szPsePath, sizeof m_szPsePath);
    OPENSSL_cleanse(m_szKeyPassword, sizeof m_szKeyPassword);
    OPENSSL_cleanse(m_szPsePassword, sizeof m_szPsePassword);
    m_cbKeyPassword = 0;
    m_cbPsePassword = 0;
}

// ------------------------------------------------------------------ cQCryptoSsl

uint32_t cQCryptoSsl::Fail(const char* operation, const char* step, uint32_t code) {
    return SetSslError(m_err, "cQCryptoSsl", operation, step, code);
}

// Shared by the client and server sides: the role was already fixed when initSSL made the context.
// An existing attachment is released first.
uint32_t cQCryptoSsl::Attach(IMyCRYPTO* own, const char* operation) {
    if (m_myCrypto) release();
    // The cast yields null both for a null pointer and for an own-key object of another crypto
    // kind, so either ends in QC_NO_CONTEXT.
    auto* mine = dynamic_cast<cQMyCryptoSsl*>(own);
    if (!mine) return Fail(operation, "m_myCrypto == 0", QC_NO_CONTEXT);
    // A plain pointer that reset clears and does not delete; the own-key object must stay alive
    // while attached, as VerifyClientCert reads its CA certificate. It is set before the
    // connection exists, so later failures leave an attached object whose m_pSsl is null, which
    // the other methods test.
    m_myCrypto = mine;
    if (!SslProLoaded()) return Fail(operation, kSslNotLoaded, NotLoadedCode(SslProLoadResult()));
    m_pSsl = mine->SslCtx() ? sp::SslNew(mine->SslCtx()) : nullptr;
    if (!m_pSsl) return Fail(operation, "SPRO_SslNew", QC_SSL);
    return 0;
}

uint32_t cQCryptoSsl::initSvr(IMyCRYPTO* own, const char*, const char*) { return Attach(own, "initSvr"); }
uint32_t cQCryptoSsl::initCln(IMyCRYPTO* own, const char*) { return Attach(own, "initCln"); }

// The key exchange operations of the interface have no counterpart here, because TLS agrees its
// keys inside the handshake. They answer with an error instead of doing nothing silently.
uint32_t cQCryptoSsl::initTempClnCA(IMyCRYPTO*, const char*, const char*) {
    return NotImplemented("cQCryptoSsl", "initTempClnCA");
}
uint32_t cQCryptoSsl::exportSessionKey(const uint8_t*, uint32_t, uint8_t*, uint32_t*) {
    return NotImplemented("cQCryptoSsl", "exportSessionKey");
}
uint32_t cQCryptoSsl::getPublicKeyBlob(uint8_t*, uint32_t*) {
    return NotImplemented("cQCryptoSsl", "getPublicKeyBlob");
}
uint32_t cQCryptoSsl::importSessionKey(const uint8_t*) { return NotImplemented("cQCryptoSsl", "importSessionKey"); }
uint32_t cQCryptoSsl::verifyReplica(const char*, const uint8_t*, uint32_t, const uint8_t*, uint32_t, SystemTime*) {
    return NotImplemented("cQCryptoSsl", "verifyReplica");
}
uint32_t cQCryptoSsl::setPublicKey(const char*, SystemTime*) { return NotImplemented("cQCryptoSsl", "setPublicKey"); }

uint32_t cQCryptoSsl::handshake(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t* outputLength) {
    if (!m_pSsl) return Fail("handshake", "m_pSsl == 0", QC_NOT_INITIALIZED);
    // A null output is accepted with a room of 0, and a null input with a length of 0, which lets
    // the first step start without a peer message.
    if (!outputLength || (!output && *outputLength) || (!input && inputLength))
        return Fail("handshake", "(outputLength)", 87);
    int alert = 0;
    const int answer = sp::SslHandshake(m_pSsl, input, inputLength, output, outputLength, &alert);
    switch (answer) {
        case kDone: return 0;
        // Wanting input or having output is normal progress, so these codes are returned without
        // recording an error. The caller repeats the step until it gets 0.
        case kWantRead: return QC_SSL_NEED_INPUT;
        case kWantWrite: return QC_SSL_HAS_OUTPUT;
        // The server's certificate is out of its period: the period's own code.
        case kPeerCertPeriod: return Fail("handshake", kOutOfPeriod, QC_CERT_EXPIRED);
        default: return Fail("handshake", "SPRO_SslHandshake", SslLibraryCode(answer));
    }
}

// Replaces the data in the buffer with its TLS records, in two library calls: the first takes the
// data and reports the room needed, the second writes the records over it. The caller's length
// changes only on success.
uint32_t cQCryptoSsl::encrypt(uint8_t* buffer, uint32_t* length) {
    if (!m_pSsl) return Fail("encrypt", "m_pSsl == 0", QC_NOT_INITIALIZED);
    if (!buffer || !length) return Fail("encrypt", "(buffer)", 87);
    // Keeps the addition below from wrapping around 32 bits. For 100 bytes of data the limit
    // becomes 164.
    if (*length > UINT32_MAX - kRecordRoom) return Fail("encrypt", "SPRO_SslWrite", QC_BUFFER_TOO_SMALL);
    const uint32_t limit = *length + kRecordRoom;
    uint32_t room = limit;
    int answer = sp::SslWrite(m_pSsl, buffer, *length, nullptr, &room);
    if (answer != kDone && answer != kWantWrite) return Fail("encrypt", "SPRO_SslWrite", SslLibraryCode(answer));
    // Checked before anything is written: a need of 165 bytes against a limit of 164 fails here
    // instead of running past the buffer.
    if (room > limit) return Fail("encrypt", "SPRO_SslWrite", QC_BUFFER_TOO_SMALL);
    answer = sp::SslWrite(m_pSsl, nullptr, 0, buffer, &room);
    if (answer != kDone && answer != kWantWrite) return Fail("encrypt", "SPRO_SslWrite", SslLibraryCode(answer));
    *length = std::min(room, limit);
    return 0;
}

uint32_t cQCryptoSsl::decrypt(uint8_t* buffer, uint32_t* length, uint32_t* flags) {
    // The flags go both ways: the caller's kNoInput and kNoOutput are saved here before the word
    // is cleared, and the result bits replace them at the end. An early failure therefore returns
    // flags of 0.
    const uint32_t in = flags ? *flags : 0;
    uint32_t out = 0;
    if (flags) *flags = 0;
    if (!m_pSsl) return Fail("decrypt", "m_pSsl == 0", QC_NOT_INITIALIZED);
    if (!length || (!buffer && *length)) return Fail("decrypt", "(buffer)", 87);
    const bool withInput = !(in & kNoInput), withOutput = !(in & kNoOutput);
    int alert = 0;
    // One buffer serves as input and output. The input length is passed by value and the same
    // variable by pointer for the output length. kNoInput asks for output without feeding
    // anything; kNoOutput feeds records without taking data.
    const int answer = sp::SslRead(m_pSsl, withInput ? buffer : nullptr, withInput ? *length : 0,
                                   withOutput ? buffer : nullptr, length, &alert);
    uint32_t result = 0;
    if (alert != 0 && sp::SslIsAlertFatal(alert)) {
        out |= kFatalAlert;
        // A fatal alert always sets the flag, but is an error only if its low byte is nonzero. If
        // the library calls both fatal, 0x0228 sets the flag and fails, while 0x0200 sets just the
        // flag.
        if ((alert & 0xFF) != 0) result = Fail("decrypt", "SPRO_SslRead", QC_SSL);
    }
    switch (answer) {
        case kDone: break;
        case kWantRead: out |= kNeedsInput; break;
        case kWantWrite: out |= kMoreOutput; break;
        default:
            // An error already recorded for the alert is kept, as it came first.
            if (result == 0) result = Fail("decrypt", "SPRO_SslRead", SslLibraryCode(answer));
            break;
    }
    // Written on failure too, so the caller can see kFatalAlert together with the error code.
    if (flags) *flags = out;
    return result;
}

uint32_t cQCryptoSsl::shutdown(int32_t a, int32_t b, int32_t c) {
    if (!m_pSsl) return Fail("shutdown", "m_pSsl == 0", QC_NOT_INITIALIZED);
    const int answer = sp::SslShutdown(m_pSsl, a, b, c);
    // kWantWrite counts as success here and, unlike in handshake, is not passed on to the caller.
    if (answer != kDone && answer != kWantWrite) return Fail("shutdown", "SPRO_SslShutdown", SslLibraryCode(answer));
    return 0;
}

uint32_t cQCryptoSsl::verifySign(const uint8_t* data, uint32_t length, const uint8_t* signature,
                                 uint32_t signatureLength, uint8_t) {
    if (!MsgProLoaded()) return Fail("verifySign", "()", NotLoadedCode(MsgProLoadResult()));
    // The peer contents must have been filled by VerifyClientCert or SSL_LoadCerts beforehand; the
    // TLS connection itself is not consulted.
    const MsgProSignFailure failure =
        MsgProVerifyDetached(m_pbPeerCaCert.data(), m_pbPeerCaCert.size(), m_pbPeerCert.data(), m_pbPeerCert.size(),
                             kVerifyChainAndPeriod, data, length, signature, signatureLength);
    return failure.step ? Fail("verifySign", failure.step, failure.code) : 0;
}

uint32_t cQCryptoSsl::VerifyClientCert(const char* certFile, SystemTime* time) {
    if (!m_pSsl) return Fail("VerifyClientCert", "m_pSsl == 0", QC_NOT_INITIALIZED);
    // The certificate presented on the connection, so the handshake must have got far enough to
    // receive it.
    CertHandle peer(sp::SslGetPeerCertificate(m_pSsl));
    if (!peer.handle) return Fail("VerifyClientCert", "SPRO_SslGetPeerCertificate", QC_SSL);
    Text peerSerial(sp::CertGetSerialNumber(peer.handle, kSerialHex));
    if (!peerSerial.text) return Fail("VerifyClientCert", "SPRO_CertGetSerialNumber(peer)", QC_SSL);
    CertHandle file(sp::CertNew());
    if (!file.handle) return Fail("VerifyClientCert", "SPRO_CertNew", QC_SSL);
    if (!certFile || !sp::CertSetPath(file.handle, certFile))
        return Fail("VerifyClientCert", "SPRO_CertSetPath", QC_SSL);
    if (!sp::CertRead(file.handle)) return Fail("VerifyClientCert", "SPRO_CertRead", QC_SSL);
    Text fileSerial(sp::CertGetSerialNumber(file.handle, kSerialHex));
    if (!fileSerial.text) return Fail("VerifyClientCert", "SPRO_CertGetSerialNumber", QC_SSL);
    std::vector<uint8_t> serial;
    // Case is ignored because the serials are hexadecimal texts: "0a1F" and "0A1f" are the same
    // number. SerialBytes then also has to accept the text, so that the bytes stored below are
    // complete.
    if (platform::CompareNoCase(fileSerial.text, peerSerial.text) != 0 || !SerialBytes(peerSerial.text, serial))
        return Fail("VerifyClientCert", "stricmp(CertNum,PeerCertSerialNum)", QC_PEER_SERIAL);
    m_pbPeerSerial = std::make_unique<uint8_t[]>(serial.size() + 1);
    std::memcpy(m_pbPeerSerial.get(), serial.data(), serial.size());
    m_cbPeerSerial = static_cast<uint32_t>(serial.size());
    // The period is taken from the connection's certificate, not from the file. The serial is
    // already stored by now and remains after an expiry failure.
    if (time) {
        Text notBefore(sp::CertGetNotBefore(peer.handle, 0));
        Text notAfter(sp::CertGetNotAfter(peer.handle, 0));
        std::tm begin{}, end{};
        if (!parseCertTime(notBefore.text, begin) || !parseCertTime(notAfter.text, end))
            return Fail("VerifyClientCert", kNoDates, QC_SSL);
        if (!WithinPeriod(*time, LocalCalendarTime(begin), LocalCalendarTime(end)))
            return Fail("VerifyClientCert", kOutOfPeriod, QC_CERT_EXPIRED);
    }
    // The contents used by verifySign are replaced only after the serial and period checks have
    // passed.
    if (!m_pbPeerCert.Read(certFile)) return Fail("VerifyClientCert", "iReadFile(PeerCert)", 2);
    // The own CA certificate also serves for the peer. With no own-key object the contents are
    // emptied, so that a CA from an earlier call is not used.
    if (m_myCrypto)
        m_pbPeerCaCert.Assign(m_myCrypto->CaCert().data(), m_myCrypto->CaCert().size());
    else
        m_pbPeerCaCert.Free();
    return 0;
}

// Fills from files the same two contents as VerifyClientCert, but needs no connection and no
// own-key object.
uint32_t cQCryptoSsl::SSL_LoadCerts(const char* peerCertFile, const char* peerCaCertFile) {
    if (!m_pbPeerCert.Read(peerCertFile)) return Fail("SSL_LoadCerts", "iReadFile(PeerCert)", 2);
    if (!m_pbPeerCaCert.Read(peerCaCertFile)) return Fail("SSL_LoadCerts", "iReadFile(PeerCaCert)", 2);
    return 0;
}

void cQCryptoSsl::reset(bool release) {
    cQCryptoBase::reset(release);
    if (release) {
        m_pbPeerCert.Free();
        m_pbPeerCaCert.Free();
        // Only the connection is freed here; its context belongs to the own-key object, which
        // frees it in its own reset.
        if (m_pSsl && SslProLoaded()) sp::SslFree(m_pSsl);
    }
    // Cleared in both cases: after reset, methods that need a connection fail on the null m_pSsl
    // instead of using a freed handle.
    m_pSsl = nullptr;
    m_myCrypto = nullptr;
}

}  // namespace QCRYPTO

}  // namespace qxa

#include "crypto/MsgProCrypto.h"

#include <openssl/crypto.h>

#include <cstring>
#include <string>

#include "crypto/CertTime.h"
#include "crypto/CryptoError.h"
#include "crypto/MsgProApi.h"
#include "crypto/MsgProSigning.h"
#include "crypto/Random.h"
#include "crypto/SharedGostCipher.h"
#include "platform/FileBytes.h"

namespace qxa {

namespace QCRYPTO {

namespace {

constexpr const char* kNotLoaded = "!(g_fInitializedCryptLibs&QC_CRYPTLIBTYPE_MSGPRO)";
constexpr const char* kOutOfPeriod = "(tToday < tBegin  || tToday > tEnd)";
constexpr int kSignerKind = 4;
constexpr uint32_t kKeyAndSync = 40;
constexpr uint32_t kPlainRoom = 1024;
// The library's own number for content it cannot take as a session key.
constexpr int kBadSessionKeyContent = 125;
constexpr int kUnreadableInput = 112;

uint32_t ReadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The time against the certificate's period; true when it lies inside.
bool WithinPeriod(const SystemTime& time, int64_t begin, int64_t end) {
    const int64_t today = CalendarTimeOf(time);
    return today >= 0 && !(today < begin || today > end);
}

struct CipherContextGuard {
    void* ctx = nullptr;
    ~CipherContextGuard() {
        if (ctx) mp::FreeCipherCTX(ctx);
    }
};

}  // namespace

// ------------------------------------------------------------------ FileContents

bool FileContents::Read(const char* path) {
    Free();
    if (!path || !*path) return false;
    std::vector<uint8_t> bytes;
    const int32_t read = platform::ReadFileToBuffer(path, bytes);
    if (read <= 0 || static_cast<uint32_t>(read) > kMaxSize) {
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return false;
    }
    bytes.resize(static_cast<std::size_t>(read));
    m_bytes = std::move(bytes);
    return true;
}

void FileContents::Assign(const uint8_t* bytes, uint32_t length) {
    Free();
    if (bytes && length) m_bytes.assign(bytes, bytes + length);
}

void FileContents::Free() {
    if (!m_bytes.empty()) OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

// ------------------------------------------------------------------ certificate facts

int GetMsgProCertInfo(const uint8_t* cert, uint32_t length, std::tm& begin, std::tm& end,
                      std::vector<uint8_t>& serial) {
    serial.clear();
    mp::CertInfo* info = nullptr;
    const int answer = mp::GetCertificateInfoBufferEx(cert, length, &info);
    if (answer != 0) return answer;
    if (!info) return 186;
    int result = 0;
    // The record's texts are the library's: each is checked before it is read.
    const char* hex = info->serial ? info->serial : "";
    const std::size_t digits = std::strlen(hex);
    for (std::size_t i = 0; i + 1 < digits; i += 2) {
        const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            result = 186;
            break;
        }
        serial.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    if (result == 0 && !ParseMsgProDate(info->notBefore, begin)) result = 13;
    if (result == 0 && !ParseMsgProDate(info->notAfter, end)) result = 14;
    if (result != 0) serial.clear();
    mp::FreeCertificateInfo(info);
    return result;
}

int DecryptSessionKey(const cQMyCryptoMsgPro& own, const uint8_t* envelope, uint32_t length, uint8_t* key,
                      uint32_t* keyRoom, uint8_t* sync) {
    if (!keyRoom || *keyRoom < 32) return static_cast<int>(QC_BUFFER_TOO_SMALL);
    int answer =
        mp::AddPSEPrivateKeyFromBufferEx(own.PsePath(), nullptr, own.PrivateKey().data(), own.PrivateKey().size(), 0);
    if (answer == 0) answer = mp::AddCertificateFromBuffer(own.Cert().data(), own.Cert().size());
    if (answer == 0) {
        uint8_t plain[kPlainRoom];
        void* out = plain;
        uint32_t room = length < kPlainRoom ? length : kPlainRoom;
        answer = mp::DecryptBuffer(envelope, length, &out, &room);
        // Only exactly a key and a synchro is a session key.
        if (answer == 0 && room != kKeyAndSync) answer = kBadSessionKeyContent;
        if (answer == 0) {
            std::memcpy(key, plain, 32);
            std::memcpy(sync, plain + 32, 8);
            *keyRoom = 32;
        }
        OPENSSL_cleanse(plain, sizeof plain);
    }
    mp::ClearCertificates();
    mp::ClearPrivateKeys();
    return answer;
}

// ------------------------------------------------------------------ cQMyCryptoMsgPro

uint32_t cQMyCryptoMsgPro::Fail(const char* operation, const char* step, uint32_t code) {
    const std::string name = std::string("cQMyCryptoMsgPro::") + operation;
    m_err.set(name.c_str(), step, code);
    return code;
}

uint32_t cQMyCryptoMsgPro::initMP(const char* psePath, const char* caCertFile, const char* certFile,
                                  const char* privateKeyFile, SystemTime* time) {
    m_nKind = 4;
    std::memset(m_szPsePath, 0, sizeof m_szPsePath);
    if (!psePath || !*psePath) {
        if (!m_pbCaCert.Read(caCertFile)) return Fail("initMP", "iReadFile(CaCert): server side", 2);
        return 0;
    }
    std::strncpy(m_szPsePath, psePath, sizeof m_szPsePath - 1);
    if (!m_pbCaCert.Read(caCertFile)) return Fail("initMP", "Cannot open CA certificate file", 2);
    if (!m_pbCert.Read(certFile)) return Fail("initMP", "Cannot open certificate file", 2);
    if (!m_pbPrivateKey.Read(privateKeyFile)) return Fail("initMP", "iReadFile(PrivateKey)", 2);
    // The certificate's facts come from the library: without it nothing can be read.
    if (!MsgProLoaded()) return Fail("initMP", kNotLoaded, QC_NOT_INITIALIZED);

    m_pbCertSerial.reset();
    m_cbCertSerial = 0;
    std::tm begin{}, end{};
    std::vector<uint8_t> serial;
    const int answer = GetMsgProCertInfo(m_pbCert.data(), m_pbCert.size(), begin, end, serial);
    if (answer != 0) return Fail("initMP", "GetMsgProCertInfo(m_pbCert)", MsgProCode(answer));
    m_cbCertSerial = static_cast<uint32_t>(serial.size());
    m_pbCertSerial = std::make_unique<uint8_t[]>(serial.size() + 1);
    std::memcpy(m_pbCertSerial.get(), serial.data(), serial.size());
    m_tBegin = LocalCalendarTime(begin);
    m_tEnd = LocalCalendarTime(end);
    if (time && !WithinPeriod(*time, m_tBegin, m_tEnd)) return Fail("initMP", kOutOfPeriod, QC_CERT_EXPIRED);
    return 0;
}

uint32_t cQMyCryptoMsgPro::signData(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                                    uint8_t) {
    if (!MsgProLoaded()) return Fail("signData", kNotLoaded, QC_NOT_INITIALIZED);
    if (!signatureLength || (!data && length)) return Fail("signData", "(signatureLength)", 87);
    int answer =
        mp::AddPSEPrivateKeyFromBufferEx(m_szPsePath, nullptr, m_pbPrivateKey.data(), m_pbPrivateKey.size(), 0);
    if (answer != 0) return Fail("signData", "AddPSEPrivateKeyFromBufferEx", MsgProCode(answer));
    const MsgProSignFailure failure = MsgProSignDetached(m_pbCaCert.data(), m_pbCaCert.size(), m_pbCert.data(),
                                                         m_pbCert.size(), 0, data, length, signature, signatureLength);
    return failure.step ? Fail("signData", failure.step, failure.code) : 0;
}

uint32_t cQMyCryptoMsgPro::getPublicKeyBlob(uint8_t* buffer, uint32_t* length) {
    if (!length) return Fail("getPublicKeyBlob", "(length)", 87);
    if (!buffer) {
        *length = m_pbCert.size();
        return 0;
    }
    if (*length < m_pbCert.size()) return Fail("getPublicKeyBlob", "Not enough buffer", ERROR_MORE_DATA);
    std::memcpy(buffer, m_pbCert.data(), m_pbCert.size());
    *length = m_pbCert.size();
    return 0;
}

uint32_t cQMyCryptoMsgPro::genRandom(uint32_t length, uint8_t* buffer) {
    if (!crypto::RandomBytes(buffer, length)) return Fail("genRandom", "RandomBytes", QC_NOT_INITIALIZED);
    return 0;
}

void cQMyCryptoMsgPro::reset(bool release) {
    cQMyCryptoBase::reset(release);
    if (release) {
        m_pbCaCert.Free();
        m_pbCert.Free();
        m_pbPrivateKey.Free();
        if (MsgProLoaded()) {
            mp::ClearCertificates();
            mp::ClearCAs();
            mp::ClearPrivateKeys();
        }
    }
    std::memset(m_szPsePath, 0, sizeof m_szPsePath);
}

// ------------------------------------------------------------------ cQCryptoMsgPro

uint32_t cQCryptoMsgPro::Fail(const char* operation, const char* step, uint32_t code) {
    const std::string name = std::string("cQCryptoMsgPro::") + operation;
    m_err.set(name.c_str(), step, code);
    return code;
}

uint32_t cQCryptoMsgPro::initSvr(IMyCRYPTO* own, const char* certPath, const char* caCertPath) {
    if (m_myCrypto) release();
    auto* mine = dynamic_cast<cQMyCryptoMsgPro*>(own);
    if (!mine) return Fail("initSvr", "m_myCrypto == 0", QC_NO_CONTEXT);
    m_pCerticateBlob.Free();
    m_pbCaCert.Free();
    uint32_t result = 0;
    if (caCertPath && !m_pbCaCert.Read(caCertPath))
        result = Fail("initSvr", "iReadFile(pszCaCertPath)", QC_PUBLIC_KEY);
    else if (certPath && !m_pCerticateBlob.Read(certPath))
        result = Fail("initSvr", "iReadFile(pszCertPath)", QC_PUBLIC_KEY);
    m_myCrypto = mine;
    return result;
}

uint32_t cQCryptoMsgPro::initCln(IMyCRYPTO* own, const char* clientCertPath) {
    if (m_myCrypto) release();
    auto* mine = dynamic_cast<cQMyCryptoMsgPro*>(own);
    if (!mine) return Fail("initCln", "m_myCrypto == 0", QC_NO_CONTEXT);
    m_myCrypto = mine;
    if (!mine->CaCert().empty()) m_pbCaCert.Assign(mine->CaCert().data(), mine->CaCert().size());
    if (clientCertPath && !m_pCerticateBlob.Read(clientCertPath)) return Fail("initCln", "iReadFile(ClientCert)", 2);
    return 0;
}

uint32_t cQCryptoMsgPro::initTempClnCA(IMyCRYPTO*, const char*, const char*) {
    return NotImplemented("cQCryptoMsgPro", "initTempClnCA");
}

uint32_t cQCryptoMsgPro::exportSessionKey(const uint8_t* peerCert, uint32_t peerCertLength, uint8_t* out,
                                          uint32_t* outLength) {
    if (!MsgProLoaded()) return Fail("exportSessionKey", kNotLoaded, QC_NOT_INITIALIZED);
    if (!out || !outLength || *outLength < 4) return Fail("exportSessionKey", "EncryptBuffer", QC_BUFFER_TOO_SMALL);
    if (!crypto::RandomBytes(m_SessionKey, sizeof m_SessionKey) || !crypto::RandomBytes(m_Sync, sizeof m_Sync))
        return Fail("exportSessionKey", "RandomBytes", QC_NOT_INITIALIZED);
    m_hasSessionKey = true;
    uint32_t result = 0;
    int answer = 0;
    {
        CipherContextGuard ctx;
        if ((answer = mp::AddCAFromBuffer(m_pbCaCert.data(), m_pbCaCert.size())) != 0) {
            result = Fail("exportSessionKey", "AddCAFromBuffer", MsgProCode(answer));
        } else if (!(ctx.ctx = mp::GetCipherCTX())) {
            result = Fail("exportSessionKey", "GetCipherCTX", MsgProCode(mp::GetMessageProLastError()));
        } else if ((answer = mp::AddRecipient(ctx.ctx, kSignerKind, peerCert, peerCertLength)) != 0) {
            result = Fail("exportSessionKey", "AddRecipient", MsgProCode(answer));
        } else {
            uint8_t plain[kKeyAndSync];
            std::memcpy(plain, m_SessionKey, 32);
            std::memcpy(plain + 32, m_Sync, 8);
            void* envelope = out + 4;
            uint32_t room = *outLength - 4;
            answer = mp::EncryptBuffer(ctx.ctx, plain, kKeyAndSync, &envelope, &room);
            OPENSSL_cleanse(plain, sizeof plain);
            if (answer != 0) {
                result = Fail("exportSessionKey", "EncryptBuffer", MsgProCode(answer));
            } else {
                WriteLE32(out, room + 4);
                *outLength = room + 4;
            }
        }
        mp::ClearCertificates();
        mp::ClearCAs();
    }
    return result;
}

uint32_t cQCryptoMsgPro::getPublicKeyBlob(uint8_t* buffer, uint32_t* length) {
    if (!length) return Fail("getPublicKeyBlob", "(length)", 87);
    if (!buffer) {
        *length = m_pCerticateBlob.size();
        return 0;
    }
    if (*length < m_pCerticateBlob.size()) return Fail("getPublicKeyBlob", "Not enough buffer", QC_BUFFER_TOO_SMALL);
    std::memcpy(buffer, m_pCerticateBlob.data(), m_pCerticateBlob.size());
    *length = m_pCerticateBlob.size();
    return 0;
}

uint32_t cQCryptoMsgPro::importSessionKey(const uint8_t* blob) {
    if (!m_myCrypto) return Fail("importSessionKey", "m_myCrypto == 0", QC_NO_CONTEXT);
    if (!MsgProLoaded()) return Fail("importSessionKey", kNotLoaded, QC_NOT_INITIALIZED);
    if (!blob) return Fail("importSessionKey", "DecryptSessionKey", QC_NO_CONTEXT);
    // The number counts its own 4 bytes: the envelope is that much shorter.
    const uint32_t number = ReadLE32(blob);
    if (number <= 4 || number > kMaxEnvelope)
        return Fail("importSessionKey", "DecryptSessionKey", MsgProCode(kUnreadableInput));
    uint32_t room = sizeof m_SessionKey;
    const int answer = DecryptSessionKey(*m_myCrypto, blob + 4, number - 4, m_SessionKey, &room, m_Sync);
    if (answer != 0) {
        const auto code = static_cast<uint32_t>(answer);
        return Fail("importSessionKey", "DecryptSessionKey", code == QC_BUFFER_TOO_SMALL ? code : MsgProCode(answer));
    }
    m_hasSessionKey = true;
    return 0;
}

uint32_t cQCryptoMsgPro::encrypt(uint8_t* buffer, uint32_t* length) {
    // Without a session key there is nothing to encipher with: never an all-zero key.
    if (!m_hasSessionKey) return Fail("encrypt", "session_key == 0", QC_NOT_INITIALIZED);
    if (!buffer || !length) return Fail("encrypt", "(buffer)", 87);
    crypto::SharedCipherEncrypt(1, buffer, *length, m_Sync, m_SessionKey);
    return 0;
}

uint32_t cQCryptoMsgPro::decrypt(uint8_t* buffer, uint32_t* length, uint32_t*) {
    if (!m_hasSessionKey) return Fail("decrypt", "session_key == 0", QC_NOT_INITIALIZED);
    if (!buffer || !length) return Fail("decrypt", "(buffer)", 87);
    crypto::SharedCipherDecrypt(1, buffer, *length, m_Sync, m_SessionKey);
    return 0;
}

uint32_t cQCryptoMsgPro::verifySign(const uint8_t* data, uint32_t length, const uint8_t* signature,
                                    uint32_t signatureLength, uint8_t) {
    if (!MsgProLoaded()) return Fail("verifySign", kNotLoaded, QC_NOT_INITIALIZED);
    const MsgProSignFailure failure =
        MsgProVerifyDetached(m_pbCaCert.data(), m_pbCaCert.size(), m_pCerticateBlob.data(), m_pCerticateBlob.size(), 0,
                             data, length, signature, signatureLength);
    return failure.step ? Fail("verifySign", failure.step, failure.code) : 0;
}

uint32_t cQCryptoMsgPro::TakePeerFacts(SystemTime* time, const char* operation) {
    m_pbPeerSerial.reset();
    m_cbPeerSerial = 0;
    std::tm begin{}, end{};
    std::vector<uint8_t> serial;
    const int answer = GetMsgProCertInfo(m_pCerticateBlob.data(), m_pCerticateBlob.size(), begin, end, serial);
    if (answer != 0) return Fail(operation, "GetMsgProCertInfo(m_pCerticateBlob)", MsgProCode(answer));
    m_cbPeerSerial = static_cast<uint32_t>(serial.size());
    m_pbPeerSerial = std::make_unique<uint8_t[]>(serial.size() + 1);
    std::memcpy(m_pbPeerSerial.get(), serial.data(), serial.size());
    if (time && !WithinPeriod(*time, LocalCalendarTime(begin), LocalCalendarTime(end)))
        return Fail(operation, kOutOfPeriod, QC_CERT_EXPIRED);
    return 0;
}

uint32_t cQCryptoMsgPro::setPublicKey(const char* certFile, SystemTime* time) {
    if (!MsgProLoaded()) return Fail("setPublicKey", kNotLoaded, QC_NOT_INITIALIZED);
    if (!m_pCerticateBlob.Read(certFile)) return Fail("setPublicKey", "iReadFile(certFileName)", 2);
    return TakePeerFacts(time, "setPublicKey");
}

uint32_t cQCryptoMsgPro::verifyReplica(const char* certFile, const uint8_t* data, uint32_t length,
                                       const uint8_t* signature, uint32_t signatureLength, SystemTime* time) {
    if (const uint32_t r = setPublicKey(certFile, time)) return r;
    return verifySign(data, length, signature, signatureLength, SIGN_ALL);
}

uint32_t cQCryptoMsgPro::VerifyClientCert(const char*, SystemTime*) {
    m_err.set("cQMyCryptoMsgPro::VerifyClientCert", "NOT_IMPLEMENTED", QC_NOT_IMPLEMENTED);
    return QC_NOT_IMPLEMENTED;
}

uint32_t cQCryptoMsgPro::SSL_LoadCerts(const char*, const char*) {
    return NotImplemented("cQCryptoMsgPro", "SSL_LoadCerts");
}

void cQCryptoMsgPro::reset(bool release) {
    cQCryptoBase::reset(release);
    if (release) {
        m_pCerticateBlob.Free();
        m_pbCaCert.Free();
    }
    m_myCrypto = nullptr;
    OPENSSL_cleanse(m_SessionKey, sizeof m_SessionKey);
    OPENSSL_cleanse(m_Sync, sizeof m_Sync);
    m_hasSessionKey = false;
}

}  // namespace QCRYPTO

}  // namespace qxa

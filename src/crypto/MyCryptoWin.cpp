/*
 * Opens the user's key for one of the provider kinds and then signs, exports the public key and
 * draws random bytes with it. One of the init methods must come first: it drops what an earlier
 * one held, sets the kind, and fills m_hCryptoProv and, unless it is for verification only,
 * m_hUserKey. The other methods test those two members before they work. Failures go through Fail,
 * which records them in m_err and returns the code. The running hash of a signature is not a
 * member but the object csp::SigningHash() returns, so it outlives a single signData call.
 */
#include "crypto/MyCryptoWin.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <openssl/obj_mac.h>

#include "crypto/CspKeys.h"
#include "crypto/CspProcessHash.h"
#include "crypto/GostBlobs.h"
#include "crypto/GostEngineLoader.h"
#include "crypto/GostKeys.h"
#include "crypto/KeyFiles.h"
#include "crypto/QCryptoFunctions.h"
#include "crypto/Random.h"
#include "platform/FileBytes.h"

namespace qxa {

namespace QCRYPTO {

namespace {

constexpr uint32_t NTE_BAD_HASH = 0x80090002;
constexpr uint32_t NTE_NO_KEY = 0x8009000D;
constexpr uint32_t NTE_FAIL = 0x80090020;
constexpr uint32_t NTE_BAD_KEY = 0x80090003;
constexpr uint32_t NTE_BAD_KEYSET = 0x80090016;
constexpr uint32_t NTE_PROV_DLL_NOT_FOUND = 0x8009001E;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr std::size_t kMaxKeyDataFile = 64 * 1024;  // both parts are at most 2 x 2056 bytes

// Callers set errno to 0 before reading, so a value left by an earlier call is not reported. A
// failure that leaves it at 0 becomes 30, which keeps the code from looking like success.
uint32_t SystemCodeOfErrno() {
    switch (errno) {
        case ENOENT: return 2;   // ERROR_FILE_NOT_FOUND
        case ENOTDIR: return 3;  // ERROR_PATH_NOT_FOUND
        case EACCES: return 5;   // ERROR_ACCESS_DENIED
        default: return errno ? static_cast<uint32_t>(errno) : 30;
    }
}

// The key type of a container's kind: kind 2 is the 2012 provider with 512-bit keys, kind 3 a 2001 provider.
int KeyTypeOfContainerKind(uint32_t kind) { return kind == 2 ? NID_id_GostR3410_2012_512 : NID_id_GostR3410_2001; }

}  // namespace

const EVP_MD* DigestOfKind(uint32_t kind) {
    const uint32_t alg = GetHashAlg(kind);
    if (alg == 0x8004) return EVP_sha1();
    // Kind 3's own hash id names GOST R 34.11-94 in this layer.
    return csp::GostDigestOfAlg(alg == 0x8033 ? 0x801E : alg);
}

// Returns what m_err now holds, so a caller can record an error and leave in one statement.
uint32_t cQMyCryptoWin::Fail(const char* func, const char* what, uint32_t code) {
    m_err.set(func, what, code);
    return m_err.code;
}

void cQMyCryptoWin::reset(bool release) {
    cQMyCryptoBase::reset(release);
    // The key of kind 1 lived only here: dropping it is deleting its container.
    m_hUserKey.reset();
    // With the flag down, the next init method skips its own reset.
    m_hCryptoProv = false;
}

uint32_t cQMyCryptoWin::initMS(const char* keyId, const char* keyDirectory, const char* password, SystemTime* time) {
    static const char* const kFunc = "cQMyCryptoWin::initMS";
    if (m_hCryptoProv) reset(true);
    m_nKind = 1;
    if (!keyId || !*keyId) {
        m_hCryptoProv = true;  // verification only: no user key
        return 0;
    }
    // The comparison is >= because the terminating zero needs a place too; the strcpy at the end
    // depends on this check.
    if (std::strlen(keyId) >= sizeof m_szKeyId) return Fail(kFunc, "m_szKeyId", ERROR_INVALID_PARAMETER);
    // Set before the files are opened, so after a failed attempt the next init call still begins
    // with a reset.
    m_hCryptoProv = true;
    csp::Cert cert = getMyKeySetFromFile(keyId, password ? password : "", keyDirectory ? keyDirectory : "");
    // The helper can only answer with a null certificate; the reason is already in m_err.
    if (!cert) return m_err.code;
    const uint32_t r = TakeCertificate(cert.get(), time, kFunc);
    if (r != 0) return r;
    std::strcpy(m_szKeyId, keyId);
    return 0;
}

// Reads both key files, opens them with the key id and password, and returns the certificate while
// the private key goes into m_hUserKey. A null result means that m_err is set and m_hUserKey was
// not changed.
csp::Cert cQMyCryptoWin::getMyKeySetFromFile(const char* keyId, const char* password, const char* keyDirectory) {
    static const char* const kFunc = "cQMyCryptoWin::getMyKeySetFromFile";
    // The directory is used as a plain prefix with no separator added here.
    const std::string headerPath = std::string(keyDirectory) + csp::kKeyHeaderFile;
    const std::string dataPath = std::string(keyDirectory) + csp::kKeyDataFile;
    uint8_t header[csp::kKeyHeaderMax];
    errno = 0;
    const int32_t headerSize = platform::ReadFileToBuffer(headerPath.c_str(), header, sizeof header);
    if (headerSize < 0) {
        Fail(kFunc, headerPath.c_str(), SystemCodeOfErrno());
        return nullptr;
    }
    // One byte above the limit, so a file that is too large can be told from one of exactly 65536
    // bytes, which is still accepted.
    csp::SecureBytes data(kMaxKeyDataFile + 1);
    errno = 0;
    const int32_t dataSize =
        platform::ReadFileToBuffer(dataPath.c_str(), data.data(), static_cast<uint32_t>(data.size()));
    if (dataSize < 0) {
        Fail(kFunc, dataPath.c_str(), SystemCodeOfErrno());
        return nullptr;
    }
    if (static_cast<std::size_t>(dataSize) > kMaxKeyDataFile) {
        Fail(kFunc, "checkKeyFiles", QC_BAD_KEY_FILES);
        return nullptr;
    }
    csp::KeyFilesOpened opened = csp::OpenKeyFiles(header, static_cast<std::size_t>(headerSize), data.data(),
                                                   static_cast<std::size_t>(dataSize), keyId, password);
    if (opened.code != 0) {
        Fail(kFunc, opened.step, opened.code);
        return nullptr;
    }
    // The certificate is parsed where it was decrypted, in memory.
    csp::Cert cert = csp::CertFromBytes(opened.certificate.data(), opened.certificate.size());
    if (!cert) {
        Fail(kFunc, "CertCreateCertificateContext", csp::kCertNotFound);
        return nullptr;
    }
    // The certificate must be the one of this key.
    if (EVP_PKEY_eq(X509_get0_pubkey(cert.get()), opened.key.get()) != 1) {
        Fail(kFunc, "checkKeyFiles", QC_BAD_KEY_FILES);
        return nullptr;
    }
    // The key is taken over only after the certificate has proved to match it.
    m_hUserKey = std::move(opened.key);
    return cert;
}

// The old serial is dropped first, so a certificate that yields none leaves a null pointer with
// length 0 and not the previous user's number.
void cQMyCryptoWin::storeCertSerial(const X509* cert) {
    const csp::Bytes serial = csp::SerialLittleEndian(cert);
    m_pbCertSerial.reset();
    m_cbCertSerial = 0;
    if (serial.empty()) return;
    m_pbCertSerial = std::make_unique<uint8_t[]>(serial.size());
    std::memcpy(m_pbCertSerial.get(), serial.data(), serial.size());
    m_cbCertSerial = static_cast<uint32_t>(serial.size());
}

// Serial and period are stored before the period is checked, so they can be read even when the
// answer is QC_CERT_EXPIRED. The time is both input and output: it is the moment to check against,
// then it receives the certificate's end date. A null time skips both.
uint32_t cQMyCryptoWin::TakeCertificate(const X509* cert, SystemTime* time, const char* func) {
    storeCertSerial(cert);
    m_tBegin = csp::LocalCalendarTime(X509_get0_notBefore(cert));
    m_tEnd = csp::LocalCalendarTime(X509_get0_notAfter(cert));
    if (time && !_checkCertPeriod(cert, *time)) return Fail(func, "_checkCertPeriod", QC_CERT_EXPIRED);
    if (time) csp::PutNotAfter(cert, *time);
    return 0;
}

// Shared by the two container kinds; func is the public method's name, for error records. The key
// and certificate stay in locals until they have passed the checks, so a refused container leaves
// no key in the object.
uint32_t cQMyCryptoWin::initContainer(uint32_t kind, const char* name, SystemTime* time, const char* func) {
    if (m_hCryptoProv) reset(true);
    m_nKind = kind;
    if (!csp::GostEngineReady()) return Fail(func, "CryptAcquireContext", NTE_PROV_DLL_NOT_FOUND);
    if (!name || !*name) {
        m_hCryptoProv = true;  // verification only: no user key
        return 0;
    }
    if (std::strlen(name) > 127) return Fail(func, "CryptAcquireContext", ERROR_INVALID_PARAMETER);
    csp::PKey key;
    csp::Cert cert;
    const uint32_t opened = csp::OpenContainer(name, key, cert);
    // Answer 2 is reported as a missing key set and leaves the provider flag down; other failures
    // are passed on unchanged with the flag already up.
    if (opened == 2) return Fail(func, "CryptAcquireContext", NTE_BAD_KEYSET);
    m_hCryptoProv = true;
    if (opened != 0) return Fail(func, "CryptGetUserKey", opened);
    // The key's algorithm must fit the kind: a GOST 2001 key in a container opened as kind 2 is
    // refused, since that kind expects a 2012 key of 512 bits.
    if (EVP_PKEY_get_base_id(key.get()) != KeyTypeOfContainerKind(kind))
        return Fail(func, "CryptGetUserKey", NTE_BAD_KEY);
    if (!cert) return Fail("cQMyCryptoWin::getMyCertContext", "CryptGetKeyParam(NULL)", NTE_BAD_KEY);
    // The container's certificate must be its key's.
    if (EVP_PKEY_eq(X509_get0_pubkey(cert.get()), key.get()) != 1)
        return Fail("cQMyCryptoWin::getMyCertContext", "CertCreateCertificateContext", NTE_BAD_KEY);
    m_hUserKey = std::move(key);
    return TakeCertificate(cert.get(), time, func);
}

uint32_t cQMyCryptoWin::initCP(const char* containerName, SystemTime* time) {
    return initContainer(2, containerName, time, "cQMyCryptoWin::initCP");
}

uint32_t cQMyCryptoWin::initSC(const char* keyId, SystemTime* time) {
    return initContainer(3, keyId, time, "cQMyCryptoWin::initSC");
}

uint32_t cQMyCryptoWin::initCPCA(const char* storeName, const char* serial, SystemTime* time) {
    static const char* const kFunc = "cQMyCryptoWin::initCPCA";
    if (m_hCryptoProv) reset(true);
    // A certificate's GOST key is decoded when the certificate is read, and only
    // by the engine: it is loaded first, as for the container kinds.
    const bool engine = csp::GostEngineReady();
    csp::Cert cert;
    const uint32_t r = _getCertFromStore(storeName, serial, cert);
    // The engine's absence is not reported until after this lookup, so a certificate that cannot
    // be found is the error the caller sees first.
    if (r != 0) return Fail(kFunc, "_getCertFromStore", r);
    // The kind is not chosen by the caller here but follows from the provider type of the
    // certificate.
    m_nKind = provTypeToKind(getCertProvType(cert.get()));
    if (!engine) return Fail(kFunc, "CryptAcquireCertificatePrivateKey", NTE_PROV_DLL_NOT_FOUND);
    // The key behind the certificate: the container that holds its private key.
    csp::PKey key = csp::ContainerKeyOf(cert.get());
    if (!key) return Fail(kFunc, "CryptAcquireCertificatePrivateKey", NTE_BAD_KEYSET);
    m_hCryptoProv = true;
    m_hUserKey = std::move(key);
    return TakeCertificate(cert.get(), time, kFunc);
}

uint32_t cQMyCryptoWin::initPeerKey(uint32_t kind, EVP_PKEY* key) {
    if (m_hCryptoProv) reset(true);
    m_nKind = kind;
    // The object takes a reference of its own and the caller keeps theirs. The type is tested
    // first, so a refused key has no reference added to it.
    if (!csp::IsGostKey(key) || EVP_PKEY_up_ref(key) != 1)
        return Fail("cQMyCryptoWin::initPeerKey", "CryptGetUserKey", NTE_BAD_KEY);
    m_hUserKey.reset(key);
    m_hCryptoProv = true;
    return 0;
}

// The steps bits let data come in pieces: one call may carry all three, or SIGN_BEGIN, several
// SIGN_ADD and a last SIGN_FINISH may arrive in separate calls. Without a running hash, SIGN_BEGIN
// is required; with one, the call continues it. Calls without SIGN_FINISH return 0 before the key
// is looked at, so a missing key shows only at the end.
uint32_t cQMyCryptoWin::signData(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                                 uint8_t steps) {
    static const char* const kFunc = "cQMyCryptoWin::signData";
    csp::ProcessHash& hash = csp::SigningHash();
    if (!hash.Exists()) {
        if (!(steps & SIGN_BEGIN)) return Fail(kFunc, "CryptCreateHash", NTE_BAD_HASH);
        const EVP_MD* md = DigestOfKind(m_nKind);
        if (!m_hCryptoProv || !md || !hash.Begin(md)) return Fail(kFunc, "CryptCreateHash", NTE_BAD_HASH);
    }
    if ((steps & SIGN_ADD) && !hash.Add(data, length)) {
        // Dropped so that the next signature does not continue a hash whose data is incomplete.
        hash.Drop();
        return Fail(kFunc, "CryptHashData", NTE_BAD_HASH);
    }
    if (!(steps & SIGN_FINISH)) return 0;
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (!hash.Finish(digest, &digestSize)) return Fail(kFunc, "CryptSignHash", NTE_BAD_HASH);
    if (!m_hUserKey) return Fail(kFunc, "CryptSignHash", NTE_NO_KEY);
    if (!signatureLength) return Fail(kFunc, "CryptSignHash", ERROR_INVALID_PARAMETER);
    csp::Bytes out;
    // The key decides the algorithm, not the kind. An RSA key signs only a 20-byte SHA-1 digest; a
    // digest of another size ends in NTE_FAIL.
    const bool signedOk = csp::IsGostKey(m_hUserKey.get())
                              ? csp::GostSignDigest(m_hUserKey.get(), digest, digestSize, out)
                              : digestSize == 20 && csp::RsaSignDigest(m_hUserKey.get(), digest, out);
    if (!signedOk) return Fail(kFunc, "CryptSignHash", NTE_FAIL);
    // The room is saved before the length is overwritten with the real size. With room for 64
    // bytes and a signature of 128, the caller gets ERROR_MORE_DATA and 128 in the length; with a
    // null buffer, 0 and 128.
    const uint32_t capacity = *signatureLength;
    *signatureLength = static_cast<uint32_t>(out.size());
    if (!signature) return 0;
    if (capacity < out.size()) return Fail(kFunc, "CryptSignHash", ERROR_MORE_DATA);
    std::memcpy(signature, out.data(), out.size());
    return 0;
}

uint32_t cQMyCryptoWin::getPublicKeyBlob(uint8_t* buffer, uint32_t* length) {
    static const char* const kFunc = "cQMyCryptoWin::getPublicKeyBlob";
    if (!length) return Fail(kFunc, "CryptExportKey", ERROR_INVALID_PARAMETER);
    if (!m_hUserKey) return Fail(kFunc, "CryptExportKey", NTE_NO_KEY);
    const csp::Bytes blob = csp::PublicKeyBlob(m_hUserKey.get());
    if (blob.empty()) return Fail(kFunc, "CryptExportKey", NTE_FAIL);
    // Same convention as in signData: the needed size is written even when the buffer is null or
    // too small.
    const uint32_t capacity = *length;
    *length = static_cast<uint32_t>(blob.size());
    if (!buffer) return 0;
    if (capacity < blob.size()) return Fail(kFunc, "CryptExportKey", ERROR_MORE_DATA);
    std::memcpy(buffer, blob.data(), blob.size());
    return 0;
}

uint32_t cQMyCryptoWin::genRandom(uint32_t length, uint8_t* buffer) {
    // Only the provider flag is needed, so this also works after an init for verification only. A
    // null buffer is accepted when the length is 0.
    if (!m_hCryptoProv || (length && !buffer) || !crypto::RandomBytes(buffer, length))
        return Fail("cQMyCryptoWin::genRandom", "CryptGenRandom", NTE_FAIL);
    return 0;
}

}  // namespace QCRYPTO

}  // namespace qxa

/*
 * Runs the session side of the provider kinds: it holds the peer's public key, exchanges a session
 * key and encrypts packets with it. An init method must attach an own-key object first, because
 * its Kind() selects the branch: kind 1 uses RSA with Triple DES, kinds 2, 3 and 6 to 8 use GOST.
 * The peer's key comes from initSvr, initTempClnCA or setPublicKey, and exportSessionKey or
 * importSessionKey then sets the key and vector that encrypt and decrypt share. Failures go
 * through Fail, where a later record replaces an earlier one.
 */
#include "crypto/CryptoWin.h"

#include <cstring>

#include "crypto/CspCertificates.h"
#include "crypto/CspProcessHash.h"
#include "crypto/GostBlobs.h"
#include "crypto/GostKeys.h"
#include "crypto/Random.h"
#include "crypto/MyCryptoWin.h"
#include "crypto/QCryptoFunctions.h"

namespace qxa {

namespace QCRYPTO {

namespace {

constexpr uint32_t NTE_BAD_SIGNATURE = 0x80090006;
constexpr uint32_t NTE_BAD_HASH = 0x80090002;
constexpr uint32_t NTE_BAD_LEN = 0x80090004;
constexpr uint32_t NTE_NO_KEY = 0x8009000D;
constexpr uint32_t NTE_FAIL = 0x80090020;
// Upper limit for the length field at the start of an incoming key blob.
constexpr uint32_t kMaxKeyBlob = 0xFFFF;
constexpr uint16_t kTempKeyLife = 100;  // uses of one working key

}  // namespace

uint32_t cQCryptoWin::Fail(const char* func, const char* what, uint32_t code) {
    m_err.set(func, what, code);
    // Returns the recorded code rather than the argument, since the record swaps a code of 0 for
    // the thread's last error.
    return m_err.code;
}

// The own-key object is only let go, not deleted, as it belongs to the caller. Clearing m_szStore
// also sends setPublicKey back to reading certificates from files.
void cQCryptoWin::reset(bool release) {
    cQCryptoBase::reset(release);
    m_myCrypto = nullptr;
    m_hPublicKey.reset();
    m_hSessionKey.reset();
    m_hGostSessionKey.reset();
    m_hTempKey.reset();
    m_IV.fill(0);
    std::memset(m_szStore, 0, sizeof m_szStore);
    m_nTempKeyUses = 0;
}

cQMyCryptoWin* cQCryptoWin::Attachable(IMyCRYPTO* own, const char* func) {
    // The cast gives null for a null pointer and for an own key of another provider class, so
    // these end in the same error as a key without an open provider.
    auto* win = dynamic_cast<cQMyCryptoWin*>(own);
    if (!win || !win->HasProvider()) {
        Fail(func, "(m_hCryptoProv==NULL)", QC_NO_CONTEXT);
        return nullptr;
    }
    return win;
}

uint32_t cQCryptoWin::TakePeerKey(const X509* cert, const char* func) {
    EVP_PKEY* key = X509_get0_pubkey(cert);
    // X509_get0_pubkey lends a pointer that lives as long as the certificate. The extra reference
    // lets m_hPublicKey outlive the caller's local cert.
    if (!key || EVP_PKEY_up_ref(key) != 1) return Fail(func, "CryptImportPublicKeyInfoEx", NTE_BAD_PUBLIC_KEY);
    m_hPublicKey.reset(key);
    return 0;
}

uint32_t cQCryptoWin::initSvr(IMyCRYPTO* own, const char* certFile, const char* /*unused*/) {
    static const char* const kFunc = "cQCryptoWin::initSvr";
    cQMyCryptoWin* win = Attachable(own, kFunc);
    if (!win) return m_err.code;
    csp::Cert cert;
    const uint32_t r = getCertFromFile(certFile, cert);
    if (r != 0) return Fail(kFunc, certFile ? certFile : "", r);
    // The server's certificate must be valid now, like the user's own.
    if (!_checkCertPeriod(cert.get(), CurrentSystemTime())) return Fail(kFunc, "_checkCertPeriod", QC_CERT_EXPIRED);
    // Release has to come before TakePeerKey, because it drops m_hPublicKey. It comes after the
    // certificate checks, so a bad file or an expired certificate leaves the previous session as
    // it was.
    if (m_myCrypto) release();
    if (const uint32_t t = TakePeerKey(cert.get(), kFunc); t != 0) return t;
    m_myCrypto = win;
    return 0;
}

uint32_t cQCryptoWin::initCln(IMyCRYPTO* own, const char* storeName) {
    static const char* const kFunc = "cQCryptoWin::initCln";
    cQMyCryptoWin* win = Attachable(own, kFunc);
    if (!win) return m_err.code;
    if (m_myCrypto) release();
    // Attached before the store name is checked, so the own key stays attached even when an empty
    // name is refused. A null name is accepted and means certificates are read from files.
    m_myCrypto = win;
    if (!storeName) return 0;
    if (!*storeName) return Fail(kFunc, "(empty m_szStore)", QC_CERT_INIT);
    // Copies at most one character less than the array holds, so the last byte, zeroed by reset,
    // still ends a name that had to be cut.
    std::strncpy(m_szStore, storeName, sizeof m_szStore - 1);
    return 0;
}

// Works like initSvr, but finds the certificate by serial number in a store.
uint32_t cQCryptoWin::initTempClnCA(IMyCRYPTO* own, const char* serial, const char* storeName) {
    static const char* const kFunc = "cQCryptoWin::initTempClnCA";
    cQMyCryptoWin* win = Attachable(own, kFunc);
    if (!win) return m_err.code;
    csp::Cert cert;
    const uint32_t r = _getCertFromStore(storeName, serial, cert);
    if (r != 0) return Fail(kFunc, serial ? serial : "", r);
    if (!_checkCertPeriod(cert.get(), CurrentSystemTime())) return Fail(kFunc, "_checkCertPeriod", QC_CERT_EXPIRED);
    if (m_myCrypto) release();
    if (const uint32_t t = TakePeerKey(cert.get(), kFunc); t != 0) return t;
    m_myCrypto = win;
    return 0;
}

csp::PKey cQCryptoWin::getExchangeKey(const uint8_t* peerBlob, uint32_t size) {
    static const char* const kFunc = "cQCryptoWin::getExchangeKey";
    if (!m_myCrypto) {
        Fail(kFunc, "m_myCrypto == 0", QC_NO_CONTEXT);
        return nullptr;
    }
    if (m_myCrypto->Kind() != 1) {
        // The agreed key is the peer's key with the user's: the agreement itself
        // takes the UKM of each wrap, so the peer's key stands for it here.
        csp::PKey peer = csp::GostFromPublicBlob(peerBlob, size);
        EVP_PKEY* own = m_myCrypto->UserKey();
        // The trial agreement's output is thrown away; it only proves that the two keys fit
        // together before the peer's key is handed out.
        const uint8_t probe[csp::kGostUkmSize] = {1};
        if (!peer || !own || !csp::GostAgree(own, peer.get(), probe)) {
            Fail(kFunc, "CryptImportKey(NON-MS)", NTE_BAD_PUBLIC_KEY);
            return nullptr;
        }
        return peer;
    }
    csp::PKey key = csp::RsaFromPublicBlob(peerBlob, size);
    if (!key) Fail(kFunc, "CryptImportKey(MS)", NTE_BAD_PUBLIC_KEY);
    return key;
}

csp::PKey cQCryptoWin::getExchangeKey() {
    static const char* const kFunc = "cQCryptoWin::getExchangeKey(void)";
    if (!m_hPublicKey) {
        Fail(kFunc, "CryptExportKey(NULL)", QC_PUBLIC_KEY);
        return nullptr;
    }
    // The stored key goes out to a blob and back in, so it passes the same checks as a key
    // received from the peer.
    const csp::Bytes blob = csp::PublicKeyBlob(m_hPublicKey.get());
    if (blob.empty()) {
        Fail(kFunc, "CryptExportKey()", NTE_BAD_PUBLIC_KEY);
        return nullptr;
    }
    return getExchangeKey(blob.data(), static_cast<uint32_t>(blob.size()));
}

uint32_t cQCryptoWin::exportSessionKey(const uint8_t* peerKey, uint32_t peerKeyLength, uint8_t* out,
                                       uint32_t* outLength) {
    static const char* const kFunc = "cQCryptoWin::exportSessionKey";
    if (!outLength) return Fail(kFunc, "outLength", 87);
    // The capacity is read before *outLength is zeroed, so every later failure reports 0 bytes
    // written.
    const uint32_t capacity = *outLength;
    *outLength = 0;
    csp::PKey exchange = getExchangeKey(peerKey, peerKeyLength);
    if (!exchange) return m_err.code;
    if (OwnKindIsGost()) return ExportGostSessionKey(exchange.get(), out, capacity, outLength);
    // The new key is in place before the output space is checked. A null out is therefore no
    // length query: it fails with QC_BUFFER_TOO_SMALL after the session key has changed.
    m_hSessionKey = csp::TripleDesKey::Generate();
    if (!m_hSessionKey) return Fail(kFunc, "CryptGenKey(m_hSessionKey)", NTE_FAIL);
    const csp::Bytes blob = csp::WrapSessionKey(exchange.get(), *m_hSessionKey);
    if (blob.empty()) return Fail(kFunc, "CryptExportKey(m_hSessionKey)NULL", NTE_BAD_PUBLIC_KEY);
    const auto n = static_cast<uint32_t>(blob.size());
    // The 12 extra bytes are the 4-byte length in front and the 8-byte vector behind: a 140-byte
    // blob needs 152 bytes. importSessionKey reads the same layout.
    if (!out || n + 12 > capacity) return Fail(kFunc, "CryptExportKey(m_hSessionKey)", QC_BUFFER_TOO_SMALL);
    m_IV = m_hSessionKey->Iv();
    csp::PutLe32(out, n);
    std::memcpy(out + 4, blob.data(), n);
    std::memcpy(out + 4 + n, m_IV.data(), m_IV.size());
    *outLength = n + 12;
    return 0;
}

// Exports the peer's key, while the method of the same name in IMyCRYPTO gives the user's own.
uint32_t cQCryptoWin::getPublicKeyBlob(uint8_t* buffer, uint32_t* length) {
    static const char* const kFunc = "cQCryptoWin::getPublicKeyBlob";
    if (!m_hPublicKey) return Fail(kFunc, "(m_hPublicKey==NULL)", QC_PUBLIC_KEY);
    if (!length) return Fail(kFunc, "CryptExportKey", 87);
    const csp::Bytes blob = csp::PublicKeyBlob(m_hPublicKey.get());
    if (blob.empty()) return Fail(kFunc, "CryptExportKey", NTE_BAD_PUBLIC_KEY);
    const uint32_t capacity = *length;
    *length = static_cast<uint32_t>(blob.size());
    if (!buffer) return 0;
    if (capacity < blob.size()) return Fail(kFunc, "CryptExportKey", QC_BUFFER_TOO_SMALL);
    std::memcpy(buffer, blob.data(), blob.size());
    return 0;
}

uint32_t cQCryptoWin::importSessionKey(const uint8_t* blob) {
    static const char* const kFunc = "cQCryptoWin::importSessionKey";
    if (!m_myCrypto) return Fail(kFunc, "m_myCrypto == 0", QC_NO_CONTEXT);
    // Dropped before anything is parsed, so a failed import leaves no old Triple DES key in use.
    m_hSessionKey.reset();
    if (!blob) return Fail(kFunc, "CryptImportKey(m_hSessionKey)", NTE_BAD_DATA);
    const uint32_t n = csp::GetLe32(blob);
    // Checked ahead of the GOST branch, so the limit holds for both key formats.
    if (n > kMaxKeyBlob) return Fail(kFunc, "CryptImportKey(m_hSessionKey)", NTE_BAD_DATA);
    if (OwnKindIsGost()) return ImportGostSessionKey(blob, n);
    EVP_PKEY* importKey = m_myCrypto->UserKey();
    if (!importKey) return Fail(kFunc, "CryptImportKey(m_hSessionKey)", NTE_NO_KEY);
    m_hSessionKey = csp::UnwrapSessionKey(importKey, blob + 4, n);
    if (!m_hSessionKey) return Fail(kFunc, "CryptImportKey(m_hSessionKey)", NTE_BAD_DATA);
    // The vector follows the blob: with n = 140 it is read from offset 144.
    std::memcpy(m_IV.data(), blob + 4 + n, m_IV.size());
    return 0;
}

const csp::TripleDesKey* cQCryptoWin::getSessionKey() {
    if (!m_hSessionKey) {
        Fail("cQCryptoWin::getSessionKey", "m_hSessionKey == 0", QC_NO_CONTEXT);
        return nullptr;
    }
    return &*m_hSessionKey;
}

uint32_t cQCryptoWin::encrypt(uint8_t* buffer, uint32_t* length) {
    static const char* const kFunc = "cQCryptoWin::encrypt";
    // The meshing kinds come first, since OwnKindIsGost is true for them as well. This path keeps
    // the packet length, and an empty packet may have a null buffer.
    if (OwnKindMeshes()) {
        csp::GostMeshingCfb* working = getGostSessionKey();
        if (!working) return Fail(kFunc, "session_key == 0", QC_NOT_INITIALIZED);
        if (!length || (*length && !buffer)) return Fail(kFunc, "CryptEncrypt", NTE_BAD_LEN);
        working->Encrypt(buffer, *length, m_IV.data());  // every packet starts from the same vector
        return 0;
    }
    if (OwnKindIsGost()) {
        if (!m_hGostSessionKey) {
            Fail("cQCryptoWin::getSessionKey", "m_hSessionKey == 0", QC_NO_CONTEXT);
            // Replaces the record made one line earlier, so the caller sees encrypt with
            // QC_NOT_INITIALIZED, the same as on the other two paths.
            return Fail(kFunc, "session_key == 0", QC_NOT_INITIALIZED);
        }
        // A copy per packet leaves the stored key untouched by the vector and the chaining.
        csp::GostKey working = *m_hGostSessionKey;
        working.SetIv(m_IV.data());
        // The output may grow by padding, and *length + 8 is passed as the capacity, so the
        // caller's buffer needs 8 spare bytes beyond the data.
        if (!length || !csp::GostCbcEncrypt(working, buffer, length, *length + 8))
            return Fail(kFunc, "CryptEncrypt", NTE_BAD_LEN);
        return 0;
    }
    const csp::TripleDesKey* key = getSessionKey();
    if (!key) return Fail(kFunc, "session_key == 0", QC_NOT_INITIALIZED);
    csp::TripleDesKey working = *key;
    working.SetIv(m_IV.data());  // every packet starts from the same vector
    if (!length || !working.Encrypt(buffer, length, *length + 8)) return Fail(kFunc, "CryptEncrypt", NTE_BAD_LEN);
    return 0;
}

uint32_t cQCryptoWin::decrypt(uint8_t* buffer, uint32_t* length, uint32_t* /*flags*/) {
    static const char* const kFunc = "cQCryptoWin::decrypt";
    // The branches must mirror those of encrypt, because the cipher follows from the own key's
    // kind and not from anything in the packet.
    if (OwnKindMeshes()) {
        csp::GostMeshingCfb* working = getGostSessionKey();
        if (!working) return Fail(kFunc, "session_key == 0", QC_NOT_INITIALIZED);
        if (!length || (*length && !buffer)) return Fail(kFunc, "CryptDecrypt", NTE_BAD_DATA);
        // Takes its working key from the same copy and use counter as encrypt.
        working->Decrypt(buffer, *length, m_IV.data());
        return 0;
    }
    if (OwnKindIsGost()) {
        if (!m_hGostSessionKey) {
            Fail("cQCryptoWin::getSessionKey", "m_hSessionKey == 0", QC_NO_CONTEXT);
            return Fail(kFunc, "session_key == 0", QC_NOT_INITIALIZED);
        }
        csp::GostKey working = *m_hGostSessionKey;
        working.SetIv(m_IV.data());
        if (!length || !csp::GostCbcDecrypt(working, buffer, length)) return Fail(kFunc, "CryptDecrypt", NTE_BAD_DATA);
        return 0;
    }
    const csp::TripleDesKey* key = getSessionKey();
    if (!key) return Fail(kFunc, "session_key == 0", QC_NOT_INITIALIZED);
    csp::TripleDesKey working = *key;
    working.SetIv(m_IV.data());
    if (!length || !working.Decrypt(buffer, length)) return Fail(kFunc, "CryptDecrypt", NTE_BAD_DATA);
    return 0;
}

uint32_t cQCryptoWin::getBlockLen() { return m_hSessionKey || m_hGostSessionKey ? 64u : 0xFFFFFFFFu; }

// True also guarantees that m_myCrypto is set, which OwnKindMeshes and the GOST helpers rely on
// when they call Kind(). Without an own key the answer is false, and encrypt and decrypt take the
// Triple DES path.
bool cQCryptoWin::OwnKindIsGost() const {
    if (!m_myCrypto) return false;
    const uint32_t k = m_myCrypto->Kind();
    return k == 2 || k == 3 || (k >= 6 && k <= 8);
}

bool cQCryptoWin::OwnKindMeshes() const { return OwnKindIsGost() && m_myCrypto->Kind() != 3; }

csp::GostMeshingCfb* cQCryptoWin::getGostSessionKey() {
    if (!m_hGostSessionKey) {
        Fail("cQCryptoWin::getSessionKey", "m_hSessionKey == 0", QC_NO_CONTEXT);
        return nullptr;
    }
    // Each working copy serves 100 calls: the first call builds it and counts 1, the hundredth
    // raises the count to 100, and the next one finds 100, builds a fresh copy from the session
    // key and counts 1 again. Encrypting and decrypting share the count.
    if (m_nTempKeyUses == 0 || m_nTempKeyUses >= kTempKeyLife || !m_hTempKey) {
        m_hTempKey.emplace(*m_hGostSessionKey);
        m_nTempKeyUses = 0;
    }
    ++m_nTempKeyUses;
    return &*m_hTempKey;
}

uint32_t cQCryptoWin::ExportGostSessionKey(EVP_PKEY* peer, uint8_t* out, uint32_t capacity, uint32_t* outLength) {
    static const char* const kFunc = "cQCryptoWin::exportSessionKey";
    const uint32_t kind = m_myCrypto->Kind();
    m_hGostSessionKey = csp::GostKey::Generate();
    // The working copy was built from the previous session key, so it goes together with its
    // counter.
    m_hTempKey.reset();
    m_nTempKeyUses = 0;
    if (!m_hGostSessionKey) return Fail(kFunc, "CryptGenKey(m_hSessionKey)", NTE_FAIL);
    uint8_t ukm[csp::kGostUkmSize];
    if (!crypto::RandomBytes(ukm, sizeof ukm)) return Fail(kFunc, "CryptGenKey(m_hSessionKey)", NTE_FAIL);
    // The fresh random UKM enters the agreement and travels inside the wrapped key, so the
    // receiver can derive the same wrapping key.
    auto kek = csp::GostAgree(m_myCrypto->UserKey(), peer, ukm);
    if (!kek) return Fail(kFunc, "CryptExportKey(m_hSessionKey)NULL", NTE_BAD_PUBLIC_KEY);
    csp::GostSimpleBlob b;
    b.type = kind == 3 ? csp::kSymmetricWrapKeyBlob : csp::kSimpleBlob;
    b.sessionAlg = GetSessionKeyAlg(kind);
    b.wrapAlg = kind == 3 ? 0x6636u : 0x661Eu;
    b.wrapped = csp::GostWrap(kek->data(), ukm, *m_hGostSessionKey);
    // The wrapping key is wiped as soon as the session key is wrapped, before the later steps that
    // can return early.
    OPENSSL_cleanse(kek->data(), kek->size());
    const csp::Bytes blob = csp::GostSimpleBlobBytes(b);
    const auto n = static_cast<uint32_t>(blob.size());
    if (!out || n + 12 > capacity) return Fail(kFunc, "CryptExportKey(m_hSessionKey)", QC_BUFFER_TOO_SMALL);
    // Kind 3 draws a random vector, while the other kinds take the one that belongs to the
    // generated key. Either way it is sent after the blob.
    if (kind == 3) {
        if (!crypto::RandomBytes(m_IV.data(), m_IV.size())) return Fail(kFunc, "CryptGenRandom(IV)", NTE_FAIL);
    } else {
        m_IV = m_hGostSessionKey->Iv();
    }
    csp::PutLe32(out, n);
    std::memcpy(out + 4, blob.data(), n);
    std::memcpy(out + 4 + n, m_IV.data(), m_IV.size());
    *outLength = n + 12;
    return 0;
}

uint32_t cQCryptoWin::ImportGostSessionKey(const uint8_t* blob, uint32_t n) {
    static const char* const kFunc = "cQCryptoWin::importSessionKey";
    m_hGostSessionKey.reset();
    m_hTempKey.reset();
    m_nTempKeyUses = 0;
    const uint32_t kind = m_myCrypto->Kind();
    const std::optional<csp::GostSimpleBlob> b = csp::GostSimpleBlobFrom(blob + 4, n);
    const bool kind3 = kind == 3;
    // Type and both algorithm numbers must equal what ExportGostSessionKey writes for this kind,
    // so a blob made for another kind is refused before any key agreement.
    if (!b || b->type != (kind3 ? csp::kSymmetricWrapKeyBlob : csp::kSimpleBlob) ||
        b->sessionAlg != GetSessionKeyAlg(kind) || b->wrapAlg != (kind3 ? 0x6636u : 0x661Eu))
        return Fail(kFunc, "CryptImportKey(m_hSessionKey)", NTE_BAD_DATA);
    // Needs the peer's public key, so initSvr, initTempClnCA or setPublicKey must have succeeded
    // earlier; otherwise the import ends with QC_PUBLIC_KEY.
    csp::PKey exchange = getExchangeKey();
    if (!exchange) return m_err.code;
    auto kek = csp::GostAgree(m_myCrypto->UserKey(), exchange.get(), b->wrapped.ukm.data());
    if (!kek) return Fail(kFunc, "CryptImportKey(m_hSessionKey)", NTE_BAD_DATA);
    m_hGostSessionKey = csp::GostUnwrap(kek->data(), b->wrapped);
    // Wiped before the unwrapped key is tested, so it is gone on failure too.
    OPENSSL_cleanse(kek->data(), kek->size());
    if (!m_hGostSessionKey) return Fail(kFunc, "CryptImportKey(m_hSessionKey)", NTE_BAD_DATA);
    std::memcpy(m_IV.data(), blob + 4 + n, m_IV.size());
    return 0;
}

uint32_t cQCryptoWin::verifySign(const uint8_t* data, uint32_t length, const uint8_t* signature,
                                 uint32_t signatureLength, uint8_t steps) {
    static const char* const kFunc = "cQCryptoWin::verifySign";
    csp::ProcessHash& hash = csp::VerifyingHash();
    // A hash left by an unfinished sequence is dropped, so a one-call check covers just its own
    // data.
    if (steps == SIGN_ALL) hash.Drop();
    if (!hash.Exists()) {
        const EVP_MD* md = m_myCrypto ? DigestOfKind(m_myCrypto->Kind()) : nullptr;
        // A sequence has to open with SIGN_BEGIN: steps 1, 2, 4 in turn work, while 6 with no hash
        // open fails with NTE_BAD_HASH. The digest follows the own key's kind, so an own key must
        // be attached.
        if (!(steps & SIGN_BEGIN) || !md || !hash.Begin(md)) return Fail(kFunc, "CryptCreateHash", NTE_BAD_HASH);
    }
    if ((steps & SIGN_ADD) && !hash.Add(data, length)) {
        hash.Drop();
        return Fail(kFunc, "CryptHashData", NTE_BAD_HASH);
    }
    if (!(steps & SIGN_FINISH)) return 0;
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!hash.Finish(digest, &size)) return Fail(kFunc, "CryptVerifySignature", NTE_BAD_HASH);
    if (!m_hPublicKey) return Fail(kFunc, "CryptVerifySignature", QC_PUBLIC_KEY);
    // The verifier is chosen by the peer key's type. RsaVerifyDigest gets no digest size, so the
    // 20 bytes are checked here; another size counts as a bad signature.
    const bool good = csp::IsGostKey(m_hPublicKey.get())
                          ? csp::GostVerifyDigest(m_hPublicKey.get(), digest, size, signature, signatureLength)
                          : size == 20 && csp::RsaVerifyDigest(m_hPublicKey.get(), digest, signature, signatureLength);
    if (!good) return Fail(kFunc, "CryptVerifySignature", NTE_BAD_SIGNATURE);
    return 0;
}

uint32_t cQCryptoWin::setPublicKey(const char* certId, SystemTime* time) {
    static const char* const kFunc = "cQCryptoWin::setPublicKey";
    csp::Cert cert;
    // With a store name set by initCln, certId is looked up there as a serial number; otherwise it
    // is a file name.
    const uint32_t r = m_szStore[0] ? _getCertFromStore(m_szStore, certId, cert) : getCertFromFile(certId, cert);
    if (r != 0) return Fail(kFunc, certId ? certId : "", r);
    // A null time skips the period check.
    if (time && !_checkCertPeriod(cert.get(), *time)) return Fail(kFunc, "_checkCertPeriod", QC_CERT_EXPIRED);
    if (const uint32_t t = TakePeerKey(cert.get(), kFunc); t != 0) return t;
    // The first certificate's serial number is kept until reset, even though later calls replace
    // the public key.
    if (!m_pbPeerSerial) {
        const csp::Bytes serial = csp::SerialLittleEndian(cert.get());
        m_pbPeerSerial = std::make_unique<uint8_t[]>(serial.size());
        std::memcpy(m_pbPeerSerial.get(), serial.data(), serial.size());
        m_cbPeerSerial = static_cast<uint32_t>(serial.size());
    }
    return 0;
}

uint32_t cQCryptoWin::verifyReplica(const char* certId, const uint8_t* data, uint32_t length, const uint8_t* signature,
                                    uint32_t signatureLength, SystemTime* time) {
    // The key taken here stays in m_hPublicKey afterwards, so later verifySign and
    // getPublicKeyBlob calls use it as well.
    const uint32_t r = setPublicKey(certId, time);
    if (r != 0) return Fail("cQCryptoWin::verifyReplica", certId ? certId : "", r);
    return verifySign(data, length, signature, signatureLength, SIGN_ALL);
}

}  // namespace QCRYPTO

}  // namespace qxa

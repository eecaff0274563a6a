#include "testserver/ProviderLogins.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>

#include "crypto/Checksum.h"
#include "crypto/CryptLibs.h"
#include "crypto/CryptoError.h"
#include "crypto/CryptoFactory.h"
#include "crypto/MsgProApi.h"
#include "crypto/MsgProCrypto.h"

namespace qxa {

namespace testserver {

using namespace QCRYPTO;

namespace {

constexpr uint32_t kBlobRoom = 8192;

bool EnsureMsgPro(std::string& error) {
    if (MsgProLoaded()) return true;
    const int32_t result = InitCryptLibs(QC_CRYPTLIBTYPE_MSGPRO);
    if (result == 0) return true;
    error = "cannot load the message-protection library " + MsgProLibraryName();
    return false;
}

}  // namespace

bool ProviderSession::Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) {
    return context.session && context.session->verifySign(data, length, signature, signatureLength, SIGN_ALL) == 0;
}

bool ProviderSession::SignedByUser(const uint8_t* signature, uint32_t length) {
    if (!context.session || !signature || length == 0) return false;
    uint32_t certLength = 0;
    if (context.session->getPublicKeyBlob(nullptr, &certLength) != 0 || certLength == 0) return false;
    std::vector<uint8_t> certBytes(certLength);
    if (context.session->getPublicKeyBlob(certBytes.data(), &certLength) != 0) return false;
    BIO* pem = BIO_new_mem_buf(certBytes.data(), static_cast<int>(certLength));
    X509* cert = PEM_read_bio_X509(pem, nullptr, nullptr, nullptr);
    BIO_free(pem);
    const unsigned char* p = signature;
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(length));
    bool ok = false;
    if (cert && cms && p == signature + length) {
        STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
        if (sk_CMS_SignerInfo_num(signers) == 1) {
            CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, 0);
            const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
            EVP_PKEY* key = X509_get0_pubkey(cert);
            EVP_PKEY_CTX* ctx = key ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
            std::vector<uint8_t> digest(512);
            size_t digestLength = digest.size();
            ok = CMS_SignerInfo_cert_cmp(si, cert) == 0 && value && ctx && EVP_PKEY_verify_recover_init(ctx) == 1 &&
                 EVP_PKEY_verify_recover(ctx, digest.data(), &digestLength, ASN1_STRING_get0_data(value),
                                         static_cast<size_t>(ASN1_STRING_length(value))) == 1 &&
                 digestLength > 0;
            EVP_PKEY_CTX_free(ctx);
        }
    }
    CMS_ContentInfo_free(cms);
    X509_free(cert);
    ERR_clear_error();
    return ok;
}

bool ProviderLogins::SetCaCertificate(const std::string& file, std::string& error) {
    if (!EnsureMsgPro(error)) return false;
    cQMyCryptoMsgPro probe;
    if (probe.initMP("", file.c_str(), nullptr, nullptr, nullptr) != 0) {
        error = "cannot read the CA certificate " + file;
        return false;
    }
    platform::MutexLock g(m_lock);
    m_caFile = file;
    return true;
}

bool ProviderLogins::AddUser(const std::string& login, uint32_t kind, const std::string& certFile, std::string& error,
                             const std::string& envelopeCertFile) {
    if (kind != KIND_MP) {
        error = "provider kind not served";
        return false;
    }
    if (!EnsureMsgPro(error)) return false;
    cQCryptoMsgPro reader;
    if (reader.setPublicKey(certFile.c_str(), nullptr) != 0) {
        error = "cannot read the certificate " + certFile;
        return false;
    }
    User u{login, kind, certFile, envelopeCertFile, {}};
    u.serial.assign(reader.getPeerSerial(), reader.getPeerSerial() + reader.getPeerSerialLen());
    platform::MutexLock g(m_lock);
    m_users.push_back(std::move(u));
    return true;
}

bool ProviderLogins::Serves(uint32_t kind) const {
    platform::MutexLock g(m_lock);
    return std::any_of(m_users.begin(), m_users.end(), [kind](const User& u) { return u.kind == kind; });
}

std::unique_ptr<ProviderSession> ProviderLogins::Begin(uint32_t kind, const uint8_t* serial, uint32_t serialLength,
                                                       std::vector<uint8_t>& blob) {
    User user;
    std::string ca;
    {
        platform::MutexLock g(m_lock);
        const auto it = std::find_if(m_users.begin(), m_users.end(), [&](const User& u) {
            return u.kind == kind && u.serial.size() == serialLength &&
                   std::equal(u.serial.begin(), u.serial.end(), serial);
        });
        if (it == m_users.end()) return nullptr;
        user = *it;
        ca = m_caFile;
    }
    auto session = std::make_unique<ProviderSession>();
    session->login = user.login;
    session->kind = kind;
    CCryptoContext& ctx = session->context;
    ctx.kind = kind;
    auto own = std::make_unique<cQMyCryptoMsgPro>();
    auto peer = std::make_unique<cQCryptoMsgPro>();
    SystemTime now = CurrentSystemTime();
    if (own->initMP("", ca.c_str(), nullptr, nullptr, nullptr) != 0 || peer->initCln(own.get(), nullptr) != 0 ||
        peer->setPublicKey(user.certFile.c_str(), &now) != 0)
        return nullptr;
    uint32_t certLength = 0;
    peer->getPublicKeyBlob(nullptr, &certLength);
    std::vector<uint8_t> cert(certLength);
    if (peer->getPublicKeyBlob(cert.data(), &certLength) != 0) return nullptr;
    if (!user.envelopeCertFile.empty()) {
        FileContents other;
        if (!other.Read(user.envelopeCertFile.c_str())) return nullptr;
        cert.assign(other.data(), other.data() + other.size());
        certLength = other.size();
    }
    blob.assign(kBlobRoom, 0);
    uint32_t length = kBlobRoom;
    if (peer->exportSessionKey(cert.data(), certLength, blob.data(), &length) != 0) return nullptr;
    blob.resize(length);
    ctx.own = std::move(own);
    ctx.session = std::move(peer);
    return session;
}

std::vector<uint8_t> BuildProviderFrame(uint8_t flags, uint8_t code, const uint8_t* body, uint32_t length,
                                        CCryptoContext& context) {
    std::vector<uint8_t> f(8 + length, 0);
    f[0] = flags;
    f[1] = code;
    const uint16_t bodyCrc = crypto::Crc16Ccitt(body, length);
    f[4] = static_cast<uint8_t>(bodyCrc >> 8);
    f[5] = static_cast<uint8_t>(bodyCrc);
    std::copy(body, body + length, f.begin() + 8);
    uint32_t enciphered = length;
    const bool plainBody = (flags & 0x80) != 0;
    if (length && !plainBody && context.session->encrypt(f.data() + 8, &enciphered) != 0) return {};
    if (enciphered != length) return {};  // kind 4's gamma keeps the length
    f[2] = static_cast<uint8_t>(length >> 8);
    f[3] = static_cast<uint8_t>(length);
    f[6] = static_cast<uint8_t>(crypto::Crc16Ccitt(f.data(), 6));
    uint32_t header = 7;
    if (context.session->encrypt(f.data(), &header) != 0 || header != 7) return {};
    return f;
}

}  // namespace testserver

}  // namespace qxa

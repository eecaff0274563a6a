#include "testserver/ProviderLogins.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>

#include "crypto/CryptLibs.h"
#include "crypto/CryptoError.h"
#include "crypto/CryptoFactory.h"
#include "crypto/GostBlobs.h"
#include "crypto/MsgProApi.h"
#include "crypto/MsgProCrypto.h"

namespace qxa {

namespace testserver {

using namespace QCRYPTO;

namespace {

constexpr uint32_t kBlobRoom = 8192;
constexpr size_t kLoginMaxLength = 12;

bool EnsureMsgPro(std::string& error) {
    if (MsgProLoaded()) return true;
    const int32_t result = InitCryptLibs(QC_CRYPTLIBTYPE_MSGPRO);
    if (result == 0) return true;
    error = "cannot load the message-protection library " + MsgProLibraryName();
    return false;
}

// A kind 4 session: the server's CA-only own object and a session object
// holding the user's certificate and the session key.
class MsgProSession final : public ProviderSession {
public:
    bool Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) override;
    // Its one signer must be the user's certificate and its signature value
    // must open with the user's public key to a digest.
    bool SignedByUser(const uint8_t* signature, uint32_t length) override;
};

}  // namespace

bool MsgProSession::Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) {
    return context.session && context.session->verifySign(data, length, signature, signatureLength, SIGN_ALL) == 0;
}

bool MsgProSession::SignedByUser(const uint8_t* signature, uint32_t length) {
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
    User u;
    u.login = login;
    u.kind = kind;
    u.certFile = certFile;
    u.envelopeCertFile = envelopeCertFile;
    u.serial.assign(reader.getPeerSerial(), reader.getPeerSerial() + reader.getPeerSerialLen());
    platform::MutexLock g(m_lock);
    m_users.push_back(std::move(u));
    return true;
}

bool ProviderLogins::AddCertificateUser(const std::string& login, const std::vector<uint8_t>& certificate) {
    if (login.empty() || login.size() > kLoginMaxLength || login.find('\0') != std::string::npos) return false;
    User u;
    u.login = login;
    u.kind = KIND_MS;
    if (!ReadCertificateUser(login, certificate.data(), certificate.size(), u.serial, u.certificate)) return false;
    platform::MutexLock g(m_lock);
    m_users.erase(std::remove_if(m_users.begin(), m_users.end(),
                                 [&](const User& o) { return o.kind == KIND_MS && o.serial == u.serial; }),
                  m_users.end());
    m_users.push_back(std::move(u));
    return true;
}

bool ProviderLogins::AddServerKey(std::shared_ptr<EVP_PKEY> key) {
    if (!key || !csp::IsGostKey(key.get())) return false;
    platform::MutexLock g(m_lock);
    m_serverKeys.push_back(std::move(key));
    return true;
}

std::unique_ptr<ProviderSession> ProviderLogins::Begin(uint32_t kind, const uint8_t* serial, uint32_t serialLength,
                                                       std::vector<uint8_t>& blob, uint8_t* refusal) {
    uint8_t ignored = 0;
    uint8_t& why = refusal ? *refusal : ignored;
    why = kNoCertificate;
    User user;
    std::string ca;
    std::vector<std::shared_ptr<EVP_PKEY>> serverKeys;
    {
        platform::MutexLock g(m_lock);
        // A kind 1 certificate answers every kind of that layer: the layer
        // then says whether it speaks the kind asked for.
        const auto it = std::find_if(m_users.begin(), m_users.end(), [&](const User& u) {
            return (u.kind == KIND_MP) == (kind == KIND_MP) && u.serial.size() == serialLength &&
                   (serialLength == 0 || std::equal(u.serial.begin(), u.serial.end(), serial));
        });
        if (it == m_users.end()) return nullptr;
        user = *it;
        ca = m_caFile;
        serverKeys = m_serverKeys;
    }
    if (kind == KIND_MP) return BeginMsgPro(user, ca, blob);
    std::unique_ptr<ProviderPeer> peer = ProviderPeer::Start(kind, user.certificate, serverKeys, blob);
    if (!peer) why = kKindNotSpoken;
    return peer;
}

// No session when the certificate is no longer valid or the key cannot be enveloped.
std::unique_ptr<ProviderSession> ProviderLogins::BeginMsgPro(const User& user, const std::string& ca,
                                                             std::vector<uint8_t>& blob) {
    auto session = std::make_unique<MsgProSession>();
    session->login = user.login;
    session->kind = KIND_MP;
    CCryptoContext& ctx = session->context;
    ctx.kind = KIND_MP;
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

}  // namespace testserver

}  // namespace qxa

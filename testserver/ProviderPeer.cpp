/*
 * Builds the server's side of a certificate login and checks the signatures that arrive on it.
 * ReadCertificateUser turns DER bytes into the key and validity flag that Start later works from.
 * Start branches on the type of the user's key before it looks at the kind: GOST keys go to
 * StartGost, others continue only for KIND_MS, and both routes end in Open, which exports the
 * session key. Open leaves the server's contexts in the peer's context and the user's key in
 * m_key, where Verify and SignedByUser find it.
 */
#include "testserver/ProviderPeer.h"

#include <algorithm>

#include <openssl/rsa.h>
#include <openssl/sha.h>

#include "crypto/CspCertificates.h"
#include "crypto/CspKeys.h"
#include "crypto/GostBlobs.h"
#include "crypto/GostKeys.h"
#include "crypto/CryptoWin.h"
#include "crypto/MyCryptoWin.h"
#include "crypto/QCryptoFunctions.h"
#include "crypto/Sha1.h"

namespace qxa {

namespace testserver {

bool ReadCertificateUser(const std::string& login, const uint8_t* der, std::size_t size, std::vector<uint8_t>& serial,
                         CertificateUser& out) {
    csp::Cert cert = csp::CertFromBytes(der, size);
    if (!cert) return false;
    EVP_PKEY* key = X509_get0_pubkey(cert.get());
    // X509_get0_pubkey lends a key the certificate owns. The extra reference is what out.key later
    // releases; without it the key would be freed once with `cert` and again with the shared_ptr.
    if (!key || EVP_PKEY_up_ref(key) != 1) return false;
    out.login = login;
    out.key.reset(key, EVP_PKEY_free);
    // The period is compared with the clock only here; Open copies the resulting flag into the
    // peer.
    out.current = csp::CheckPeriod(cert.get(), QCRYPTO::CurrentSystemTime());
    serial = csp::SerialLittleEndian(cert.get());
    // An empty serial fails the call after `out` has been filled, so `out` counts only when the
    // result is true.
    return !serial.empty();
}

std::unique_ptr<ProviderPeer> ProviderPeer::Start(uint32_t kind, const CertificateUser& user,
                                                  const std::vector<std::shared_ptr<EVP_PKEY>>& serverKeys,
                                                  std::vector<uint8_t>& blob) {
    blob.clear();
    if (!user.key) return nullptr;
    if (csp::IsGostKey(user.key.get())) return StartGost(kind, user, serverKeys, blob);
    if (kind != QCRYPTO::KIND_MS) return nullptr;
    auto own = std::make_unique<QCRYPTO::cQMyCryptoWin>();
    if (own->initMS("", nullptr, nullptr, nullptr) != 0) return nullptr;
    return Open(kind, user, QCRYPTO::KIND_MS, std::move(own), csp::RsaPublicBlob(user.key.get()), blob);
}

std::unique_ptr<ProviderPeer> ProviderPeer::StartGost(uint32_t kind, const CertificateUser& user,
                                                      const std::vector<std::shared_ptr<EVP_PKEY>>& serverKeys,
                                                      std::vector<uint8_t>& blob) {
    // A GOST key cannot serve these kinds, so a mismatch of key and kind ends here before any
    // server key is looked up.
    if (kind == QCRYPTO::KIND_MS || kind == QCRYPTO::KIND_MP || kind == QCRYPTO::KIND_MPSSL) return nullptr;
    EVP_PKEY* serverKey = nullptr;
    // Key agreement needs both keys on the same parameters. EVP_PKEY_parameters_eq returns
    // negative values for incomparable keys, hence the test against 1. The loop does not stop at a
    // match, so of two fitting keys the later one is used.
    for (const auto& k : serverKeys)
        if (k && EVP_PKEY_get_base_id(k.get()) == EVP_PKEY_get_base_id(user.key.get()) &&
            EVP_PKEY_parameters_eq(k.get(), user.key.get()) == 1)
            serverKey = k.get();
    if (!serverKey) return nullptr;
    // Kinds 2 and 3 say their own algorithms; a store kind takes the user key's.
    const uint32_t ownKind = kind == QCRYPTO::KIND_CP || kind == QCRYPTO::KIND_SC
                                 ? kind
                                 : QCRYPTO::provTypeToKind(QCRYPTO::getKeyProvType(user.key.get()));
    auto own = std::make_unique<QCRYPTO::cQMyCryptoWin>();
    if (own->initPeerKey(ownKind, serverKey) != 0) return nullptr;
    return Open(kind, user, ownKind, std::move(own), csp::GostPublicBlob(user.key.get()), blob);
}

std::unique_ptr<ProviderPeer> ProviderPeer::Open(uint32_t kind, const CertificateUser& user, uint32_t ownKind,
                                                 std::unique_ptr<QCRYPTO::IMyCRYPTO> own, const csp::Bytes& userBlob,
                                                 std::vector<uint8_t>& blob) {
    auto peer = std::make_unique<ProviderPeer>();
    peer->login = user.login;
    peer->kind = kind;
    peer->current = user.current;
    peer->m_key = user.key;
    peer->m_ownKind = ownKind;
    CCryptoContext& c = peer->context;
    c.kind = kind;
    auto session = std::make_unique<QCRYPTO::cQCryptoWin>();
    // The session is set up from a raw pointer to `own`. Moving the unique_ptr into the context
    // further down leaves the object at its address, so that pointer stays valid.
    if (session->initCln(own.get(), nullptr) != 0) return nullptr;
    // `length` goes in as the buffer's capacity and comes back as the size written: if the export
    // reports 300, the blob shrinks from 4096 to 300. After a failed export it keeps the 4096
    // bytes, so callers must go by the returned pointer, not by the blob.
    blob.resize(4096);
    auto length = static_cast<uint32_t>(blob.size());
    if (session->exportSessionKey(userBlob.data(), static_cast<uint32_t>(userBlob.size()), blob.data(), &length) != 0)
        return nullptr;
    blob.resize(length);
    c.own = std::move(own);
    c.session = std::move(session);
    return peer;
}

bool ProviderPeer::Verify(const uint8_t* data, uint32_t size, const uint8_t* signature, uint32_t signatureSize) {
    if (csp::IsGostKey(m_key.get())) {
        // The hash follows m_ownKind, not `kind`: for a store kind StartGost derived it from the
        // user's key. A kind without a digest makes the check fail.
        const EVP_MD* md = QCRYPTO::DigestOfKind(m_ownKind);
        uint8_t digest[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        return md && EVP_Digest(data, size, digest, &n, md, nullptr) == 1 &&
               csp::GostVerifyDigest(m_key.get(), digest, n, signature, signatureSize);
    }
    uint8_t digest[20];
    crypto::Sha1Digest(digest, data, static_cast<int32_t>(size));
    return csp::RsaVerifyDigest(m_key.get(), digest, signature, signatureSize);
}

bool ProviderPeer::SignedByUser(const uint8_t* signature, uint32_t size) {
    if (csp::IsGostKey(m_key.get())) return csp::GostSignatureInRange(m_key.get(), signature, size);
    if (!signature || size != csp::RsaModulusBytes(m_key.get())) return false;
    std::vector<uint8_t> big(signature, signature + size);
    // The signature arrives least significant byte first, while OpenSSL expects the most
    // significant first: 01 02 03 becomes 03 02 01. The reversal works on a copy because the input
    // is const.
    std::reverse(big.begin(), big.end());
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(m_key.get(), nullptr);
    uint8_t digest[64];
    std::size_t n = sizeof digest;
    // Recovery undoes the RSA operation with the public key and checks the PKCS#1 padding and the
    // SHA-1 identifier, which leaves the 20-byte digest. That shows the key signed some digest,
    // not which text it was. A null ctx stops the chain, and EVP_PKEY_CTX_free accepts null.
    const bool ok = ctx && EVP_PKEY_verify_recover_init(ctx) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                    EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha1()) == 1 &&
                    EVP_PKEY_verify_recover(ctx, digest, &n, big.data(), big.size()) == 1 && n == 20;
    EVP_PKEY_CTX_free(ctx);
    return ok;
}

}  // namespace testserver

}  // namespace qxa

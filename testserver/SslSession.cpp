/*
 * Runs the server side of a TLS login and hands the client its session secrets over that channel.
 * Start prepares the server's own credentials and a connection built on them. Step is then called
 * once per client token until the handshake ends, the user is identified, and the key and synchro
 * go out as encrypted records. Only then is the session ready, and further steps are refused. The
 * certificate kept on the way serves the later signature check.
 */
#include "testserver/SslSession.h"

#include <filesystem>
#include <stdexcept>

#include "crypto/CryptoError.h"
#include "crypto/Random.h"
#include "crypto/SslCrypto.h"
#include "testserver/SignerCheck.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

using namespace QCRYPTO;

namespace {

// First value of a step's reply: 1 means a handshake token follows, 0 means the two sealed secrets
// follow.
constexpr int32_t kMoreSteps = 1;
constexpr uint32_t kServerFlag = 1;

// One secret as the session's record: the word length and the bytes.
bool WriteSealed(cQCryptoSsl& session, const uint8_t* secret, uint32_t length, CSocketStream& out) {
    // Encryption works in place and makes the data longer, so the buffer has kRecordRoom spare
    // bytes.
    std::vector<uint8_t> record(length + cQCryptoSsl::kRecordRoom);
    std::copy(secret, secret + length, record.begin());
    uint32_t sealed = length;
    const bool ok = session.encrypt(record.data(), &sealed) == 0 && sealed <= 0xFFFF;
    if (ok) {
        out.WriteWord(static_cast<uint16_t>(sealed));
        out.WriteBytes(sealed, record.data(), false);
    }
    // The buffer held the secret in clear if encryption failed. It is wiped on both paths, with a
    // call the compiler may not drop.
    explicit_bzero(record.data(), record.size());
    return ok;
}

}  // namespace

std::unique_ptr<SslSession> SslSession::Start(const std::string& keyFile, const std::string& certFile,
                                              const std::string& caFile, std::string& error) {
    auto s = std::make_unique<SslSession>();
    s->kind = KIND_MPSSL;
    s->ready = false;
    s->headerKey = true;
    s->wantsPasswordDigest = true;
    CCryptoContext& ctx = s->context;
    ctx.kind = KIND_MPSSL;
    auto own = std::make_unique<cQMyCryptoSsl>();
    auto peer = std::make_unique<cQCryptoSsl>();
    // The store is the certificate's directory: certs/server.pem gives certs, and a bare file name
    // gives an empty path, replaced by the current directory.
    std::string store = std::filesystem::path(certFile).parent_path().string();
    if (store.empty()) store = ".";
    if (own->initSSL(store.c_str(), keyFile.c_str(), certFile.c_str(), caFile.c_str(), kServerFlag, nullptr, 0, nullptr,
                     0, nullptr) != 0) {
        error = std::string("the server's SSL files: ") + own->getErrorWhat();
        return nullptr;
    }
    if (peer->initSvr(own.get(), nullptr, nullptr) != 0) {
        error = std::string("the server's SSL connection: ") + peer->getErrorWhat();
        return nullptr;
    }
    // Moving the unique_ptr does not move the object, so the raw pointer given to initSvr stays
    // valid.
    ctx.own = std::move(own);
    ctx.session = std::move(peer);
    return s;
}

bool SslSession::Step(const uint8_t* token, uint32_t length, CSocketStream& out, const Identify& identify) {
    auto* peer = dynamic_cast<cQCryptoSsl*>(context.session.get());
    if (!peer || ready || length > kTokenMax) return false;
    std::vector<uint8_t> reply(kTokenMax);
    uint32_t replyLength = kTokenMax;
    const uint32_t r = peer->handshake(token, length, reply.data(), &replyLength);
    if (replyLength > kTokenMax) return false;
    // A finished handshake may still have bytes for the client. They go out as one more step, and
    // the secrets wait for a later call that ends with 0 and no output.
    if (r == QC_SSL_HAS_OUTPUT || (r == 0 && replyLength > 0)) {
        out.WritePacked32(kMoreSteps);
        out.WritePacked32(static_cast<int32_t>(replyLength));
        out.WriteBytes(replyLength, reply.data(), false);
        return true;
    }
    if (r != 0) return false;
    // The handshake is complete: whose certificate was it?
    if (!identify || !identify(*peer, login, m_certificate)) return false;
    if (!crypto::RandomBytes(key.data(), 32) || !crypto::RandomBytes(synchro.data(), 8)) return false;
    out.WritePacked32(0);
    // The order is fixed: key record, then synchro record. If either fails, ready stays false
    // although out may already hold part of the reply.
    if (!WriteSealed(*peer, key.data(), 32, out) || !WriteSealed(*peer, synchro.data(), 8, out)) return false;
    ready = true;
    return true;
}

bool SslSession::Verify(const uint8_t* data, uint32_t length, const uint8_t* signature, uint32_t signatureLength) {
    return context.session && context.session->verifySign(data, length, signature, signatureLength, SIGN_ALL) == 0;
}

bool SslSession::SignedByUser(const uint8_t* signature, uint32_t length) {
    // Until a user is identified m_certificate is empty, and the zero length makes the check
    // return false.
    return SignatureMadeBy(m_certificate.data(), static_cast<uint32_t>(m_certificate.size()), signature, length);
}

}  // namespace testserver

}  // namespace qxa

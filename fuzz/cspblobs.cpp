// The importers of the provider blobs and certificates against any bytes: the
// public and private key blobs, the session key blob (raw, and through the
// session object with its length word and vector), the certificate reader and
// the serial number text; the GOST kinds' public key blob, their wrapped
// session key and the session object of a GOST kind.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "crypto/CryptoWin.h"
#include "crypto/CspBlobs.h"
#include "crypto/CspCertificates.h"
#include "crypto/CspKeys.h"
#include "crypto/GostBlobs.h"
#include "crypto/GostEngineLoader.h"
#include "crypto/MyCryptoWin.h"

using namespace qxa;

namespace {

EVP_PKEY* Key() {
    static EVP_PKEY* key = EVP_RSA_gen(1024);
    return key;
}

EVP_PKEY* GostKey() {
    static EVP_PKEY* key = csp::GostGenerateKey(NID_id_GostR3410_2012_256, "A");
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (csp::PKey k = csp::RsaFromPublicBlob(data, size)) {
        // What imports exports to the same bytes.
        const csp::Bytes again = csp::RsaPublicBlob(k.get());
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    if (csp::PKey k = csp::RsaFromPrivateBlob(data, size)) {
        if (csp::RsaModulusBytes(k.get()) == 0) std::abort();
    }
    if (auto key = csp::UnwrapSessionKey(Key(), data, size)) {
        if (!key->KeyBytes()) std::abort();
    }
    if (csp::PKey k = csp::GostFromPublicBlob(data, size)) {
        const csp::Bytes again = csp::GostPublicBlob(k.get());
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    if (auto b = csp::GostSimpleBlobFrom(data, size)) {
        const csp::Bytes again = csp::GostSimpleBlobBytes(*b);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    csp::Cert cert = csp::CertFromBytes(data, size);
    if (cert) (void)csp::SerialLittleEndian(cert.get());
    csp::Bytes serial;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (csp::SerialFromHex(text.c_str(), serial) && serial.size() * 2 != std::strlen(text.c_str())) std::abort();

    // The session object reads the length word and the vector after the blob
    // from a buffer the stream has already bounded; give it such a buffer.
    std::vector<uint8_t> blob(data, data + size);
    blob.resize(size + 4 + 0xFFFF + 8, 0);
    QCRYPTO::cQMyCryptoWin own;
    QCRYPTO::cQCryptoWin session;
    if (own.initMS("", nullptr, nullptr, nullptr) != 0 || session.initCln(&own, nullptr) != 0) std::abort();
    (void)session.importSessionKey(blob.data());
    // A GOST kind's object takes the same bytes (its peer key: its own public key).
    if (EVP_PKEY* gost = GostKey()) {
        QCRYPTO::cQMyCryptoWin gostOwn;
        QCRYPTO::cQCryptoWin gostSession;
        if (gostOwn.initPeerKey(7, gost) != 0 || gostSession.initCln(&gostOwn, nullptr) != 0) std::abort();
        std::vector<uint8_t> out(256);
        auto length = static_cast<uint32_t>(out.size());
        (void)gostSession.exportSessionKey(data, static_cast<uint32_t>(size), out.data(), &length);
        QCRYPTO::cQCryptoWin reader;
        if (reader.initCln(&gostOwn, nullptr) != 0) std::abort();
        (void)reader.importSessionKey(blob.data());
    }
    return 0;
}

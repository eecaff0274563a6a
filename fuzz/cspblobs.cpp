// The importers of the provider blobs and certificates against any bytes: the
// public and private key blobs, the session key blob (raw, and through the
// session object with its length word and vector), the certificate reader and
// the serial number text.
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
#include "crypto/MyCryptoWin.h"

using namespace qxa;

namespace {

EVP_PKEY* Key() {
    static EVP_PKEY* key = EVP_RSA_gen(1024);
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
    return 0;
}

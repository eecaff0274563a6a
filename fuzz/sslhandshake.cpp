// What a peer of crypto kind 5 sends, read by our SSL library: handshake
// tokens as a server's connection reads a client's and as a client's reads a
// server's, each on a fresh connection, then the same bytes as records of a
// finished connection; and the library's date texts as the binding reads them.
// None may crash, give out more than the room it had or answer outside the
// library's numbers.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>
#include <unistd.h>

#include "crypto/SslCertTime.h"
#include "sslpro.h"

namespace {

// A key and a self-signed certificate made once, in files the library reads.
struct Party {
    void* server = nullptr;
    void* client = nullptr;
    Party() {
        SPRO_Init();
        EVP_PKEY* key = EVP_RSA_gen(1024);
        X509* x = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 365);
        X509_set_pubkey(x, key);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("fuzz"), -1, -1, 0);
        X509_set_issuer_name(x, X509_get_subject_name(x));
        X509_sign(x, key, EVP_sha256());
        char dir[] = "/tmp/fuzz-sslpro-XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        const std::string certFile = std::string(dir) + "/cert.pem", keyFile = std::string(dir) + "/key.pem";
        FILE* f = std::fopen(certFile.c_str(), "w");
        PEM_write_X509(f, x);
        std::fclose(f);
        f = std::fopen(keyFile.c_str(), "w");
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
        void* cert = SPRO_CertNew();
        SPRO_CertSetPath(cert, certFile.c_str());
        SPRO_CertRead(cert);
        void* k = SPRO_PrivateKeyNew();
        SPRO_PrivateKeySetPath(k, keyFile.c_str());
        SPRO_PrivateKeyRead(k);
        server = SPRO_SslCtxNew(SPRO_CTX_SERVER);
        SPRO_SslCtxSetVerifyFlags(server, SPRO_VERIFY_PEER | SPRO_VERIFY_REQUIRE_PEER);
        SPRO_SslCtxAddTrustedCA(server, cert);
        SPRO_SslCtxAddCertPrivateKey(server, cert, k);
        client = SPRO_SslCtxNew(SPRO_CTX_CLIENT);
        SPRO_SslCtxAddTrustedCA(client, cert);
        SPRO_SslCtxAddCertPrivateKey(client, cert, k);
        SPRO_CertFree(cert);
        SPRO_PrivateKeyFree(k);
        std::remove(certFile.c_str());
        std::remove(keyFile.c_str());
        rmdir(dir);
        X509_free(x);
        EVP_PKEY_free(key);
    }
};

void Check(int answer, uint32_t given, uint32_t room) {
    if (given > room) std::abort();
    if (answer < 0 || answer > SPRO_ERROR_CERT_PERIOD) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Party party;
    if (size > 65535) return 0;
    const auto length = static_cast<uint32_t>(size);
    std::vector<uint8_t> out(2040);

    // A client's token at a server, twice: the second as records after it.
    void* ssl = SPRO_SslNew(party.server);
    uint32_t room = static_cast<uint32_t>(out.size());
    int alert = 0;
    int answer = SPRO_SslHandshake(ssl, data, length, out.data(), &room, &alert);
    Check(answer, room, static_cast<uint32_t>(out.size()));
    room = static_cast<uint32_t>(out.size());
    answer = SPRO_SslRead(ssl, data, length, out.data(), &room, &alert);
    Check(answer, room, static_cast<uint32_t>(out.size()));
    SPRO_SslFree(ssl);

    // A server's token at a client that has sent its hello.
    ssl = SPRO_SslNew(party.client);
    room = static_cast<uint32_t>(out.size());
    SPRO_SslHandshake(ssl, nullptr, 0, out.data(), &room, &alert);
    room = static_cast<uint32_t>(out.size());
    answer = SPRO_SslHandshake(ssl, data, length, out.data(), &room, &alert);
    Check(answer, room, static_cast<uint32_t>(out.size()));
    if (answer == 0) std::abort();  // no forged flight completes a handshake
    SPRO_SslFree(ssl);

    const std::string date(reinterpret_cast<const char*>(data), size);
    std::tm fields{};
    if (qxa::QCRYPTO::parseCertTime(date.c_str(), fields) && (fields.tm_mon < 0 || fields.tm_mon > 11)) std::abort();
    return 0;
}

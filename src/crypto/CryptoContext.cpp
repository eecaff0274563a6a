/*
 * Opens one crypto kind at a time and forwards later calls to its two objects. An Init method
 * calls Begin, which drops the old pair and makes the session object, then makes the own-key
 * object and attaches it to the session if it opened. Later calls overwrite ownResult or
 * sessionResult, and GetErrorText uses those two to decide whose error record to print. The
 * session refers to the own-key object without owning it, so the order of destruction matters.
 */
#include "crypto/CryptoContext.h"

#include <cstring>

#include "crypto/QCryptoFunctions.h"

namespace qxa {

using namespace QCRYPTO;

namespace {
// Appending a null pointer to a std::string is undefined, so null becomes an empty text and the
// line keeps its separators.
const char* OrEmpty(const char* s) { return s ? s : ""; }

void AppendLine(std::string& out, const char* func, const char* what, const char* text) {
    out += OrEmpty(func);
    out += ": ";
    out += OrEmpty(what);
    out += ": ";
    out += OrEmpty(text);
    out += '\n';
}
}  // namespace

// Release runs before anything new is made, so a repeated initialisation never mixes objects of
// two kinds. For a kind without a session class both results stay 0: GetErrorText is then empty
// and kNoSessionObject is the only sign of the failure.
bool CCryptoContext::Begin(uint32_t newKind) {
    Release();
    kind = newKind;
    ownResult = sessionResult = 0;
    certKind = 0;
    providerType = 0;
    session = CreateSessionCrypto(newKind);
    return session != nullptr;
}

uint32_t CCryptoContext::InitMS(const char* keyId, const char* password, const char* keyDirectory,
                                const char* serverCertFile) {
    if (!Begin(KIND_MS)) return kNoSessionObject;
    SystemTime now = CurrentSystemTime();
    // The factory takes the directory before the password, the reverse of this method's
    // parameters. Both are const char*, so the compiler would not notice a swap.
    ownResult = CreateMyCryptoMS(own, keyId, keyDirectory, password, &now);
    if (ownResult == 0) providerType = ProviderType(KIND_MS);
    // With a file name the server's certificate is loaded now; null or empty goes to initCln,
    // which attaches the own key without a peer key.
    if (ownResult == 0)
        sessionResult = serverCertFile && *serverCertFile ? session->initSvr(own.get(), serverCertFile, nullptr)
                                                          : session->initCln(own.get(), nullptr);
    return Finish();
}

uint32_t CCryptoContext::InitCP(const char* containerName, const char* serverCertFile) {
    if (!Begin(KIND_CP)) return kNoSessionObject;
    SystemTime now = CurrentSystemTime();
    ownResult = CreateMyCryptoCP(own, containerName, &now);
    // Set as soon as the own key opens, so it stays filled in even when initSvr then fails.
    if (ownResult == 0) providerType = ProviderType(KIND_CP);
    if (ownResult == 0) sessionResult = session->initSvr(own.get(), serverCertFile, nullptr);
    return Finish();
}

uint32_t CCryptoContext::InitSC(const char* keyId, const char* serverCertFile) {
    if (!Begin(KIND_SC)) return kNoSessionObject;
    SystemTime now = CurrentSystemTime();
    ownResult = CreateMyCryptoSC(own, keyId, &now);
    if (ownResult == 0) providerType = ProviderType(KIND_SC);
    if (ownResult == 0) sessionResult = session->initSvr(own.get(), serverCertFile, nullptr);
    return Finish();
}

uint32_t CCryptoContext::InitCPCA(const char* storeName, const char* serial, const char* serverCertFile) {
    if (!Begin(KIND_CPBB)) return kNoSessionObject;
    SystemTime now = CurrentSystemTime();
    ownResult = CreateMyCryptoCPCA(own, storeName, serial, &now);
    if (ownResult == 0) {
        sessionResult = session->initSvr(own.get(), serverCertFile, nullptr);
        // Here providerType depends on certKind, so it stays 0 when initSvr fails. A certificate
        // of kind 7 gives ProviderType(7) while kind stays 6; the -1 of a missing certificate must
        // not reach the unsigned cast.
        if (sessionResult == 0) certKind = getCertStoreKind(storeName, serial);
        // The certificate's key names the provider, whichever store kind was chosen.
        if (certKind > 0) providerType = ProviderType(static_cast<uint32_t>(certKind));
    }
    return Finish();
}

uint32_t CCryptoContext::InitMP(const char* keyStorePath, const char* privateKeyFile, const char* certFile,
                                const char* caCertFile) {
    if (!Begin(KIND_MP)) return kNoSessionObject;
    SystemTime now = CurrentSystemTime();
    // The factory's order is CA certificate, own certificate, private key, unlike the parameters
    // here.
    ownResult = CreateMyCryptoMP(own, keyStorePath, caCertFile, certFile, privateKeyFile, &now);
    if (ownResult == 0) sessionResult = session->initSvr(own.get(), nullptr, nullptr);
    return Finish();
}

uint32_t CCryptoContext::InitSSL(const char* keyStorePath, const char* privateKeyFile, const char* certFile,
                                 const char* caCertFile, const char* password) {
    if (!Begin(KIND_MPSSL)) return kNoSessionObject;
    SystemTime now = CurrentSystemTime();
    // An empty password counts as none: both "" and null are passed on as a null pointer with
    // length 0.
    const auto passwordLength = static_cast<uint32_t>(password ? std::strlen(password) : 0);
    ownResult = CreateMyCryptoSSL(own, keyStorePath, privateKeyFile, certFile, caCertFile, 0,
                                  passwordLength ? password : nullptr, passwordLength, nullptr, 0, &now);
    if (ownResult == 0) sessionResult = session->initSvr(own.get(), nullptr, nullptr);
    return Finish();
}

// The new result replaces the old one, so a success here also removes an earlier own-key failure
// from GetErrorText.
uint32_t CCryptoContext::Sign(const uint8_t* data, uint32_t length, uint8_t* signature, uint32_t* signatureLength,
                              uint8_t steps) {
    return ownResult = own ? own->signData(data, length, signature, signatureLength, steps) : QC_NO_CONTEXT;
}

uint32_t CCryptoContext::GetPublicKeyBlob(uint8_t* buffer, uint32_t* length) {
    return ownResult = own ? own->getPublicKeyBlob(buffer, length) : QC_NO_CONTEXT;
}

uint32_t CCryptoContext::GetCertSerial(uint8_t* buffer, uint32_t* length) {
    return ownResult = own ? own->getCertSerial(buffer, length) : QC_NO_CONTEXT;
}

// The 0 here means "period unknown", not success, so it is kept out of ownResult.
int CCryptoContext::GetValidity(int64_t* begin, int64_t* end) { return own ? own->getValidity(begin, end) : 0; }

uint32_t CCryptoContext::ImportSessionKey(const uint8_t* blob) {
    return sessionResult = session ? session->importSessionKey(blob) : QC_NO_CONTEXT;
}

uint32_t CCryptoContext::Handshake(const uint8_t* input, uint32_t inputLength, uint8_t* output,
                                   uint32_t* outputLength) {
    return sessionResult = session ? session->handshake(input, inputLength, output, outputLength) : QC_NO_CONTEXT;
}

// Kind 3 is absent although it is a GOST kind: cQCryptoWin encrypts it in CBC blocks. For the
// provider kinds this list has to agree with cQCryptoWin::OwnKindMeshes.
bool CCryptoContext::UsesHeaderByte() const {
    // Kind 4's gamma keeps the length too: its header stays 7 bytes.
    return kind == KIND_CP || kind == KIND_MP || kind == KIND_CPBB || kind == KIND_CPBB_2012_256 ||
           kind == KIND_CPBB_2012_512;
}

std::string CCryptoContext::GetErrorText() const {
    std::string text;
    // The result alone is not enough: a call without an object stores QC_NO_CONTEXT, and there is
    // no record to read then.
    if (ownResult && own) AppendLine(text, own->getErrorFunc(), own->getErrorWhat(), own->getErrorText());
    if (sessionResult && session)
        AppendLine(text, session->getErrorFunc(), session->getErrorWhat(), session->getErrorText());
    return text;
}

// The session goes first because it refers to the own-key object. The kind and both results keep
// their values until the next Begin.
void CCryptoContext::Release() {
    session.reset();
    own.reset();
}

}  // namespace qxa

// The key of an engine's GOST key is reached through the deprecated legacy accessor.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "crypto/GostKeys.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include "crypto/GostBlobs.h"
#include "crypto/GostEngineLoader.h"
#include "platform/FileBytes.h"
#include "platform/FsPath.h"

namespace qxa {

namespace csp {

namespace {

struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

constexpr uint32_t kMaxContainerFile = 64 * 1024;
constexpr uint32_t NTE_NO_KEY = 0x8009000D;
constexpr const char* kPrefix = "QUARVEL_";

std::string ContainersRoot() { return CryptoRoot() + "/containers"; }

std::string Join(const std::string& dir, const char* file) { return dir + "/" + file; }

// Callers set errno to 0 before the call they report on; if it is still 0 after a failure, 5 is
// returned, so a failure does not read as success.
uint32_t Errno() { return errno == ENOENT ? 2u : static_cast<uint32_t>(errno ? errno : 5); }

bool ReadAll(const std::string& path, SecureBytes& out) {
    // The buffer is one byte larger than the limit: a count of 65536 is accepted, while 65537
    // shows that the file is too long.
    out.assign(kMaxContainerFile + 1, 0);
    // OpenContainer looks at errno after a failure to tell a missing file from other causes, so a
    // stale value must not survive.
    errno = 0;
    const int32_t n = platform::ReadFileToBuffer(path.c_str(), out.data(), static_cast<uint32_t>(out.size()));
    if (n < 0 || static_cast<uint32_t>(n) > kMaxContainerFile) return false;
    out.resize(static_cast<std::size_t>(n));
    return true;
}

// The engine is loaded first, since the GOST key types come from it. The parser moves p past what
// it consumed, so the last comparison refuses a file with bytes after the key.
PKey KeyFromDer(const SecureBytes& der) {
    if (der.empty() || !GostEngineReady()) return nullptr;
    const unsigned char* p = der.data();
    PKey key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
    ERR_clear_error();
    if (!key || !IsGostKey(key.get()) || p != der.data() + der.size()) return nullptr;
    return key;
}

}  // namespace

// Signs in two calls, the first only asking for the length. The result is then reversed as a
// whole, which also swaps its two halves. The signature buffer is meaningful only when true is
// returned.
bool GostSignDigest(EVP_PKEY* key, const uint8_t* digest, std::size_t size, Bytes& signature) {
    if (!IsGostKey(key) || !digest) return false;
    PkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    std::size_t length = 0;
    bool ok = ctx && EVP_PKEY_sign_init(ctx.get()) == 1 &&
              EVP_PKEY_sign(ctx.get(), nullptr, &length, digest, size) == 1 && length > 0 && length <= 256;
    if (ok) {
        signature.assign(length, 0);
        ok = EVP_PKEY_sign(ctx.get(), signature.data(), &length, digest, size) == 1;
    }
    ERR_clear_error();
    if (!ok) return false;
    std::reverse(signature.begin(), signature.end());
    return true;
}

bool GostVerifyDigest(EVP_PKEY* key, const uint8_t* digest, std::size_t size, const uint8_t* signature,
                      std::size_t signatureSize) {
    if (!IsGostKey(key) || !digest || !signature || signatureSize == 0 ||
        signatureSize != static_cast<std::size_t>(EVP_PKEY_get_size(key)))
        return false;
    // Undoes the reversal made by GostSignDigest, on a copy because the caller's bytes are const.
    Bytes big(signature, signature + signatureSize);
    std::reverse(big.begin(), big.end());
    PkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    const bool ok = ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
                    EVP_PKEY_verify(ctx.get(), big.data(), big.size(), digest, size) == 1;
    ERR_clear_error();
    return ok;
}

// Reads each half as a little-endian number, 32 bytes each for a 64-byte signature. Both halves
// get the same test, so it does not matter which one comes first.
bool GostSignatureInRange(EVP_PKEY* key, const uint8_t* signature, std::size_t size) {
    if (!IsGostKey(key) || !signature || size == 0 || size != static_cast<std::size_t>(EVP_PKEY_get_size(key)))
        return false;
    // The cast relies on the IsGostKey check above and on the engine holding its GOST keys as
    // EC_KEY. The key, group and order are borrowed and must not be freed, unlike r and s.
    const auto* ec = static_cast<const EC_KEY*>(EVP_PKEY_get0(key));
    const EC_GROUP* group = ec ? EC_KEY_get0_group(ec) : nullptr;
    const BIGNUM* order = group ? EC_GROUP_get0_order(group) : nullptr;
    if (!order) return false;
    const int half = static_cast<int>(size / 2);
    BIGNUM* r = BN_lebin2bn(signature, half, nullptr);
    BIGNUM* s = BN_lebin2bn(signature + half, half, nullptr);
    const bool ok = r && s && !BN_is_zero(r) && !BN_is_zero(s) && BN_cmp(r, order) < 0 && BN_cmp(s, order) < 0;
    BN_free(r);
    BN_free(s);
    return ok;
}

std::optional<std::array<uint8_t, kGostKeySize>> GostAgree(EVP_PKEY* own, EVP_PKEY* peer,
                                                           const uint8_t ukm[kGostUkmSize]) {
    if (!IsGostKey(own) || !IsGostKey(peer) || EVP_PKEY_get_base_id(own) != EVP_PKEY_get_base_id(peer) ||
        EVP_PKEY_parameters_eq(own, peer) != 1)
        return std::nullopt;
    PkeyCtx ctx(EVP_PKEY_CTX_new(own, nullptr));
    std::array<uint8_t, kGostKeySize> out{};
    std::size_t length = out.size();
    // The order matters: the context is initialised for derivation, then given the UKM through the
    // SET_IV control, then the peer, and only then derives. A result that is not 32 bytes long
    // counts as a failure.
    const bool ok = ctx && EVP_PKEY_derive_init(ctx.get()) == 1 &&
                    EVP_PKEY_CTX_ctrl(ctx.get(), -1, -1, EVP_PKEY_CTRL_SET_IV, static_cast<int>(kGostUkmSize),
                                      const_cast<uint8_t*>(ukm)) > 0 &&
                    EVP_PKEY_derive_set_peer(ctx.get(), peer) == 1 &&
                    EVP_PKEY_derive(ctx.get(), out.data(), &length) == 1 && length == out.size();
    ERR_clear_error();
    if (!ok) return std::nullopt;
    return out;
}

// Refusing separators keeps the result one level below the containers' root, which matters most
// for DeleteContainer, as it removes the directory with its contents. The name a gives QUARVEL_a,
// while a/b and a null name give an empty string.
std::string ContainerDirectory(const char* name) {
    const std::string n = name ? name : "";
    if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos || n.find('\\') != std::string::npos)
        return {};
    return Join(ContainersRoot(), (std::string(kPrefix) + n).c_str());
}

uint32_t OpenContainer(const char* name, PKey& key, Cert& cert) {
    // Both outputs are cleared first, so a failure leaves no key or certificate from an earlier
    // call.
    key.reset();
    cert.reset();
    const std::string dir = ContainerDirectory(name);
    if (dir.empty()) return 2;
    SecureBytes der;
    if (!ReadAll(Join(dir, kContainerKeyFile), der)) return errno == ENOENT ? 2u : NTE_NO_KEY;
    key = KeyFromDer(der);
    if (!key) return NTE_NO_KEY;
    // The certificate is optional: if its file cannot be read, the result is still 0 and cert
    // stays null.
    SecureBytes certBytes;
    if (ReadAll(Join(dir, kContainerCertFile), certBytes)) cert = CertFromBytes(certBytes.data(), certBytes.size());
    return 0;
}

uint32_t SaveContainer(const char* name, EVP_PKEY* key, const uint8_t* certificate, std::size_t size) {
    const std::string dir = ContainerDirectory(name);
    if (dir.empty() || !IsGostKey(key)) return 87;  // ERROR_INVALID_PARAMETER
    std::error_code ec;
    std::filesystem::create_directories(platform::PathFromCp1251(dir), ec);
    if (ec) return static_cast<uint32_t>(ec.value());
    std::filesystem::permissions(platform::PathFromCp1251(dir), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    unsigned char* der = nullptr;
    const int n = i2d_PrivateKey(key, &der);
    if (n <= 0) {
        ERR_clear_error();
        return NTE_NO_KEY;
    }
    // The encoder's buffer holds the plain private key, so it is wiped and freed as soon as it is
    // copied, before any later return.
    SecureBytes plain(der, der + n);
    OPENSSL_clear_free(der, static_cast<std::size_t>(n));
    errno = 0;
    if (platform::WriteFileBytes(Join(dir, kContainerKeyFile).c_str(), plain.data(),
                                 static_cast<uint32_t>(plain.size()), platform::kOpenCreate | platform::kOpenTruncate,
                                 0) < 0)
        return Errno();
    // The key file is already written here, so an error code from the certificate step can still
    // leave the new key in place.
    if (certificate && size) return SaveContainerCertificate(name, certificate, size);
    // A certificate left from an earlier key of this name is removed, or OpenContainer would
    // return it beside the new key.
    std::filesystem::remove(platform::PathFromCp1251(Join(dir, kContainerCertFile)), ec);
    return 0;
}

// The directory is not created here, so the container must already exist. The size limit is the
// one ReadAll enforces, so that what is stored can be read back; the bytes are not parsed.
uint32_t SaveContainerCertificate(const char* name, const uint8_t* certificate, std::size_t size) {
    const std::string dir = ContainerDirectory(name);
    if (dir.empty() || !certificate || size == 0 || size > kMaxContainerFile) return 87;
    errno = 0;
    if (platform::WriteFileBytes(Join(dir, kContainerCertFile).c_str(), certificate, static_cast<uint32_t>(size),
                                 platform::kOpenCreate | platform::kOpenTruncate, 0) < 0)
        return Errno();
    return 0;
}

bool DeleteContainer(const char* name) {
    const std::string dir = ContainerDirectory(name);
    if (dir.empty()) return false;
    std::error_code ec;
    return std::filesystem::remove_all(platform::PathFromCp1251(dir), ec) > 0;
}

PKey ContainerKeyOf(const X509* cert) {
    EVP_PKEY* wanted = cert ? X509_get0_pubkey(cert) : nullptr;
    if (!IsGostKey(wanted)) return nullptr;
    std::error_code ec;
    std::vector<std::filesystem::path> dirs;
    // With the error code passed in, a missing root gives an empty range, and so a null result,
    // instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(platform::PathFromCp1251(ContainersRoot()), ec))
        if (e.is_directory(ec)) dirs.push_back(e.path());
    // Directory order is unspecified; sorting makes the choice repeatable when two containers hold
    // the same key, as the first path wins.
    std::sort(dirs.begin(), dirs.end());
    for (const auto& d : dirs) {
        SecureBytes der;
        // A container whose key cannot be read or parsed is passed over, so one bad entry does not
        // hide a match further on.
        if (!ReadAll(platform::PathToCp1251(d / kContainerKeyFile), der)) continue;
        PKey key = KeyFromDer(der);
        if (key && EVP_PKEY_eq(key.get(), wanted) == 1) return key;
    }
    ERR_clear_error();
    return nullptr;
}

}  // namespace csp

}  // namespace qxa

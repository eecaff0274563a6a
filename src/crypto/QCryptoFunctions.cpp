/*
 * Turns a crypto kind into its provider name, provider type and algorithm ids through one constant
 * table, and goes the other way from a certificate's key to a provider type and on to a kind.
 * Around that it fetches certificates through the csp functions, builds prefixed container names
 * and lists containers with the same prefix taken off. No state is kept between calls. Failure
 * shows as an error code, as false with the cQCError filled in, or as a marker value such as 0 or
 * -1.
 */
#include "crypto/QCryptoFunctions.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <openssl/obj_mac.h>

#include "crypto/CryptoFactory.h"
#include "platform/CodePage.h"
#include "platform/FsPath.h"

namespace qxa {

namespace QCRYPTO {

namespace {

struct KindRow {
    uint32_t kind;
    const char* provider;
    uint32_t providerType;
    uint32_t sessionAlg;
    uint32_t hashAlg;
};

// Kinds 2 and 8 share provider type 81, so the way back is not one to one: ProviderType(2) gives
// 81, but provTypeToKind(81) gives 8.
constexpr KindRow kKinds[] = {
    {1, "Microsoft Enhanced Cryptographic Provider v1.0", 1, 0x6603, 0x8004},
    {2, "Crypto-Pro GOST R 34.10-2012 Cryptographic Service Provider", 81, 0x661E, 0x8022},
    {3, "Signal-COM GOST Cryptographic Provider", 128, 0x6835, 0x8033},
    {6, "Crypto-Pro GOST R 34.10-2012 Cryptographic Service Provider", 75, 0x661E, 0x801E},
    {7, "Crypto-Pro GOST R 34.10-2012 Cryptographic Service Provider", 80, 0x661E, 0x8021},
    {8, "Crypto-Pro GOST R 34.10-2012 Cryptographic Service Provider", 81, 0x661E, 0x8022},
};

// The pointer leads into the constant table, so it stays valid and is not to be freed; a kind
// without a row gives null, which callers must test.
const KindRow* Row(uint32_t kind) {
    for (const KindRow& r : kKinds)
        if (r.kind == kind) return &r;
    return nullptr;
}

constexpr const char* kContainerPrefix = "QUARVEL_";

}  // namespace

uint32_t GetSessionKeyAlg(uint32_t kind) {
    // Kinds 4 and 5 have no row, so without this test they would get 0xFFFFFFFF, the answer for an
    // unknown kind.
    if (kind == 4 || kind == 5) return 0;
    const KindRow* r = Row(kind);
    return r ? r->sessionAlg : 0xFFFFFFFFu;
}

uint32_t GetHashAlg(uint32_t kind) {
    if (kind == 4 || kind == 5) return 0;
    const KindRow* r = Row(kind);
    return r ? r->hashAlg : 0xFFFFFFFFu;
}

uint32_t provTypeToKind(uint32_t providerType) {
    switch (providerType) {
        case 75: return 6;
        case 80: return 7;
        case 81: return 8;
        // The cut lies at 25: type 24 gives kind 1 and type 25 gives kind 8. Type 0 falls below it
        // too and gives 1.
        default: return providerType < 25 ? 1 : 8;
    }
}

const char* ProviderName(uint32_t kind) {
    if (kind == 6) return "Crypto-Pro GOST R 34.10-2001 Cryptographic Service Provider";
    const KindRow* r = Row(kind);
    return r ? r->provider : "";
}

uint32_t ProviderType(uint32_t kind) {
    const KindRow* r = Row(kind);
    return r ? r->providerType : 0;
}

bool setProvider(uint32_t kind, std::string& providerName, uint32_t& providerType, cQCError& error) {
    const uint32_t type = ProviderType(kind);
    // Type 0 marks a kind without a row. Both outputs are then left as they were; otherwise they
    // are set together.
    if (type == 0) {
        error.set("setProvider", "put_ProviderType", 0x80090014);  // NTE_BAD_PROV_TYPE
        return false;
    }
    providerType = type;
    providerName = ProviderName(kind);
    return true;
}

char* MakeContainerName(char* buffer, const char* name) {
    // strcat appends at the first terminator, so this makes it start at the front whatever the
    // buffer held. The name "ab" needs 11 bytes: 8 for the prefix, 2 for the name and the
    // terminator. A null name leaves the prefix alone.
    buffer[0] = 0;
    std::strcat(buffer, "QUARVEL");
    std::strcat(buffer, "_");
    if (name) std::strcat(buffer, name);
    return buffer;
}

std::string MakeContainerName(const char* name) { return std::string(kContainerPrefix) + (name ? name : ""); }

std::wstring toBstr(const char* text) {
    if (!text) return {};
    const std::string utf8 = platform::Cp1251ToUtf8(text);
    std::wstring out;
    // UTF-8 to code points; the text came from Windows-1251, so it is well formed.
    for (std::size_t i = 0; i < utf8.size();) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could compare as negative
        // and miss every lead-byte test below.
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        std::size_t n = 1;
        // Lead bytes are tested from the longest form down, because each test has only a lower
        // bound. The bytes D0 9F reach the two-byte case: 0x10 << 6 | 0x1F gives 0x41F.
        if (c >= 0xF0 && i + 3 < utf8.size()) {
            cp =
                ((c & 7u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) | (utf8[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < utf8.size()) {
            cp = ((c & 0xFu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
            n = 2;
        }
        // Windows-1251 characters all lie below 0x10000, so one wchar_t holds each of them even
        // where it has 16 bits.
        out.push_back(static_cast<wchar_t>(cp));
        i += n;
    }
    return out;
}

uint32_t deriveSessionKey(const char* text1, const char* text2, csp::TripleDesKey& out) {
    out = csp::DeriveKeyFromTexts(text1, text2);
    return 0;
}

uint32_t _getCertFromStore(const char* storeName, const char* serial, csp::Cert& out) {
    return csp::CertFromStore(storeName, serial, out);
}

uint32_t getCertFromFile(const char* fileName, csp::Cert& out) {
    uint32_t error = 0;
    out = csp::CertFromFile(fileName, error);
    return out ? 0 : error;
}

bool _checkCertPeriod(const X509* cert, const SystemTime& time) { return csp::CheckPeriod(cert, time); }

// X509_get0_pubkey only lends the certificate's own key, so there is nothing to free here.
uint32_t getCertProvType(const X509* cert) { return cert ? getKeyProvType(X509_get0_pubkey(cert)) : 0; }

uint32_t getKeyProvType(const EVP_PKEY* key) {
    if (!key) return 0;
    switch (EVP_PKEY_get_base_id(key)) {
        case EVP_PKEY_RSA: return 1;
        case NID_id_GostR3410_2001: return 75;
        case NID_id_GostR3410_2012_256: return 80;
        case NID_id_GostR3410_2012_512: return 81;
        default: return 0;
    }
}

// -1 means the lookup failed. A certificate that is found but has a key algorithm unknown to
// getKeyProvType has type 0 and so reports kind 1.
int32_t getCertStoreKind(const char* storeName, const char* serial) {
    csp::Cert cert;
    if (_getCertFromStore(storeName, serial, cert) != 0) return -1;
    return static_cast<int32_t>(provTypeToKind(getCertProvType(cert.get())));
}

bool getContainerList(uint32_t kind, const char* keyDirectory, std::vector<std::string>& names, cQCError& error) {
    names.clear();
    if (kind < 1 || kind > 8 || kind == 4 || kind == 5) return true;
    std::error_code ec;
    if (kind == 1) {
        const std::filesystem::path dir = platform::PathFromCp1251(keyDirectory ? keyDirectory : "");
        // With the error code passed in, a directory that cannot be opened yields an end iterator
        // instead of an exception, so kind 1 answers true with an empty list.
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            if (!e.is_directory(ec)) continue;
            if (std::filesystem::is_regular_file(e.path() / "exchange.hdr", ec) &&
                std::filesystem::is_regular_file(e.path() / "exchange.dat", ec))
                names.push_back(platform::PathToCp1251(e.path().filename()));
        }
        return true;
    }
    const std::filesystem::path root = platform::PathFromCp1251(csp::CryptoRoot() + "/containers");
    std::filesystem::directory_iterator it(root, ec);
    // Unlike kind 1, a container root that cannot be opened is reported as an error and not as an
    // empty list.
    if (ec) {
        error.set("QCRYPTO::getContainerList", "CryptAcquireContext", 0x80090016);  // NTE_BAD_KEYSET
        return false;
    }
    for (const auto& e : it) {
        std::string name = platform::PathToCp1251(e.path().filename());
        // "QUARVEL_ab" is listed as "ab". The size must exceed 8, so an entry named just
        // "QUARVEL_" keeps its name instead of becoming empty, and an entry without the prefix is
        // listed whole.
        if (name.size() > 8 && name.compare(0, 8, kContainerPrefix) == 0) name.erase(0, 8);
        names.push_back(name);
    }
    return true;
}

bool isCertSubjectCN(const X509* cert, const char* text) {
    if (!cert || !text) return false;
    char subject[257] = {};
    X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof subject);
    return std::strstr(subject, (std::string("CN=") + text).c_str()) != nullptr;
}

}  // namespace QCRYPTO

}  // namespace qxa

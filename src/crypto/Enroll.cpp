/*
 * Turns a request's in-memory key and the server's answer into key files on disk, and maps a
 * request's kind to its provider name and type.
 */
#include "crypto/Enroll.h"

#include "crypto/KeyFileStore.h"
#include "crypto/KeyFiles.h"

namespace qxa {

namespace QCRYPTO {

uint32_t Enroll::SaveKeySet(const uint8_t* answer, uint32_t size) {
    static const char* const kFunc = "CCertRQClient::SaveKeySet";
    // The answer may be at most one byte shorter than the work buffer; null, empty or longer input
    // ends here, before any file is built.
    if (!answer || size == 0 || size > csp::kKeyWorkBuffer - 1) return 0;
    if (!m_key) return 0;
    csp::KeyFileImage files;
    if (!csp::BuildKeyFiles(m_key.get(), m_keyId.c_str(), m_password.c_str(), answer, size, files)) return 0;
    const char* step = "";
    const uint32_t r = csp::SaveKeyFiles(m_keyDirectory.c_str(), m_subdirectory.c_str(), files, step);
    if (r != 0) {
        // Only a failed CreateSubdir step records an error; after another failed step the caller
        // sees just the 0.
        if (std::string(step) == "CreateSubdir") SetError(r, step, kFunc);
        return 0;
    }
    return 1;
}

namespace {

struct EnrollProvider {
    int32_t kind;
    const char* name;
    uint32_t type;
};

// Kinds 2 and 6 share one provider; 4 and 5 have no row.
constexpr EnrollProvider kProviders[] = {
    {1, "Microsoft Enhanced Cryptographic Provider v1.0", 1},
    {2, "Crypto-Pro GOST R 34.10-2012 Cryptographic Service Provider", 81},
    {3, "Signal-COM GOST Cryptographic Provider", 128},
    {6, "Crypto-Pro GOST R 34.10-2012 Cryptographic Service Provider", 81},
};

}  // namespace

bool Enroll::setProvider(int32_t kind) {
    for (const EnrollProvider& p : kProviders) {
        if (p.kind != kind) continue;
        m_providerType = p.type;
        m_providerName = p.name;
        return true;
    }
    ReleaseRequestObject();
    return false;
}

}  // namespace QCRYPTO

}  // namespace qxa

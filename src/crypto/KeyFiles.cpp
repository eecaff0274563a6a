#include "crypto/KeyFiles.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "crypto/CryptoError.h"
#include "crypto/Sha1.h"
#include "crypto/CspKeys.h"

namespace qxa {

namespace csp {

bool BuildKeyFiles(EVP_PKEY* key, const char* keyId, const char* password, const uint8_t* answer,
                   std::size_t answerSize, KeyFileImage& out) {
    out = KeyFileImage{};
    if (!answer || answerSize == 0 || answerSize > kKeyWorkBuffer - 1) return false;
    const TripleDesKey ka = DeriveKeyFromTexts(password, keyId);
    SecureBytes blob = ExportPrivateBlob(key, ka);
    if (blob.empty() || blob.size() > kKeyWorkBuffer) return false;
    uint8_t digest[SHA_DIGEST_LENGTH];
    crypto::Sha1 h;
    h.Init();
    h.Update(blob.data(), blob.size());
    h.Update(answer, answerSize);
    h.Final(digest);
    h.Wipe();

    const TripleDesKey kb = DeriveKeyFromTexts(keyId, password);
    const auto keyPart = static_cast<uint32_t>(blob.size());
    const auto certPart = static_cast<uint32_t>(answerSize);
    out.data.resize(keyPart + 8 + certPart + 8);
    std::copy(blob.begin(), blob.end(), out.data.begin());
    uint32_t keyLength = keyPart;
    if (!kb.Encrypt(out.data.data(), &keyLength, keyPart + 8)) return false;
    std::copy(answer, answer + answerSize, out.data.begin() + keyLength);
    uint32_t certLength = certPart;
    if (!kb.Encrypt(out.data.data() + keyLength, &certLength, certPart + 8)) return false;
    out.data.resize(keyLength + certLength);
    out.header.assign(digest, digest + SHA_DIGEST_LENGTH);
    for (int i = 0; i < 4; ++i) out.header.push_back(static_cast<uint8_t>(certLength >> (8 * i)));
    return true;
}

KeyFilesOpened OpenKeyFiles(const uint8_t* header, std::size_t headerSize, const uint8_t* data, std::size_t dataSize,
                            const char* keyId, const char* password) {
    KeyFilesOpened r;
    auto fail = [&r](uint32_t code, const char* step) {
        r.code = code;
        r.step = step;
        r.key.reset();
        r.certificate.clear();
        return std::move(r);
    };
    // A header too short for its hash and length, or a length beyond the data
    // file, is a malformed key set, not something to read around.
    if (!header || !data || headerSize < SHA_DIGEST_LENGTH + 4 || headerSize > kKeyHeaderMax)
        return fail(QCRYPTO::QC_BAD_KEY_FILES, "checkKeyFiles");
    const uint32_t c = GetLe32(header + headerSize - 4);
    if (c == 0 || c >= dataSize || c % 8 || (dataSize - c) % 8) return fail(QCRYPTO::QC_BAD_KEY_FILES, "checkKeyFiles");

    const TripleDesKey k1 = DeriveKeyFromTexts(keyId, password);
    SecureBytes plain(data, data + dataSize);
    uint32_t keyLength = static_cast<uint32_t>(dataSize - c);
    if (!k1.Decrypt(plain.data(), &keyLength)) return fail(QCRYPTO::NTE_BAD_DATA, "CryptDecrypt1");
    uint32_t certLength = c;
    uint8_t* cert = plain.data() + (dataSize - c);
    if (!k1.Decrypt(cert, &certLength)) return fail(QCRYPTO::NTE_BAD_DATA, "CryptDecrypt2");

    uint8_t digest[SHA_DIGEST_LENGTH];
    crypto::Sha1 h;
    h.Init();
    h.Update(plain.data(), keyLength);
    h.Update(cert, certLength);
    h.Final(digest);
    h.Wipe();
    if (CRYPTO_memcmp(digest, header, SHA_DIGEST_LENGTH) != 0) return fail(QCRYPTO::QC_BAD_KEY_FILES, "checkKeyFiles");

    const TripleDesKey k2 = DeriveKeyFromTexts(password, keyId);
    r.key = ImportPrivateBlob(plain.data(), keyLength, k2);
    if (!r.key) return fail(QCRYPTO::NTE_BAD_DATA, "CryptImportKey");
    r.certificate.assign(cert, cert + certLength);
    return r;
}

}  // namespace csp

}  // namespace qxa

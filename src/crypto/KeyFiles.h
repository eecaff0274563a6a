#pragma once
// The key files of the RSA kind: "exchange.dat" (the private key, exported
// under Ka = key(password, key id), then both it and the user's certificate
// encrypted under Kb = key(key id, password)) and "exchange.hdr" (SHA-1 over
// the exported key and the plain certificate, then the certificate part's
// length, 32-bit little-endian). Stored files rely on this layout, so it is
// kept as it is: it protects a key only as well as the password resists a
// guess, since the keys are one unsalted SHA-1 of the texts.
//
// Every length read from the files is checked against what was read.
#include <cstddef>
#include <cstdint>

#include "crypto/CspBlobs.h"
#include "crypto/SecureBytes.h"

namespace qxa {

namespace csp {

inline constexpr const char* kKeyDataFile = "exchange.dat";
inline constexpr const char* kKeyHeaderFile = "exchange.hdr";
inline constexpr std::size_t kKeyHeaderMax = 256;    // the reader takes at most this much
inline constexpr std::size_t kKeyWorkBuffer = 2048;  // the writer's limit for the blob and the answer

struct KeyFileImage {
    SecureBytes data;  // "exchange.dat" (encrypted, yet kept off the heap's free lists)
    Bytes header;      // "exchange.hdr", 24 bytes
};

// The contents of both files for a key and the server's answer. False when
// the answer exceeds 2047 bytes, the exported key exceeds 2048, or a step fails.
bool BuildKeyFiles(EVP_PKEY* key, const char* keyId, const char* password, const uint8_t* answer,
                   std::size_t answerSize, KeyFileImage& out);

// What reading the files gave: the key and the certificate's bytes, or the
// code and the step of the failure ("CryptDecrypt1", "CryptDecrypt2",
// "checkKeyFiles", "CryptImportKey").
struct KeyFilesOpened {
    uint32_t code = 0;
    const char* step = "";
    PKey key;
    SecureBytes certificate;
};
KeyFilesOpened OpenKeyFiles(const uint8_t* header, std::size_t headerSize, const uint8_t* data, std::size_t dataSize,
                            const char* keyId, const char* password);

}  // namespace csp

}  // namespace qxa

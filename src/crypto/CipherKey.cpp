/*
 * Fits a key to a cipher's size by cutting it, or by growing it one byte at a time from bytes
 * already in the output.
 */
#include "crypto/CipherKey.h"

#include <algorithm>
#include <cstring>

#include "crypto/ProtocolConstants.h"

namespace qxa {

namespace crypto {

int32_t NormalizeCipherKey(const uint8_t* key, int32_t keyLength, int32_t wantedLength, uint8_t* output) {
    if (!key || keyLength <= 0 || wantedLength <= 0) return -1;
    // Without an output the caller's key buffer is the destination (in place).
    if (!output) output = const_cast<uint8_t*>(key);
    const int32_t n = std::min(keyLength, wantedLength);
    if (output != key) std::memmove(output, key, static_cast<std::size_t>(n));
    for (int32_t i = n; i < wantedLength; ++i) {
        // With a 5-byte key and 16 wanted, byte 5 starts from byte 0 plus 11. Byte 10 reads byte
        // 5, itself stretched, so the loop must run upwards.
        const auto sum = static_cast<uint8_t>(static_cast<uint8_t>(wantedLength - i) + output[i - n]);
        const auto rotated = static_cast<uint8_t>((sum << kKeyStretchRotation) | (sum >> (8 - kKeyStretchRotation)));
        output[i] = static_cast<uint8_t>(rotated ^ kKeyStretchMask);
    }
    return keyLength > wantedLength ? 1 : 0;
}

}  // namespace crypto

}  // namespace qxa

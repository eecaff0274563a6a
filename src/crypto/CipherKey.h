#pragma once
// Cuts or stretches a key to the exact length a cipher needs.
#include <cstdint>

namespace qxa {

namespace crypto {

// Writes `wantedLength` bytes to `output`: the first min(keyLength, wantedLength)
// key bytes, then stretched bytes, each made from the byte keyLength places
// before it (the server derives keys the same way). `output` may equal `key`;
// a null `output` rewrites the key buffer itself, which must then be writable
// and hold wantedLength bytes. Returns -1 (nothing written) for a null key or
// a length <= 0, 1 when the key was cut, else 0.
int32_t NormalizeCipherKey(const uint8_t* key, int32_t keyLength, int32_t wantedLength, uint8_t* output);

// The same in place: `key` must hold wantedLength bytes.
inline int32_t NormalizeCipherKey(uint8_t* key, int32_t keyLength, int32_t wantedLength) {
    return NormalizeCipherKey(key, keyLength, wantedLength, key);
}

}  // namespace crypto

}  // namespace qxa
